#include "exporter/TPriceListXMLWorker.h"

#include "applib/SqlUtils.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "exporter/SearchMacros.h"

using namespace Qt::StringLiterals;

TPriceListXMLWorker::TPriceListXMLWorker(RunSettings settings, TPriceListStyle style)
    : TXMLFileWorker(std::move(settings), style), FStyle(std::move(style))
{
}

std::vector<TPriceListXMLWorker::Pair> TPriceListXMLWorker::Search()
{
  const RunSettings& s = Settings();
  db::Query search(Connection(), SqlTemplate(FStyle.SearchComponent), FStyle.SearchComponent);
  search.SetRepeatOnConnectionLoss(true);  // reads only (its session tables are its own)
  search.ParamByName(u"StyleNo").SetInteger(FStyle.StyleNo);
  search.ParamByName(u"DBName").SetString(s.DBName);
  SetSearchMacros(search, s, FStyle.Macros);
  search.Open();
  std::vector<Pair> pairs;
  for (; !search.Eof(); search.Next())
    pairs.push_back(
        {search.FieldByName(u"CatPackID").AsInteger(), search.FieldByName(u"Hotel").AsString()});
  return pairs;
}

void TPriceListXMLWorker::BuildFlights(int CatPackID)
{
  FTmpFlightQry->Open();
  FTmpFlightQry->Close();
  FInsTmpFlight->ParamByName(u"CatPackID").SetInteger(CatPackID);
  FInsTmpFlight->Execute();
  FFlightsOf = CatPackID;
  FFlightsGeneration = Connection().Generation();
}

void TPriceListXMLWorker::EnsureFlights(int CatPackID, int& losses)
{
  // Once per package, and again in every new session (any statement's reconnect loses them).
  if (!FStyle.BuildsFlights)
    return;
  while (CatPackID != FFlightsOf || Connection().Generation() != FFlightsGeneration) {
    try {
      BuildFlights(CatPackID);
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses);
    }
  }
}

bool TPriceListXMLWorker::CreateXML(int CatPackID, const QString& Hotel, int& losses)
{
  db::Param& hasEB = FPriceListXMLQry->ParamByName(u"hasEB");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QByteArray document;
    bool written = false;
    for (;;) {
      EnsureFlights(CatPackID, losses);
      SetPriceListParams(*FPriceListXMLQry, CatPackID, Hotel);
      hasEB.SetInteger(0);
      document.clear();
      try {
        written = FPriceListXMLQry->ExecuteXml(document);
        break;
      } catch (const db::EDatabaseError& error) {
        if (!error.IsConnectionLost())
          throw;
        // The session's flights went with it: they are built again, then the same attempt
        // runs (the lost one does not count).
        Lost(losses);
      }
    }
    if (!written || document.isEmpty())
      continue;
    WithEB = hasEB.GetValue().AsInteger() == 1;
    const QString prefix = QString::number(CatPackID) + FStyle.FilePart +
                           MakeSafeFileNamePart(Hotel, u"Hotel"_s, Connection()) + u'_' +
                           (WithEB ? u"EB_"_s : QString());
    if (Publish(document, prefix))
      return true;
  }
  return false;
}

void TPriceListXMLWorker::Run()
{
  BeginRun();
  std::vector<Pair> pairs;
  try {
    pairs = Search();
  } catch (const std::exception&) {
    // A failing search ends the run without an entry.
    return;
  }
  if (FStyle.BuildsFlights) {
    FTmpFlightQry = &MakeCommand<db::Query>(SqlTemplate(u"TmpFlightQry"_s), u"TmpFlightQry"_s);
    FInsTmpFlight = &MakeCommand<db::Statement>(SqlTemplate(u"InsTmpFlight"_s), u"InsTmpFlight"_s);
  }
  FPriceListXMLQry = &MakeCommand<db::Statement>(
      FStyle.PriceListSql.isEmpty() ? SqlTemplate(FStyle.PriceListComponent) : FStyle.PriceListSql,
      FStyle.PriceListComponent);
  FPriceListXMLQry->ParamByName(u"hasEB").SetInOut(true);
  // These depend on the session: the layer reconnects but does not repeat them (the default).

  FFlightsOf = 0;
  FFlightsGeneration = 0;
  ExportRows(int(pairs.size()), [&](int index, int& losses) {
    const Pair& pair = pairs[size_t(index)];
    EnsureFlights(pair.CatPackID, losses);
    if (!CreateXML(pair.CatPackID, pair.Hotel, losses))
      return false;
    Book(pair.CatPackID, pair.Hotel, losses);
    return true;
  });
  EndRun();
}
