/*
 * Describes the MerlinX export to the shared group worker; the two classes differ in the flag they
 * pass to Style.
 */
#include "exporter/styles/TPriceListXMLStyle2.h"

using namespace Qt::StringLiterals;

TGroupStyle TPriceListXMLStyle2::Style(bool earlyBooking)
{
  TGroupStyle style;
  style.StyleNo = 2;
  style.FilePart = u"_S2_"_s;
  style.StyleName = u"MerlinX"_s;
  style.GroupComponent = u"MerlinNewQry"_s;
  // Both runs use the same group template; the object name differs per run, and so does that of
  // the mark statement below.
  style.GroupObjectName = earlyBooking ? u"MerlinLoopQry"_s : u"MerlinNewQry"_s;
  style.PriceListComponent = u"MerlinQry"_s;
  style.PriceListMacro = u"MerlinMacro"_s;
  style.MarkObjectName = earlyBooking ? u"TmpQry"_s : u"MarkQry"_s;
  style.NoticeSubject = u"An Error Occured While XML Files are Created. (MerlinX)"_s;
  style.NoticeBody =
      u"Style = MerlinX ----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  return style;
}

TPriceListXMLStyle2::TPriceListXMLStyle2(RunSettings settings)
    : TGroupXMLWorker(std::move(settings), Style(false))
{
}

TPriceListXMLStyleEB2::TPriceListXMLStyleEB2(RunSettings settings)
    : TGroupXMLWorker(std::move(settings), TPriceListXMLStyle2::Style(true))
{
}
