/*
 * Books price-list items in the database without writing any document: a search yields rows, each
 * row gets a name built from its key and the current time, and booking statements store that name.
 * Both runs use the shared base, whose name fields hold one row at a time, so a row must be named
 * before it is booked and booked before the next is named. The normal run picks master or period
 * booking by the row's Type; the early-booking run books periods, marks ended packages and
 * compares two counters. Exceptions are caught per row, so a bad row does not stop those after it.
 */
#include "exporter/styles/TPriceListXMLStyle6.h"

#include "applib/SqlUtils.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "exporter/BookingParams.h"
#include "exporter/SendErrorNotification.h"

using namespace Qt::StringLiterals;

namespace {

// Bound into the searches and bookings; kSkipTest and kDeleted carry the same number as literal
// SQL text, so all of them must change together.
constexpr int kStyleNo = 6;

}  // namespace

// ----------------------------------------------------------------------------------------------
// Shared steps

TCacheProcessWorker::TCacheProcessWorker(RunSettings settings) : TExportWorker(std::move(settings))
{
}

QString TCacheProcessWorker::CacheItemName(int CatPackID, const QString& HotelPart,
                                           const QDate& MinCheckIn, const QDate& MaxCheckIn,
                                           const QDateTime& Stamp)
{
  // QDate gives empty text for an invalid date, so such a row would still get a name, with
  // underscores side by side.
  return QString::number(CatPackID) + u'_' + HotelPart + u'_' + MinCheckIn.toString(u"yyyyMMdd"_s) +
         u'_' + MaxCheckIn.toString(u"yyyyMMdd"_s) + u'_' + Stamp.toString(u"yyyyMMdd_HHmmss"_s);
}

void TCacheProcessWorker::BuildCacheFileName(const TPoolRecord& row)
{
  // Read once and kept, so XMLDate6 and the stamp in the name agree; the bookings read the clock
  // again and can record a slightly later time.
  XMLDate6 = Now();
  XMLFileName6 =
      CacheItemName(row.CatPackID, MakeSafeFileNamePart(row.Hotel, u"Hotel"_s, Connection()),
                    row.MinCheckIn, row.MaxCheckIn, XMLDate6);
  XMLURLName6 = Settings().Fields.XMLURL.isEmpty() ? QString() : XMLFileName6;
  WithEB6 = true;
}

TPoolTable TCacheProcessWorker::Search(const QString& component, SearchVariant variant)
{
  db::Query search(Connection(), SqlTemplate(component), component);
  search.SetRepeatOnConnectionLoss(true);  // reads only
  search.ParamByName(u"StyleNo").SetInteger(kStyleNo);
  search.ParamByName(u"DBName").SetString(Settings().DBName);
  SetSearchMacros(search, Settings(), variant);
  search.Open();
  // The rows are gathered before the query object goes out of scope, so the caller can merge and
  // search again with no result set left open here.
  TPoolTable rows;
  AppendPoolRecords(search, rows);
  return rows;
}

void TCacheProcessWorker::BookPeriod(const TPoolRecord& row)
{
  if (!FUpdCatXMLExpEx) {
    FUpdCatXMLExpEx =
        &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExpEx"_s), u"UpdCatXMLExpEx"_s);
    FUpdCatXMLExpEx->SetRepeatOnConnectionLoss(true);  // only stores the current signatures
    // Left without automatic repeat, because ExecuteBooking must first find out whether a lost
    // attempt had committed.
    FUpdCatXMLExpDet =
        &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExpDet"_s), u"UpdCatXMLExpDet"_s);
  }
  SetUpdCatXMLExpExParams(*FUpdCatXMLExpEx, row, kStyleNo, true);
  ExecuteRetryingConflicts(*FUpdCatXMLExpEx, u"UpdCatXMLExpEx"_s);
  // Bound once, outside the retry, so a repeat carries the same item name that PeriodBooked looks
  // for. BuildCacheFileName must have run for this very row.
  SetUpdCatXMLExpDetParams(*FUpdCatXMLExpDet, row, kStyleNo,
                           {Now(), true, XMLFileName6, XMLURLName6});
  ExecuteBooking(*FUpdCatXMLExpDet, u"UpdCatXMLExpDet"_s,
                 [&] { return PeriodBooked(Connection(), row, kStyleNo, XMLFileName6); });
}

