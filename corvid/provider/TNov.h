#pragma once

#include "common/XMLNode.h"

#include <QDateTime>
#include <QString>

// The catalogue packages of the feed, rendered as TStaticData's lists are: nil and "Token is
// invalid" for a token not in Sessions(), without a query; any other failure puts its message
// into ErrorMsg and answers nil; nothing raises.
class TNov
{
public:
  TNov() = delete;

  // The saleable catalogue packages of the session's market, ordered by RecID.
  static IXMLNode GetCatalogPackList(const QString& Token, int ACountry, int ADepCity, int AArrCity,
                                     const QDateTime& minCalcDate, const QDateTime& MinRecordDate,
                                     QString& ErrorMsg);
};
