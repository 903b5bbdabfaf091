/*
 * Sets up the Style3 price-list worker for its normal and its early-booking run. Style supplies
 * the description that each constructor passes to the base class, and SetPriceListParams binds a
 * pair's values through SetPairParams. Both helpers are static and public, since the early-booking
 * class calls them without deriving from this one.
 */
#include "exporter/styles/TPriceListXMLStyle3.h"

using namespace Qt::StringLiterals;

TPriceListStyle TPriceListXMLStyle3::Style(bool earlyBooking)
{
  TPriceListStyle style;
  style.StyleNo = 3;
  style.FilePart = u"_S3_"_s;
  // The flag changes nothing but the search, and with it the pairs that are exported.
  style.SearchComponent = earlyBooking ? u"SearchHotelEBQry"_s : u"SearchHotelQry"_s;
  style.Macros = SearchVariant::PriceListAllTypes;
  style.PriceListComponent = u"Style3Qry"_s;
  style.NoticeSubject = u"An Error Occured While XML Files with PEB are Created. (Style3)"_s;
  style.NoticeBody =
      u"Style = Style3 ----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  return style;
}

TPriceListXMLStyle3::TPriceListXMLStyle3(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style(false))
{
}

void TPriceListXMLStyle3::SetPairParams(db::Statement& statement, const RunSettings& settings,
                                        int CatPackID, const QString& Hotel)
{
  statement.ParamByName(u"CatPackId").SetInteger(CatPackID);
  statement.ParamByName(u"Hotel").SetString(Hotel);
  // The NULLs are bound with a type, so that the parameter is known as a date and time even
  // without a value.
  statement.ParamByName(u"MinCheckIn").SetNull(db::FieldType::ftDateTime);
  statement.ParamByName(u"MaxCheckIn").SetNull(db::FieldType::ftDateTime);
  statement.ParamByName(u"WithEB").SetInteger(settings.Fields.XMLPEB);
}

void TPriceListXMLStyle3::SetPriceListParams(db::Statement& statement, int CatPackID,
                                             const QString& Hotel)
{
  SetPairParams(statement, Settings(), CatPackID, Hotel);
}

TPriceListXMLStyleEB3::TPriceListXMLStyleEB3(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), TPriceListXMLStyle3::Style(true))
{
}

void TPriceListXMLStyleEB3::SetPriceListParams(db::Statement& statement, int CatPackID,
                                               const QString& Hotel)
{
  TPriceListXMLStyle3::SetPairParams(statement, Settings(), CatPackID, Hotel);
}
