#pragma once

#include "db/Query.h"
#include "db/Statement.h"
#include "exporter/SearchMacros.h"
#include "exporter/TXMLFileWorker.h"

#include <QString>

// What a TourIndex-family style says about itself beyond its files.
struct TPriceListStyle : TXMLFileStyle
{
  QString SearchComponent;     // "SearchHotelQry" / "SearchHotelEBQry"
  QString PriceListComponent;  // "TourIndexQry"
  QString PriceListSql;        // its text; empty: the compiled-in template of that name
  // The search's macro set.
  SearchVariant Macros = SearchVariant::PriceList;
  // Whether the price list reads the package's flights (pg_temp.Flights): off, the run makes
  // neither TmpFlightQry nor InsTmpFlight and builds no flights.
  bool BuildsFlights = true;
};

// The pair loop of the TourIndex family: the search, the flights once per package, the price
// list per pair in up to three attempts (FOR XML), then publishing and booking through
// TXMLFileWorker. A style class gives its TPriceListStyle and its price-list parameters.
//
// A lost session: the layer reconnects once; the statements that depend on the session are not
// repeated by the layer but here, step by step (the flights in every new session, the current
// attempt, the booking unless it already landed). A second loss in one row fails that row; a
// failed reconnect ends the run as after its loop.
class TPriceListXMLWorker : public TXMLFileWorker
{
public:
  TPriceListXMLWorker(RunSettings settings, TPriceListStyle style);

protected:
  void Run() override;

  // The style's parameters of the price-list template.
  virtual void SetPriceListParams(db::Statement& statement, int CatPackID,
                                  const QString& Hotel) = 0;

  const TPriceListStyle FStyle;

private:
  struct Pair
  {
    int CatPackID;
    QString Hotel;
  };

  std::vector<Pair> Search();
  void BuildFlights(int CatPackID);
  // Builds the package's flights unless this session already holds them (or the style reads
  // none).
  void EnsureFlights(int CatPackID, int& losses);
  bool CreateXML(int CatPackID, const QString& Hotel, int& losses);

  // The run's commands, owned by TExportWorker.
  db::Query* FTmpFlightQry = nullptr;
  db::Statement* FInsTmpFlight = nullptr;
  db::Statement* FPriceListXMLQry = nullptr;
  int FFlightsOf = 0;
  quint64 FFlightsGeneration = 0;  // the session the flights were built in
};
