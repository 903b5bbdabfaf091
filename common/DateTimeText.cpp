/*
 * Formats by one fixed pattern; an invalid date-time gives an empty text.
 */
#include "common/DateTimeText.h"

using namespace Qt::StringLiterals;

QString DateTimeToStr(const QDateTime& value)
{
  return value.toString(u"dd.MM.yyyy HH:mm"_s);
}
