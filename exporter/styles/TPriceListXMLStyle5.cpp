/*
 * Exports price lists per check-in period, either through a pool of workers or in one
 * early-booking run. For the pool, Planner searches on the main connection, has the waiting
 * periods merged and deals the rows out; each worker then passes BeforeRows, takes its share from
 * Rows and binds the current row's period for a price list. The early-booking class does its own
 * search in Rows and borrows static helpers of the pool class. A failed step in the pool is logged
 * and asks for a restart.
 */
#include "exporter/styles/TPriceListXMLStyle5.h"

#include "applib/AppLib.h"
#include "applib/SqlUtils.h"
#include "common/EventLog.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "exporter/SearchMacros.h"
#include "exporter/TMainForm.h"

using namespace Qt::StringLiterals;

namespace {

TPriceListStyle Style5(bool earlyBooking)
{
  TPriceListStyle style;
  style.StyleNo = 5;
  style.FilePart = u"_S5_"_s;
  // SearchPool names the pool's template itself; the early-booking run takes its own from this
  // field.
  style.SearchComponent = earlyBooking ? u"SearchHotelExEBQry"_s : u"SearchHotelExQry"_s;
  style.PriceListComponent = u"TourIndexQry"_s;
  style.NoticeSubject = u"An Error Occured While XML Files with PEB are Created. (TourIndex Ex)"_s;
  style.NoticeBody =
      u"Style = TourIndex Ex----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  // The pool zips at the fastest level and pauses a millisecond per row, so that its workers
  // and the main thread share the processor; the daily run zips at the highest.
  style.ZipLevel = earlyBooking ? 9 : 1;
  style.RowPauseMs = earlyBooking ? 0 : 1;
  return style;
}

const QString kReadOnlySecond =
    u"second database connection is read-only; style 5 needs a writable server"_s;

QString ErrorText(const std::exception& error)
{
  // Database errors are read through their own Message, others through what() as UTF-8.
  if (const auto* database = dynamic_cast<const db::EDatabaseError*>(&error))
    return database->Message();
  return QString::fromUtf8(error.what());
}

// The period search on connection: StyleNo, the database's name and the variant's macros.
void PrepareSearch(db::Query& search, const RunSettings& settings, SearchVariant variant)
{
  search.SetRepeatOnConnectionLoss(true);  // reads only
  search.ParamByName(u"StyleNo").SetInteger(5);
  search.ParamByName(u"DBName").SetString(settings.DBName);
  SetSearchMacros(search, settings, variant);
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// The pool

TPriceListXMLStyle5::TPriceListXMLStyle5(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style5(false))
{
}

QString TPriceListXMLStyle5::ThreadName() const
{
  return u"XMLStyle5#%1"_s.arg(Settings().WorkerNumber);
}

// Row k goes to list k % threadCount: 5 rows over 2 threads give rows 0, 2, 4 and rows 1, 3. With
// fewer rows than threads the last lists stay empty but are still returned.
std::vector<TPoolTable> TPriceListXMLStyle5::Deal(const TPoolTable& rows, int threadCount)
{
  if (threadCount <= 1)
    return {rows};
  std::vector<TPoolTable> lists(static_cast<size_t>(threadCount));
  for (size_t k = 0; k < rows.size(); ++k)
    lists[k % size_t(threadCount)].push_back(rows[k]);
  return lists;
}

TPoolTable TPriceListXMLStyle5::SearchPool(db::Connection& connection, const RunSettings& settings)
{
  // Must come before the searches: the false in set_config makes the value last for the session,
  // not just for the transaction, so later statements on this connection see it.
  if (settings.WorkerClock && settings.WorkerClock->IsFixed()) {
    // The templates' "now" on this session is the scheduler's fixed clock.
    db::Statement now(connection, u"select set_config('hbxmlexport.now', :Now, false)"_s,
                      u"SetNow"_s);
    now.ParamByName(u"Now").SetString(
        settings.WorkerClock->Now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    now.Execute();
  }
  TPoolTable pool;
  db::Query search(connection, SqlTemplate(u"SearchHotelExQry"_s), u"SearchHotelExQry"_s);
  PrepareSearch(search, settings, SearchVariant::PeriodPool);
  search.Open();
  // Nothing is waiting: the merge below is skipped and the caller gets an empty pool.
  if (search.Eof())
    return pool;
  // The waiting periods merged, the search again gives the merged ones.
  search.Close();
  db::Statement reconfigure(connection, SqlTemplate(u"ReConfigureDetQry"_s),
                            u"ReConfigureDetQry"_s);
  reconfigure.SetRepeatOnConnectionLoss(true);
  reconfigure.ParamByName(u"StyleNo").SetInteger(5);
  ExecuteRetryingConflicts(reconfigure, u"ReConfigureDetQry"_s);
  search.Open();
  AppendPoolRecords(search, pool);
  return pool;
}

std::vector<std::any> TPriceListXMLStyle5::Planner(TMainForm& form, const RunSettings& settings)
{
  try {
    std::vector<std::any> lists;
    const TPoolTable pool = SearchPool(form.DM->MSConnection, settings);
    // Needed because Deal returns lists even for an empty pool, and each list stands for a worker
    // to start.
    if (pool.empty())
      return lists;
    for (TPoolTable& list : Deal(pool, form.ThreadCount()))
      lists.emplace_back(std::move(list));
    return lists;
  } catch (const std::exception& error) {
    // The error ends here: the caller sees an empty result, the same as with no work, and the
    // restart request carries the failure on.
    LogServiceError(u"Step 1 Error occurred "_s + ErrorText(error));
    if (settings.RequestRestart)
      settings.RequestRestart();
    return {};
  }
}

QString TPriceListXMLStyle5::PeriodName(const TPoolRecord& row)
{
  // Eighteen characters for two valid dates: eight digits and an underscore, twice. An invalid
  // date adds no digits.
  return row.MinCheckIn.toString(u"yyyyMMdd"_s) + u'_' + row.MaxCheckIn.toString(u"yyyyMMdd"_s) +
         u'_';
}

bool TPriceListXMLStyle5::IsWritable(db::Connection& connection)
{
  // A standby in recovery and a session whose transactions are read-only both yield 0. The select
  // has no table, so it returns exactly one row and needs no Eof check.
  db::Query check(connection,
                  u"select case when pg_is_in_recovery() or "
                  "current_setting('transaction_read_only') <> 'off' then 0 else 1 end as w"_s,
                  u"CheckWritable"_s);
  check.SetRepeatOnConnectionLoss(true);
  check.Open();
  return check.FieldByName(u"w").AsInteger() == 1;
}

// Shared by both runs; WithEB and LatestEB come from the run's settings, the rest from the row.
void TPriceListXMLStyle5::SetPeriodParams(db::Statement& statement, const RunSettings& settings,
                                          const TPoolRecord& row)
{
  statement.ParamByName(u"CatPackId").SetInteger(row.CatPackID);
  statement.ParamByName(u"Hotel").SetString(row.Hotel);
  // Dates: the template casts them to timestamps at midnight, whether or not the local zone has
  // that midnight.
  statement.ParamByName(u"MinCheckIn").SetDate(row.MinCheckIn);
  statement.ParamByName(u"MaxCheckIn").SetDate(row.MaxCheckIn);
  statement.ParamByName(u"WithEB").SetInteger(settings.Fields.XMLPEB);
  statement.ParamByName(u"LatestEB").SetInteger(settings.LatestEB ? 1 : 0);
}

void TPriceListXMLStyle5::ConnectFailed(const Status& reason)
{
  LogServiceError(u"Program halting...Connection error for %1."_s.arg(Settings().ClassName));
  EventLog::Instance().Write(EventType::etWarning, kServiceName, reason.Message());
}

bool TPriceListXMLStyle5::BeforeRows()
{
  // Goes before the batch, so that a worker refused here ends without having started it.
  // ConnectFailed is called directly to report the refusal like a failed connection.
  if (!IsWritable(ReadOnlyConnection())) {
    ConnectFailed(Status::Error(kReadOnlySecond));
    return false;
  }
  // Once per worker; a batch that fails for good leaves the share unexported, silently (the
  // next launch runs it again).
  try {
    auto& batch = MakeCommand<db::Statement>(SqlTemplate(u"BatchForSPOQry"_s), u"BatchForSPOQry"_s);
    batch.SetRepeatOnConnectionLoss(true);  // idempotent
    ExecuteRetryingConflicts(batch, u"BatchForSPOQry"_s);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

TPoolTable TPriceListXMLStyle5::Rows()
{
  // The return by value copies the share, so the list in the settings stays as dealt. Another type
  // in WorkList throws std::bad_any_cast.
  return std::any_cast<const TPoolTable&>(Settings().WorkList);
}

bool TPriceListXMLStyle5::StepFailed(TRowStep step, const TPoolRecord& row,
                                     const std::exception& error)
{
  QString what;
  switch (step) {
    case TRowStep::rsFlights:
      what = u"Error (Flights): "_s;
      break;
    case TRowStep::rsPriceList:
      what = u"Error (ExportPriceList -PriceListXMLQry.ExecuteForXML ): "_s;
      break;
    case TRowStep::rsBooking:
      what = row.Type == 0 ? u"Error (UpCatXml1): "_s : u"Error (UpCatXml2): "_s;
      break;
    case TRowStep::rsRow:
      what = u"Gen. Error : "_s;
      break;
  }
  LogServiceError(what + ErrorText(error) + u".Program will restart"_s);
  // RequestRestart may be empty; then the failure is just logged. The result is true whichever
  // step failed.
  if (Settings().RequestRestart)
    Settings().RequestRestart();
  return true;
}

// The pair passed in is ignored: it carries no check-in dates, so the values come from the current
// row, which must be set before this call.
void TPriceListXMLStyle5::SetPriceListParams(db::Statement& statement, int, const QString&)
{
  SetPeriodParams(statement, Settings(), CurrentRow());
}

// ----------------------------------------------------------------------------------------------
// The early-booking run

TPriceListXMLStyleEB5::TPriceListXMLStyleEB5(RunSettings settings)
    : TPriceListXMLWorker(std::move(settings), Style5(true))
{
}

// The same test as the pool's, but no batch follows it.
bool TPriceListXMLStyleEB5::BeforeRows()
{
  if (TPriceListXMLStyle5::IsWritable(ReadOnlyConnection()))
    return true;
  ConnectFailed(Status::Error(kReadOnlySecond));
  return false;
}

TPoolTable TPriceListXMLStyleEB5::Rows()
{
  // The search runs on the worker's own connection, without the pool's clock setting and merge.
  db::Query search(Connection(), SqlTemplate(FStyle.SearchComponent), FStyle.SearchComponent);
  PrepareSearch(search, Settings(), SearchVariant::Period);
  search.Open();
  TPoolTable rows;
  AppendPoolRecords(search, rows);
  // Every changed pair is exported and booked as its period.
  for (TPoolRecord& row : rows)
    row.Type = 1;
  return rows;
}

void TPriceListXMLStyleEB5::SetPriceListParams(db::Statement& statement, int, const QString&)
{
  TPriceListXMLStyle5::SetPeriodParams(statement, Settings(), CurrentRow());
}
