#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

// Session scripts: texts (for example "create or replace function pg_temp.HbNow() ...") that a
// template needs in its session. A template names them on its first line,
//   -- session: Common, TourIndexQry
// and the command installs on its connection whatever the current session lacks before it runs:
// at the first run, and again after every reconnect, since a new session starts empty.

// Finds a script's text by name; nullptr when there is none.
using SessionScriptLookup = std::function<const QString*(const QString& name)>;

// REQUIRES: called before any worker thread starts (the lookup is read without a lock).
void SetSessionScriptLookup(SessionScriptLookup lookup);
const QString* FindSessionScript(const QString& name);

// The names on a template's first line; empty when it names none.
QStringList SessionScriptsOf(const QString& sql);

}  // namespace db
