/*
 * Searches the arguments for switches and derives install mode from two of them.
 */
#include "service/TCommandLine.h"

using namespace Qt::StringLiterals;

bool FindSwitch(const QStringList& arguments, QStringView name)
{
  for (const QString& argument : arguments) {
    // The length test also guards argument[0] against an empty argument.
    if (argument.size() < 2 || (argument[0] != u'-' && argument[0] != u'/'))
      continue;
    // One character is removed: "-install" matches INSTALL, "--install" does not.
    if (QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

bool IsInstallMode(const QStringList& arguments)
{
  return FindSwitch(arguments, u"INSTALL") || FindSwitch(arguments, u"UNINSTALL");
}
