/*
 * Sets up the hotel-only price-list worker for both runs. The classes hold no parameter code of
 * their own: SetPriceListParams hands the statement to style 3's SetPairParams, so this template
 * is bound with the same five parameters, and a change made there reaches this style too.
 */
#include "exporter/styles/TPriceListXMLStyle4.h"

#include "exporter/styles/TPriceListXMLStyle3.h"

using namespace Qt::StringLiterals;

TPriceListStyle TPriceListXMLStyle4::Style(bool earlyBooking)
{
  TPriceListStyle style;
  style.StyleNo = 4;
  style.FilePart = u"_S4_"_s;
  style.SearchComponent = earlyBooking ? u"SearchHotelEBQry"_s : u"SearchHotelQry"_s;
  // Set for both runs, so the hotel-only restriction holds whichever search is chosen above.
  style.Macros = SearchVariant::OnlyHotel;
  style.PriceListComponent = u"TourIndexOnlyHotelQry"_s;
  style.BuildsFlights = false;
  style.NoticeSubject = u"An Error Occured While XML Files with PEB are Created. (Only Hotel)"_s;
  style.NoticeBody =
      u"Style = Only Hotel ----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  return style;
}

TPriceListXMLStyle4::TPriceListXMLStyle4(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style(false))
{
}

void TPriceListXMLStyle4::SetPriceListParams(db::Statement& statement, int CatPackID,
                                             const QString& Hotel)
{
  TPriceListXMLStyle3::SetPairParams(statement, Settings(), CatPackID, Hotel);
}

TPriceListXMLStyleEB4::TPriceListXMLStyleEB4(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), TPriceListXMLStyle4::Style(true))
{
}

// Repeats the override of the normal run because this class derives from the base directly.
void TPriceListXMLStyleEB4::SetPriceListParams(db::Statement& statement, int CatPackID,
                                               const QString& Hotel)
{
  TPriceListXMLStyle3::SetPairParams(statement, Settings(), CatPackID, Hotel);
}
