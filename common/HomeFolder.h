#pragma once

#include <QString>

// The folder that stands for "beside the executable": the settings file, the job-table file, the
// instance lock and the temporary folders live here. It is the folder named by HBXMLEXPORT_HOME
// when that variable is set and not empty (the installed unit sets it), else the executable's
// folder. Never ends in "/" unless it is the root.
QString HomeFolder();

// Absolute path of the running executable (resolved from /proc/self/exe).
QString ExecutablePath();

// The executable's file name without its folder; the event-log source of main-thread failures.
QString ExecutableFileName();

// Joins a folder and a file name with exactly one "/".
QString JoinPath(const QString& folder, const QString& name);

// Removes trailing "/" but keeps a lone root "/".
QString RemoveTrailingSlashes(QString path);
