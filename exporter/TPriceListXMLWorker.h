#pragma once

#include "data/TPoolRecord.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "exporter/SearchMacros.h"
#include "exporter/TXMLFileWorker.h"

#include <QString>

#include <exception>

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
  int RowPauseMs = 0;  // a pause before each row (a pool's workers share the processor)
};

// The steps of a row whose failure a style may handle itself (see StepFailed).
enum class TRowStep { rsFlights, rsPriceList, rsBooking, rsRow };

// The row loop of the TourIndex family: the rows (a search, or a pool worker's share), the
// flights once per package, the price list per row in up to three attempts (FOR XML), then
// publishing and booking through TXMLFileWorker. A row is a whole pair (Type 0, booked through
// UpdCatXMLExp) or a check-in period of one (booked through UpdCatXMLExpEx, then
// UpdCatXMLExpDet). A style class gives its TPriceListStyle and its price-list parameters, and
// overrides the variation points below where it differs.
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

  // The style's parameters of the price-list template (CurrentRow gives the row's period).
  virtual void SetPriceListParams(db::Statement& statement, int CatPackID,
                                  const QString& Hotel) = 0;

  // Before the rows, with the connections open; false ends the run with nothing exported.
  virtual bool BeforeRows() { return true; }
  // The run's rows: by default the style's search, every row a whole pair. A failure ends the
  // run without an entry.
  virtual TPoolTable Rows();
  // The connection the flights and the price list run on: by default the main one.
  virtual db::Connection& PriceListConnection() { return Connection(); }
  // The name's piece between the hotel part (with "EB_") and the time stamp: none by default.
  virtual QString PeriodPart(const TPoolRecord&) const { return {}; }
  // A step of row failed (a lost session is handled before this). True: the style has handled
  // it (logged it, asked for the restart), and the run goes on: failed flights skip the row, a
  // failed price list counts as an empty attempt, a failed booking or any other failure ends
  // the row without a file created. False, the default: the row fails as a whole.
  virtual bool StepFailed(TRowStep, const TPoolRecord&, const std::exception&) { return false; }
  // The early-booking flag a period's row of CatXMLExpDet records: by default the file's.
  virtual bool PeriodDetWithEB() const { return WithEB; }

  // The row being exported. REQUIRES: inside a row.
  const TPoolRecord& CurrentRow() const { return *FRow; }

  const TPriceListStyle FStyle;

private:
  bool ExportRow(const TPoolRecord& row, int& losses);
  void BuildFlights(int CatPackID);
  // Builds the package's flights unless this session already holds them (or the style reads
  // none).
  void EnsureFlights(int CatPackID, int& losses);
  bool CreateXML(const TPoolRecord& row, int& losses);
  void BookRow(const TPoolRecord& row, int& losses);
  // UpdCatXMLExpEx, then UpdCatXMLExpDet; a lost reply of the latter is checked against the
  // period's row before the call is repeated.
  void BookPeriod(const TPoolRecord& row, int& losses);

  // The run's commands, owned by TExportWorker.
  db::Query* FTmpFlightQry = nullptr;
  db::Statement* FInsTmpFlight = nullptr;
  db::Statement* FPriceListXMLQry = nullptr;
  db::Statement* FUpdCatXMLExpEx = nullptr;  // made by the first period booking
  db::Statement* FUpdCatXMLExpDet = nullptr;
  int FFlightsOf = 0;
  quint64 FFlightsGeneration = 0;  // the session the flights were built in
  const TPoolRecord* FRow = nullptr;
};