void TCacheProcessWorker::ExecuteBooking(db::Statement& statement, const QString& component,
                                         const std::function<bool()>& landed)
{
  // A first loss makes losses 1, and if landed() answers false the statement runs again. A second
  // loss makes it 2 and is rethrown, so the loop ends.
  for (int losses = 0;;) {
    try {
      ExecuteRetryingConflicts(statement, component);
      return;
    } catch (const db::EDatabaseError& error) {
      // The order matters: an error other than a lost connection is rethrown at once, and a
      // session still down is rethrown before landed() would query it.
      if (!error.IsConnectionLost() || !Connection().Connected() || ++losses > 1)
        throw;
      if (landed())
        return;
    }
  }
}

void TCacheProcessWorker::AddLogLine(const QString& line) const
{
  if (Settings().AddLogLine)
    Settings().AddLogLine(line);
}

// ----------------------------------------------------------------------------------------------
// The normal run

std::atomic<bool> TPriceListXMLStyle6::TraceDone{false};

// The coalesce makes a NULL flag count as 0, so such a pair is booked, as is a pair with no
// style-6 row; only a stored 1 returns a row.
const QString TPriceListXMLStyle6::kSkipTest =
    u"select CatPackID from CatXMLExp where CatPackID = :CatPackID and Hotel = :Hotel and "
    "StyleNo = 6 and coalesce(IsCacheProcStart, 0) = 1"_s;

TPriceListXMLStyle6::TPriceListXMLStyle6(RunSettings settings)
    : TCacheProcessWorker(std::move(settings))
{
}

