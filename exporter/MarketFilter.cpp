/*
 * Tidies the commas of a market list, then quotes and joins its codes into one SQL condition.
 */
#include "exporter/MarketFilter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString MarketFilter(const QString& Markets, bool Last, const QString& Column)
{
  QString list = Markets;
  while (list.endsWith(u','))
    list.chop(1);
  // Loops because one pass turns ",,,," into ",,", not ",".
  while (list.contains(u",,"_s))
    list.replace(u",,"_s, u","_s);
  QStringList literals;
  for (QString code : list.split(u','))
    literals.push_back(u'\'' + code.replace(u'\'', u"''"_s) + u'\'');
  return Column + u" in ("_s + literals.join(u',') + (Last ? u") "_s : u") and "_s);
}
