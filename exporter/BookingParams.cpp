#include "exporter/BookingParams.h"

#include "db/Command.h"

namespace {

void SetBooking(db::Command& command, int StyleNo, const TExportBooking& booking)
{
  command.ParamByName(u"ExpDate").SetDateTime(booking.ExpDate);
  command.ParamByName(u"WithEB").SetInteger(booking.WithEB ? 1 : 0);
  command.ParamByName(u"FileName").SetString(booking.FileName);
  command.ParamByName(u"URL").SetString(booking.URL);
  command.ParamByName(u"StyleNo").SetInteger(StyleNo);
}

}  // namespace

void SetUpdCatXMLExpParams(db::Command& command, int CatPackID, const QString& Hotel,
                           const QString& HolPack, const QString& Market, const QString& Operator,
                           int StyleNo, const TExportBooking& booking)
{
  command.ParamByName(u"CatPackID").SetInteger(CatPackID);
  command.ParamByName(u"Hotel").SetString(Hotel);
  command.ParamByName(u"HolPack").SetString(HolPack);
  command.ParamByName(u"Market").SetString(Market);
  command.ParamByName(u"Operator").SetString(Operator);
  SetBooking(command, StyleNo, booking);
}

void SetUpdCatXMLExpExParams(db::Command& command, const TPoolRecord& row, int StyleNo, bool WithEB)
{
  command.ParamByName(u"CatPackID").SetInteger(row.CatPackID);
  command.ParamByName(u"Hotel").SetString(row.Hotel);
  command.ParamByName(u"WithEB").SetInteger(WithEB ? 1 : 0);
  command.ParamByName(u"StyleNo").SetInteger(StyleNo);
}

void SetUpdCatXMLExpDetParams(db::Command& command, const TPoolRecord& row, int StyleNo,
                              const TExportBooking& booking)
{
  command.ParamByName(u"CatPackID").SetInteger(row.CatPackID);
  command.ParamByName(u"Hotel").SetString(row.Hotel);
  command.ParamByName(u"MinCheckIn").SetDate(row.MinCheckIn);
  command.ParamByName(u"MaxCheckIn").SetDate(row.MaxCheckIn);
  SetBooking(command, StyleNo, booking);
}
