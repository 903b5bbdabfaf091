/*
 * Binds the parameters of three bookkeeping commands and finds out, with two counting queries,
 * whether a booking is in the database. The setters only bind values; running the command is left
 * to the caller. ExportBooked looks in CatXMLExp by the key values that SetUpdCatXMLExpParams
 * binds, and PeriodBooked looks in CatXMLExpDet by those of SetUpdCatXMLExpDetParams. A change to
 * a key on one side therefore has to be made on the other, or a check can miss a booking.
 */
#include "exporter/BookingParams.h"

#include "db/Command.h"
#include "db/Query.h"

using namespace Qt::StringLiterals;

namespace {

// Binds what the export and the period booking have in common, so both receive the same time,
// flag, file name and URL from one TExportBooking.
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

// Takes the flag alone instead of a TExportBooking, because this command gets no time, file name
// or URL.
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

bool ExportBooked(db::Connection& connection, int CatPackID, const QString& Hotel,
                  const QString& HolPack, const QString& Market, const QString& Operator,
                  int StyleNo, const QString& FileName)
{
  // Market alone chooses the kind of key. With Market empty the first half of the "or" is true and
  // HolPack and Operator do not matter; with Market "RU" HolPack, Market and Operator must match
  // as well.
  db::Query check(connection,
                  u"select count(*) as n from CatXMLExp where CatPackID = :CatPackID and "
                  "Hotel = :Hotel and StyleNo = :StyleNo and FileName = :FileName "
                  "and (cast(:Market as text) = '' or (HolPack = :HolPack and Market = :Market "
                  "and Operator = :Operator))"_s,
                  u"CheckBooking"_s);
  check.SetRepeatOnConnectionLoss(true);  // reads only
  check.ParamByName(u"CatPackID").SetInteger(CatPackID);
  check.ParamByName(u"Hotel").SetString(Hotel);
  check.ParamByName(u"StyleNo").SetInteger(StyleNo);
  check.ParamByName(u"FileName").SetString(FileName);
  check.ParamByName(u"HolPack").SetString(HolPack);
  check.ParamByName(u"Market").SetString(Market);
  check.ParamByName(u"Operator").SetString(Operator);
  check.Open();
  // A count without "group by" returns one row even when nothing matches, so the field is read
  // without a test for an empty result.
  return check.FieldByName(u"n").AsInteger() > 0;
}

bool PeriodBooked(db::Connection& connection, const TPoolRecord& row, int StyleNo,
                  const QString& FileName)
{
  // Both ends of the period are compared for equality, so a stored period that merely overlaps the
  // row's does not count.
  db::Query check(connection,
                  u"select count(*) as n from CatXMLExpDet where CatPackID = :CatPackID and "
                  "Hotel = :Hotel and StyleNo = :StyleNo and "
                  "CheckIn1 = cast(:MinCheckIn as timestamp) and "
                  "CheckIn2 = cast(:MaxCheckIn as timestamp) and FileName = :FileName"_s,
                  u"CheckPeriodBooking"_s);
  check.SetRepeatOnConnectionLoss(true);  // reads only
  check.ParamByName(u"CatPackID").SetInteger(row.CatPackID);
  check.ParamByName(u"Hotel").SetString(row.Hotel);
  check.ParamByName(u"StyleNo").SetInteger(StyleNo);
  check.ParamByName(u"MinCheckIn").SetDate(row.MinCheckIn);
  check.ParamByName(u"MaxCheckIn").SetDate(row.MaxCheckIn);
  check.ParamByName(u"FileName").SetString(FileName);
  check.Open();
  return check.FieldByName(u"n").AsInteger() > 0;
}