void TPriceListXMLStyle6::Run()
{
  if (Settings().ClearLog)
    Settings().ClearLog();
  TPoolTable rows;
  try {
    auto& batch = MakeCommand<db::Statement>(SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
    batch.SetRepeatOnConnectionLoss(true);  // idempotent
    ExecuteRetryingConflicts(batch, u"BatchForSPOQry"_s);
    AddLogLine(u"Batch Executed"_s);
    // This first search decides whether a merge is needed; if it finds rows, they are replaced by
    // those of the second search, since the merge can change the periods.
    rows = Search(u"SearchHotelExQry"_s, SearchVariant::Period);
    AddLogLine(u"SearchHotelExQry Executed"_s);
    if (!rows.empty()) {
      // The waiting periods merged, the search again gives the merged ones.
      auto& reconfigure =
          MakeCommand<db::Statement>(SqlTemplate(u"ReConfigureDetQry"_s), u"ReConfigureDetQry"_s);
      reconfigure.SetRepeatOnConnectionLoss(true);
      reconfigure.ParamByName(u"StyleNo").SetInteger(kStyleNo);
      ExecuteRetryingConflicts(reconfigure, u"ReConfigureDetQry"_s);
      rows = Search(u"SearchHotelExQry"_s, SearchVariant::Period);
    }
  } catch (const std::exception&) {
    return;  // a failing batch, search or merge ends the run silently
  }

  auto& skip = MakeCommand<db::Query>(kSkipTest, u"TmpQry"_s);
  skip.SetRepeatOnConnectionLoss(true);  // reads only
  // Created by the first Type 0 row that is not skipped, then reused for the later ones.
  db::Statement* book = nullptr;
  for (const TPoolRecord& row : rows) {
    try {
      skip.ParamByName(u"CatPackID").SetInteger(row.CatPackID);
      skip.ParamByName(u"Hotel").SetString(row.Hotel);
      skip.Open();
      // Only the existence of a row counts; the result is closed before the next pair opens the
      // same query again.
      const bool skipped = !skip.Eof();
      skip.Close();
      if (!TraceDone)
        AddLogLine(u"TmpQry Executed"_s);
      if (skipped)
        continue;  // no failure, and the trace stays as it is
      BuildCacheFileName(row);
      if (row.Type == 0) {
        if (!book)
          book = &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
        // The empty arguments must stay the same here and in ExportBooked, or the check after a
        // lost session would look for something other than what was booked.
        SetUpdCatXMLExpParams(*book, row.CatPackID, row.Hotel, {}, {}, {}, kStyleNo,
                              {Now(), WithEB6, XMLFileName6, XMLURLName6});
        ExecuteBooking(*book, u"UpdCatXMLExp"_s, [&] {
          return ExportBooked(Connection(), row.CatPackID, row.Hotel, {}, {}, {}, kStyleNo,
                              XMLFileName6);
        });
        if (!TraceDone)
          AddLogLine(u"UpdCatXMLExp Executed"_s);
      } else {
        BookPeriod(row);
      }
    } catch (const std::exception&) {
      // A failing row ends silently; the next one follows.
    }
    // Also reached after a caught failure, but not by a skipped row, whose continue jumps past it.
    // If two rows are skipped and the third is booked, "TmpQry Executed" is logged three times and
    // then no more.
    TraceDone = true;
  }
}

// ----------------------------------------------------------------------------------------------
// The early-booking run

const QString TPriceListXMLStyleEB6::kDeleted =
    u"update CatXMLExp set FileName = 'deleted', LastExpDate = coalesce(ExpDate, LastExpDate), "
    "ExpDate = null where CatPackID in (select CE.CatPackID from CatXMLExp CE join CatalogPack CP "
    "on CP.RecID = CE.CatPackID where CP.SaleEndDate < dbo.DateOnly(pg_temp.HbNow()) and "
    "CE.StyleNo = 6 and CE.FileName <> 'deleted' and CE.FileName <> '')"_s;

TPriceListXMLStyleEB6::TPriceListXMLStyleEB6(RunSettings settings)
    : TCacheProcessWorker(std::move(settings))
{
}

// Unlike the normal run, it neither merges periods, nor tests for a started pair, nor looks at
// Type: each row found goes to the period booking.
void TPriceListXMLStyleEB6::Run()
{
  TPoolTable rows;
  try {
    rows = Search(u"SearchHotelExEBQry"_s, SearchVariant::Period);
  } catch (const std::exception&) {
    return;  // no statement, no notice
  }
  // Set only after a successful search; after a failed one both counters keep their earlier
  // values, 0 in a new object.
  FFound = int(rows.size());
  FRecorded = 0;
  for (const TPoolRecord& row : rows) {
    try {
      BuildCacheFileName(row);
      BookPeriod(row);
      ++FRecorded;
    } catch (const std::exception&) {
      // A failing row ends silently and counts as not recorded.
    }
  }
  try {
    // Its first line names the session's common functions (pg_temp.HbNow).
    db::Statement deleted(Connection(), u"-- session: Common\n"_s + kDeleted, u"Deleted"_s);
    // Repeating it changes nothing more: a package it marked no longer qualifies.
    deleted.SetRepeatOnConnectionLoss(true);
    // Runs even when the search found nothing. The right-hand sides of an SQL update see the old
    // values, so LastExpDate takes ExpDate before that becomes NULL, and a row whose ExpDate is
    // already NULL keeps its LastExpDate.
    deleted.Execute();
  } catch (const std::exception&) {
    return;  // the run ends without the notice
  }
  // With 5 rows found and 3 recorded the notice is sent with those two numbers; with 5 and 5, or
  // with no mail address set, nothing is sent.
  const RunSettings& s = Settings();
  if (FRecorded < FFound && !s.Fields.XMLErrMail.isEmpty())
    SendErrorNotification(
        s, s.Fields.XMLErrMail,
        u"An Error Occured While XML Files with PEB are Created. (Cache Proc.)"_s,
        u"Style = Cache Proc.----- Total Price List Number of XML to be Created : %1 ----- Total "
        "Price List number of XML that is Created : %2 "_s.arg(FFound)
            .arg(FRecorded));
}
