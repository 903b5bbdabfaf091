#pragma once

#include "db/Query.h"
#include "db/Statement.h"
#include "exporter/TExportWorker.h"

#include <QDateTime>
#include <QString>

#include <memory>

// What a file-writing style says about itself.
struct TPriceListStyle
{
  int StyleNo = 0;
  QString FilePart;            // "_S1_"
  QString SearchComponent;     // "SearchHotelQry" / "SearchHotelEBQry"
  QString PriceListComponent;  // "TourIndexQry"
  QString PriceListSql;        // its text; empty: the compiled-in template of that name
  QString StyleName;           // "TourIndex": the notice's body
  QString NoticeSubject;       // the early-booking run's shortfall notice
};

// The file-writing run: the search, the flights once per package, the writer (FOR XML, name,
// size test, attempts, zip), atomic publishing, the bookkeeping call, the counts and, in the
// early-booking run, the shortfall notice. A style class gives its TPriceListStyle and its
// price-list parameters.
//
// Published files are whole or absent: the server's bytes go to ".<final name>.part" in the
// folder, are size-tested, zipped when asked, fsynced and renamed into place, then the folder is
// fsynced; only then is the name booked. The unfinished files a killed run left are removed at
// the start.
//
// A lost session: the layer reconnects once; the statements that depend on the session are not
// repeated by the layer but here, step by step (the flights in every new session, the current
// attempt, the booking unless it already landed). A second loss in one row fails that row; a
// failed reconnect ends the run as after its loop.
class TPriceListXMLWorker : public TExportWorker
{
public:
  TPriceListXMLWorker(RunSettings settings, TPriceListStyle style);

  // Last-file values of the run.
  QString XMLFileName;
  QString XMLURLName;
  QDateTime XMLDate;
  bool WithEB = false;

  int RowsFound() const { return FRows; }
  int RowsCreated() const { return FCreated; }

protected:
  void Run() override;

  // The style's parameters of the price-list template.
  virtual void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) = 0;

  const TPriceListStyle FStyle;

private:
  struct Pair
  {
    int CatPackID;
    QString Hotel;
  };
  class RunAborted;

  std::vector<Pair> Search();
  void RemoveStaleParts() const;
  void BuildFlights(int CatPackID);
  // Builds the package's flights unless this session already holds them.
  void EnsureFlights(int CatPackID, int& losses);
  bool CreateXML(int CatPackID, const QString& Hotel, int& losses);
  bool Publish(const QByteArray& document, const QString& base);
  void Book(int CatPackID, const QString& Hotel, int& losses);
  bool Booked(int CatPackID, const QString& Hotel);
  // Handles a lost session inside a row: raises RunAborted when the reconnect failed, rethrows
  // on the row's second loss. REQUIRES: called inside the handler of the loss.
  void Lost(int& losses);
  void SendNotice();

  std::unique_ptr<db::Query> FTmpFlightQry;
  std::unique_ptr<db::Statement> FInsTmpFlight;
  std::unique_ptr<db::Statement> FPriceListXMLQry;
  std::unique_ptr<db::Statement> FUpdCatXMLExp;
  int FRows = 0;
  int FCreated = 0;
  int FFlightsOf = 0;
  quint64 FFlightsGeneration = 0;  // the session the flights were built in
};
