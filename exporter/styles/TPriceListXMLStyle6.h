#pragma once

#include "data/TPoolRecord.h"
#include "db/Statement.h"
#include "exporter/SearchMacros.h"
#include "exporter/TExportWorker.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>

// What both style-6 runs share: the item name, the period search and the period booking, on the
// run's one connection.
class TCacheProcessWorker : public TExportWorker
{
public:
  // The last recorded item.
  QString XMLFileName6;
  QString XMLURLName6;
  QDateTime XMLDate6;
  bool WithEB6 = false;

  // The item name "<CatPackID>_<hotel part>_<first>_<last check-in yyyyMMdd>_<stamp
  // yyyyMMdd_HHmmss>": no folder, no style marker, no extension.
  static QString CacheItemName(int CatPackID, const QString& HotelPart, const QDate& MinCheckIn,
                               const QDate& MaxCheckIn, const QDateTime& Stamp);

protected:
  explicit TCacheProcessWorker(RunSettings settings);

  // XMLDate6 := now; the item name of the row into XMLFileName6, and into XMLURLName6 when the
  // job has a URL (else that is empty); WithEB6 := true.
  void BuildCacheFileName(const TPoolRecord& row);
  // The rows of a period search (StyleNo 6, the database's name, the variant's macros).
  TPoolTable Search(const QString& component, SearchVariant variant);
  // UpdCatXMLExpEx, then UpdCatXMLExpDet for the last item, both with WithEB 1.
  void BookPeriod(const TPoolRecord& row);
  void AddLogLine(const QString& line) const;
  // Runs a booking, which the layer does not repeat after a lost session: once the layer has
  // reconnected, it runs again on the new session unless landed() finds that it committed with
  // only its reply lost. A second loss, or a session that could not be re-established, reaches
  // the caller (the row fails).
  void ExecuteBooking(db::Statement& statement, const QString& component,
                      const std::function<bool()>& landed);

private:
  db::Statement* FUpdCatXMLExpEx = nullptr;  // made by the first period booking
  db::Statement* FUpdCatXMLExpDet = nullptr;
};

// Style 6 "Cache Process": selects pairs and periods as style 5 does but writes no file; it
// books each under an item name that stands for package, hotel, period and time. Its normal run
// runs the batch, the period search (and the merge of the periods), then books every row whose
// pair does not carry IsCacheProcStart; every failure in it is silent, and it mails nothing. Its
// progress goes to the main window's log.
//
// A lost session, in either run: the layer reconnects and repeats the step; the bookings, which
// it does not repeat, are repeated here unless they already landed (ExecuteBooking).
class TPriceListXMLStyle6 : public TCacheProcessWorker
{
public:
  explicit TPriceListXMLStyle6(RunSettings settings);

  // Set after the first handled row of the process's first normal run: until then the run
  // logs "TmpQry Executed" and "UpdCatXMLExp Executed". Read and set by the normal run only.
  static std::atomic<bool> TraceDone;

  // The statement that passes over a pair whose style-6 master row carries IsCacheProcStart.
  static const QString kSkipTest;

protected:
  void Run() override;
};

// The early-booking run of style 6: books the pairs whose price-changing conditions changed,
// then marks as "deleted" the master rows of the packages whose sale has ended (kDeleted), and
// sends the shortfall notice when it booked fewer rows than it found.
class TPriceListXMLStyleEB6 : public TCacheProcessWorker
{
public:
  explicit TPriceListXMLStyleEB6(RunSettings settings);

  // Every master row of each package with an exported style-6 master row whose sale ended
  // before today: FileName "deleted", its ExpDate kept in LastExpDate, ExpDate NULL.
  static const QString kDeleted;

  int RowsFound() const { return FFound; }
  int RowsRecorded() const { return FRecorded; }

protected:
  void Run() override;

private:
  int FFound = 0;
  int FRecorded = 0;
};
