#include "corvid/provider/TStaticData.h"

#include "common/Helper.h"
#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"
#include "db/DbHelper.h"

#include <exception>
#include <optional>

using db::Value;
using db::VarIIf;

namespace {

Value Name(const char* name)
{
  return Value::String(QString::fromLatin1(name));
}

Value IdFilter(int id)
{
  return VarIIf(id > 0, Value::Integer(id), Value::Null(db::FieldType::ftInteger));
}

Value DateFilter(const QDateTime& date)
{
  return VarIIf(date > THelper::MinDate(), Value::DateTime(date),
                Value::Null(db::FieldType::ftDateTime));
}

Value TextFilter(const QString& text)
{
  return VarIIf(!text.isEmpty(), Value::String(text), Value::Null(db::FieldType::ftString));
}

// Runs the named text with Args and renders it under Root; failures go to ErrorMsg.
IXMLNode Render(const char* sql, const TDataSetArgs& Args, const char16_t* Root, QString& ErrorMsg,
                const std::function<void(db::Query&)>& prepare = {})
{
  try {
    auto query = TDatabaseManager::CreateDataSet(CorvidSql(QString::fromLatin1(sql)), Args, false);
    if (prepare)
      prepare(*query);
    query->Open();
    return TDatabaseManager::DataSetToXML(*query, QString::fromUtf16(Root));
  } catch (const std::exception& error) {
    ErrorMsg = QString::fromUtf8(error.what());
    return {};
  }
}

std::optional<TGlobalVars> Session(const QString& Token, QString& ErrorMsg)
{
  auto session = Sessions().Find(Token);
  if (!session)
    ErrorMsg = QStringLiteral("Token is invalid");
  return session;
}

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

IXMLNode TNov::GetCatalogPackList(const QString& Token, int ACountry, int ADepCity, int AArrCity,
                                  const QDateTime& minCalcDate, const QDateTime& MinRecordDate,
                                  QString& ErrorMsg)
{
  const auto session = Session(Token, ErrorMsg);
  if (!session)
    return {};
  QDateTime now;
  try {
    now = DataNow();
  } catch (const std::exception& error) {
    ErrorMsg = QString::fromUtf8(error.what());
    return {};
  }
  return Render("GetCatalogPackList",
                {Name("Market"), Value::String(session->Market), Name("IsB2C"),
                 Value::Boolean(session->isB2CAgency), Name("Date"), Value::DateTime(now),
                 Name("CalcDate"), DateFilter(minCalcDate), Name("MinRecordDate"),
                 DateFilter(MinRecordDate), Name("ArrCity"), IdFilter(AArrCity), Name("DepCity"),
                 IdFilter(ADepCity), Name("Country"), IdFilter(ACountry)},
                u"Package", ErrorMsg);
}

IXMLNode THotel::GetHotelTextCategory(const QString& Token)
{
  QString ignored;
  const auto session = Session(Token, ignored);
  if (!session)
    return {};
  return Render("GetHotelTextCategory", {Name("Market"), Value::String(session->Market)}, u"Root",
                ignored);
}
