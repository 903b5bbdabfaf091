/*
 * Holds the process-wide lookup from script name to text and reads the script names out of a
 * template's header comment.
 */
#include "db/SessionScripts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace db {

namespace {

SessionScriptLookup& Lookup()
{
  static SessionScriptLookup lookup;
  return lookup;
}

}  // namespace

void SetSessionScriptLookup(SessionScriptLookup lookup)
{
  Lookup() = std::move(lookup);
}

const QString* FindSessionScript(const QString& name)
{
  // Calling an empty std::function would throw, so an unset lookup finds nothing.
  return Lookup() ? Lookup()(name) : nullptr;
}

QStringList SessionScriptsOf(const QString& sql)
{
  static const QRegularExpression header(u"^\\s*--\\s*session:([^\\n]*)"_s);
  const QRegularExpressionMatch match = header.match(sql);
  QStringList names;
  // Empty names are skipped: "A,,B" gives A and B.
  if (match.hasMatch())
    for (const QString& name : match.captured(1).split(u','))
      if (!name.trimmed().isEmpty())
        names.push_back(name.trimmed());
  return names;
}

}  // namespace db
