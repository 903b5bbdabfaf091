#include "corvid/provider/TStaticData.h"

#include "corvid/provider/ProviderQuery.h"
#include "db/DbHelper.h"

#include <exception>

using db::Value;
using db::VarIIf;
using provider_query::DateFilter;
using provider_query::IdFilter;
using provider_query::Name;
using provider_query::Render;
using provider_query::Session;
using provider_query::TextFilter;

namespace {

const char* IdByCodeSql(TGetType Typ)
{
  switch (Typ) {
    case TGetType::gtCategory:
      return "GetIdByCodeCategory";
    case TGetType::gtHotel:
      return "GetIdByCodeHotel";
    case TGetType::gtAirLine:
      return "GetIdByCodeAirLine";
    case TGetType::gtAirport:
      return "GetIdByCodeAirport";
    case TGetType::gtFlight:
      return "GetIdByCodeFlight";
    case TGetType::gtRoom:
      return "GetIdByCodeRoom";
    case TGetType::gtRoomAccom:
      return "GetIdByCodeRoomAccom";
    case TGetType::gtBoard:
      return "GetIdByCodeBoard";
    case TGetType::gtGeneralAccomodation:
      break;
  }
  return nullptr;
}

// The place filter of the room and board lists: none when ACity is 0.
TDataSetArgs PlaceArgs(const QString& AMarket, int ACity, int ATown)
{
  const bool filter = ACity != 0;
  return {
      Name("Market"), Value::String(AMarket),
      Name("City"),   VarIIf(filter, Value::Integer(ACity), Value::Null(db::FieldType::ftInteger)),
      Name("Town"),   VarIIf(filter, Value::Integer(ATown), Value::Null(db::FieldType::ftInteger))};
}

}  // namespace

IXMLNode TStaticData::GetAllLocation(const QString& AMarket, int ARecID,
                                     const QDateTime& MinRecordDateTime, bool WithPresText,
                                     QString& ErrorMsg)
{
  return Render("GetAllLocation",
                {Name("Market"), Value::String(AMarket), Name("RecID"), IdFilter(ARecID),
                 Name("MinRecordDate"), DateFilter(MinRecordDateTime)},
                u"AllLocation", ErrorMsg, [&](db::Query& query) {
                  query.SetMacro(u"PresText",
                                 WithPresText
                                     ? QStringLiteral(", l.Presentation as \"Presentation\", "
                                                      "l.LocationHtml as \"LocationHtml\"")
                                     : QString());
                });
}

IXMLNode TStaticData::GetAllRooms(const QString& AMarket, int ACity, int ATown, QString& ErrorMsg)
{
  return Render("GetAllRooms", PlaceArgs(AMarket, ACity, ATown), u"Room", ErrorMsg);
}

IXMLNode TStaticData::GetAllBoards(const QString& AMarket, int ACity, int ATown, QString& ErrorMsg)
{
  return Render("GetAllBoards", PlaceArgs(AMarket, ACity, ATown), u"Board", ErrorMsg);
}

IXMLNode TStaticData::GetHotelAccom(const QString& Token, const QString& HotelCode,
                                    const QDateTime& MinRecordDate, QString& ErrorMsg)
{
  const auto session = Session(Token, ErrorMsg);
  if (!session)
    return {};
  return Render("GetHotelAccom",
                {Name("Market"), Value::String(session->Market), Name("MinRecordDate"),
                 DateFilter(MinRecordDate), Name("Hotel"), TextFilter(HotelCode)},
                u"HotelAccom", ErrorMsg);
}

IXMLNode TStaticData::GetHotelPictureAndDescription(const QString& Token, const QString& HotelCode,
                                                    QString& ErrorMsg)
{
  const auto session = Session(Token, ErrorMsg);
  if (!session)
    return {};
  return Render(
      "GetHotelPictureAndDescription",
      {Name("Hotel"), TextFilter(HotelCode), Name("Market"), Value::String(session->Market)},
      u"HotelPictureAndDescription", ErrorMsg);
}

IXMLNode TStaticData::GetHotelPresentation(const QString& Token, const QString& HotelCode,
                                           const QDateTime& MinRecordDate, QString& ErrorMsg)
{
  const auto session = Session(Token, ErrorMsg);
  if (!session)
    return {};
  return Render("GetHotelPresentation",
                {Name("HotelCode"), TextFilter(HotelCode), Name("MinRecordDate"),
                 DateFilter(MinRecordDate), Name("Market"), TextFilter(session->Market)},
                u"HotelPresentation", ErrorMsg);
}

int TStaticData::GetIdByCode(const QString& Token, const QString& Code, TGetType Typ,
                             QString& ErrorMsg)
{
  const char* sql = IdByCodeSql(Typ);
  if (!sql)
    return 0;
  if (!Session(Token, ErrorMsg))
    return 0;
  try {
    auto query = TDatabaseManager::CreateDataSet(CorvidSql(QString::fromLatin1(sql)),
                                                 {Name("Code"), Value::String(Code)}, true);
    return query->IsEmpty() ? 0 : query->FieldByName(u"RecID").AsInteger();
  } catch (const std::exception& error) {
    ErrorMsg = QString::fromUtf8(error.what());
    return 0;
  }
}
