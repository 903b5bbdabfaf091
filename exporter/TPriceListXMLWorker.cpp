#include "exporter/TPriceListXMLWorker.h"

#include "applib/SqlUtils.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "exporter/BookingParams.h"
#include "exporter/SearchMacros.h"

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

TPriceListXMLWorker::TPriceListXMLWorker(RunSettings settings, TPriceListStyle style)
    : TXMLFileWorker(std::move(settings), style), FStyle(std::move(style))
{
}

TPoolTable TPriceListXMLWorker::Rows()
{
  const RunSettings& s = Settings();
  db::Query search(Connection(), SqlTemplate(FStyle.SearchComponent), FStyle.SearchComponent);
  search.SetRepeatOnConnectionLoss(true);  // reads only (its session tables are its own)
  search.ParamByName(u"StyleNo").SetInteger(FStyle.StyleNo);
  search.ParamByName(u"DBName").SetString(s.DBName);
  SetSearchMacros(search, s, FStyle.Macros);
  search.Open();
  TPoolTable rows;
  AppendPoolRecords(search, rows);
  return rows;
}

void TPriceListXMLWorker::BuildFlights(int CatPackID)
{
  FTmpFlightQry->Open();
  FTmpFlightQry->Close();
  FInsTmpFlight->ParamByName(u"CatPackID").SetInteger(CatPackID);
  FInsTmpFlight->Execute();
  FFlightsOf = CatPackID;
  FFlightsGeneration = PriceListConnection().Generation();
}

void TPriceListXMLWorker::EnsureFlights(int CatPackID, int& losses)
{
  // Once per package, and again in every new session (any statement's reconnect loses them).
  if (!FStyle.BuildsFlights)
    return;
  // The package counts as built only once both statements have run.
  while (CatPackID != FFlightsOf || PriceListConnection().Generation() != FFlightsGeneration) {
    try {
      BuildFlights(CatPackID);
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses, PriceListConnection());
    }
  }
}

bool TPriceListXMLWorker::CreateXML(const TPoolRecord& row, int& losses)
{
  db::Param& hasEB = FPriceListXMLQry->ParamByName(u"hasEB");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QByteArray document;
    bool written = false;
    for (;;) {
      EnsureFlights(row.CatPackID, losses);
      SetPriceListParams(*FPriceListXMLQry, row.CatPackID, row.Hotel);
      hasEB.SetInteger(0);
      document.clear();
      try {
        written = FPriceListXMLQry->ExecuteXml(document);
        break;
      } catch (const db::EDatabaseError& error) {
        if (!error.IsConnectionLost()) {
          if (!StepFailed(TRowStep::rsPriceList, row, error))
            throw;
          break;  // handled: an empty attempt
        }
        // The session's flights went with it: they are built again, then the same attempt
        // runs (the lost one does not count).
        Lost(losses, PriceListConnection());
      }
    }
    if (!written || document.isEmpty())
      continue;
    WithEB = hasEB.GetValue().AsInteger() == 1;
    const QString prefix = QString::number(row.CatPackID) + FStyle.FilePart +
                           MakeSafeFileNamePart(row.Hotel, u"Hotel"_s, Connection()) + u'_' +
                           (WithEB ? u"EB_"_s : QString()) + PeriodPart(row);
    if (Publish(document, prefix))
      return true;
  }
  return false;
}

void TPriceListXMLWorker::BookPeriod(const TPoolRecord& row, int& losses)
{
  if (!FUpdCatXMLExpEx) {
    FUpdCatXMLExpEx =
        &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExpEx"_s), u"UpdCatXMLExpEx"_s);
    // It only stores the master's current signatures: the layer may repeat it.
    FUpdCatXMLExpEx->SetRepeatOnConnectionLoss(true);
    FUpdCatXMLExpDet =
        &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExpDet"_s), u"UpdCatXMLExpDet"_s);
  }
  SetUpdCatXMLExpExParams(*FUpdCatXMLExpEx, row, FStyle.StyleNo, WithEB);
  ExecuteRetryingConflicts(*FUpdCatXMLExpEx, u"UpdCatXMLExpEx"_s);
  for (;;) {
    SetUpdCatXMLExpDetParams(*FUpdCatXMLExpDet, row, FStyle.StyleNo,
                             {Now(), PeriodDetWithEB(), XMLFileName, XMLURLName});
    try {
      ExecuteRetryingConflicts(*FUpdCatXMLExpDet, u"UpdCatXMLExpDet"_s);
      return;
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses);
      // The commit may have happened with only its reply lost.
      if (PeriodBooked(Connection(), row, FStyle.StyleNo, XMLFileName))
        return;
    }
  }
}

void TPriceListXMLWorker::BookRow(const TPoolRecord& row, int& losses)
{
  if (row.Type == 0)
    Book(row.CatPackID, row.Hotel, losses);
  else
    BookPeriod(row, losses);
}

bool TPriceListXMLWorker::ExportRow(const TPoolRecord& row, int& losses)
{
  FRow = &row;
  // A session gone for good (RunAborted) is never a step's failure: it ends the loop.
  try {
    try {
      EnsureFlights(row.CatPackID, losses);
    } catch (const RunAborted&) {
      throw;
    } catch (const std::exception& error) {
      if (!StepFailed(TRowStep::rsFlights, row, error))
        throw;
      // Exporting the row now would read the previous package's flights.
      return false;
    }
    if (!CreateXML(row, losses))
      return false;
    try {
      BookRow(row, losses);
    } catch (const RunAborted&) {
      throw;
    } catch (const std::exception& error) {
      if (!StepFailed(TRowStep::rsBooking, row, error))
        throw;
      return false;
    }
    return true;
  } catch (const RunAborted&) {
    throw;
  } catch (const std::exception& error) {
    if (!StepFailed(TRowStep::rsRow, row, error))
      throw;
    return false;
  }
}

void TPriceListXMLWorker::Run()
{
  BeginRun();
  if (!BeforeRows())
    return;
  TPoolTable rows;
  try {
    rows = Rows();
  } catch (const std::exception&) {
    // A failing search ends the run without an entry.
    return;
  }
  db::Connection& priceList = PriceListConnection();
  if (FStyle.BuildsFlights) {
    FTmpFlightQry =
        &MakeCommand<db::Query>(priceList, SqlTemplate(u"TmpFlightQry"_s), u"TmpFlightQry"_s);
    FInsTmpFlight =
        &MakeCommand<db::Statement>(priceList, SqlTemplate(u"InsTmpFlight"_s), u"InsTmpFlight"_s);
  }
  FPriceListXMLQry = &MakeCommand<db::Statement>(
      priceList,
      FStyle.PriceListSql.isEmpty() ? SqlTemplate(FStyle.PriceListComponent) : FStyle.PriceListSql,
      FStyle.PriceListComponent);
  FPriceListXMLQry->ParamByName(u"hasEB").SetInOut(true);
  // These depend on the session: the layer reconnects but does not repeat them (the default).

  FFlightsOf = 0;
  FFlightsGeneration = 0;
  ExportRows(int(rows.size()), [&](int index, int& losses) {
    if (FStyle.RowPauseMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(FStyle.RowPauseMs));
    return ExportRow(rows[size_t(index)], losses);
  });
  FRow = nullptr;
  EndRun();
}
