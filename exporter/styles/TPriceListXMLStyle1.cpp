/*
 * Sets up the TourIndex price-list worker in two variants that differ in the search they start
 * from. Style1 fills the description that each constructor hands to the shared base class, and
 * SetPriceListParams receives a package and hotel to bind. Both overrides pass the call on to one
 * static method, so the two runs bind the same parameters.
 */
#include "exporter/styles/TPriceListXMLStyle1.h"

using namespace Qt::StringLiterals;

namespace {

TPriceListStyle Style1(bool earlyBooking)
{
  TPriceListStyle style;
  style.StyleNo = 1;
  style.FilePart = u"_S1_"_s;
  // The search decides which pairs a run exports; the rest of the description is the same for
  // both.
  style.SearchComponent = earlyBooking ? u"SearchHotelEBQry"_s : u"SearchHotelQry"_s;
  style.PriceListComponent = u"TourIndexQry"_s;
  style.NoticeSubject = u"An Error Occured While XML Files with PEB are Created. (TourIndex)"_s;
  style.NoticeBody =
      u"Style = TourIndex ----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  return style;
}

}  // namespace

TPriceListXMLStyle1::TPriceListXMLStyle1(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style1(false))
{
}

// Static and fed with settings and clock, so that the early-booking class, which does not derive
// from this one, can call it too.
void TPriceListXMLStyle1::SetTourIndexParams(db::Statement& statement, const RunSettings& settings,
                                             const QDateTime& now, int CatPackID,
                                             const QString& Hotel)
{
  // Both ends of the window are today less ten days: a window that ends before now makes the
  // template take every check-in date.
  const QDateTime window(now.date().addDays(-10), QTime(0, 0));
  statement.ParamByName(u"CatPackId").SetInteger(CatPackID);
  statement.ParamByName(u"Hotel").SetString(Hotel);
  // Run on the 25th, both ends are midnight of the 15th, whatever the time of day.
  statement.ParamByName(u"MinCheckIn").SetDateTime(window);
  statement.ParamByName(u"MaxCheckIn").SetDateTime(window);
  statement.ParamByName(u"WithEB").SetInteger(settings.Fields.XMLPEB);
  statement.ParamByName(u"LatestEB").SetInteger(settings.LatestEB ? 1 : 0);
}

void TPriceListXMLStyle1::SetPriceListParams(db::Statement& statement, int CatPackID,
                                             const QString& Hotel)
{
  SetTourIndexParams(statement, Settings(), Now(), CatPackID, Hotel);
}

TPriceListXMLStyleEB1::TPriceListXMLStyleEB1(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style1(true))
{
}

void TPriceListXMLStyleEB1::SetPriceListParams(db::Statement& statement, int CatPackID,
                                               const QString& Hotel)
{
  TPriceListXMLStyle1::SetTourIndexParams(statement, Settings(), Now(), CatPackID, Hotel);
}
