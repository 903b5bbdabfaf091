#pragma once

#include "common/XMLNode.h"

#include <QDateTime>
#include <QString>

enum class TGetType {
  gtCategory,
  gtHotel,
  gtAirLine,
  gtAirport,
  gtFlight,
  gtRoom,
  gtRoomAccom,
  gtBoard,
  gtGeneralAccomodation,
};

// Back-office lists of the feed, each one query rendered by TDatabaseManager::DataSetToXML; the
// result is the root element of the rows. An absent filter (an id of 0 or less, an empty code,
// a date not later than THelper::MinDate()) binds a typed NULL, which the query reads as "any".
// The methods that take a token answer nil and "Token is invalid" for a token that is not in
// Sessions(), without a query; the session's market is the query's market. Any other failure
// puts its message into ErrorMsg and answers nil (0); nothing raises.
class TStaticData
{
public:
  TStaticData() = delete;

  static IXMLNode GetAllLocation(const QString& AMarket, int ARecID,
                                 const QDateTime& MinRecordDateTime, bool WithPresText,
                                 QString& ErrorMsg);
  // ACity 0: no place filter; else the hotels of city ACity and town ATown.
  static IXMLNode GetAllRooms(const QString& AMarket, int ACity, int ATown, QString& ErrorMsg);
  static IXMLNode GetAllBoards(const QString& AMarket, int ACity, int ATown, QString& ErrorMsg);
  static IXMLNode GetHotelAccom(const QString& Token, const QString& HotelCode,
                                const QDateTime& MinRecordDate, QString& ErrorMsg);
  static IXMLNode GetHotelPictureAndDescription(const QString& Token, const QString& HotelCode,
                                                QString& ErrorMsg);
  static IXMLNode GetHotelPresentation(const QString& Token, const QString& HotelCode,
                                       const QDateTime& MinRecordDate, QString& ErrorMsg);
  // The RecID of the row of Typ's table whose code is Code; 0 when none (ErrorMsg untouched).
  static int GetIdByCode(const QString& Token, const QString& Code, TGetType Typ,
                         QString& ErrorMsg);
};
