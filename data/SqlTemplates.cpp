/*
 * Finds SQL texts by name in the compiled-in table, directly for callers and, for session scripts,
 * through a lookup handed to the db layer.
 */
#include "data/SqlTemplates.h"

#include "db/SessionScripts.h"

#include <stdexcept>

const QString& SqlTemplate(const QString& name)
{
  for (const SqlTemplateEntry& entry : SqlTemplateTable())
    if (entry.Name == name)
      return entry.Text;
  throw std::out_of_range("no SQL template named " + name.toStdString());
}

void UseEmbeddedSessionScripts()
{
  db::SetSessionScriptLookup([](const QString& name) -> const QString* {
    // Script "x" is looked up as "session/x"; an unknown one gives null, not an exception.
    const QString key = QStringLiteral("session/") + name;
    for (const SqlTemplateEntry& entry : SqlTemplateTable())
      if (entry.Name == key)
        return &entry.Text;
    return nullptr;
  });
}
