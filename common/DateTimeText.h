#pragma once

#include <QDateTime>
#include <QString>

// The process's one date-time text: short date "dd.MM.yyyy", a blank and the time "hh:mm".
// Used for [Start&Stop] in the settings file and for the date-times of log lines.
QString DateTimeToStr(const QDateTime& value);
