#pragma once

#include "data/TPoolRecord.h"
#include "exporter/TPriceListXMLWorker.h"

#include <any>
#include <vector>

class TMainForm;

// Style 5 "TourIndex Ex": style 1's TourIndex price list per package and hotel, exported whole
// (Type 0) or per check-in period waiting for export (Type 1), the period in the file's name:
// "<CatPackID>_S5_<hotel part>_[EB_]<first>_<last check-in yyyyMMdd>_<yyyyMMdd_HHmmss>".
//
// The normal run is a pool. Its planner (main thread, at launch) runs the period search, merges
// the periods and searches again, then deals the rows out: one list for a pool of one, else one
// list per worker, row k to list k mod ThreadCount. Each pool worker exports its share over two
// connections: the batch, the bookkeeping and the name look-up on the main pair (connection 1),
// the flights and the price list on the second pair (connection 2), which must be writable.
//
// The pool worker handles its own failures: each is logged as "Error (<step>): ... .Program will
// restart" and the program's restart requested (it is immediate: the other workers are cut, which
// is safe since every file is published whole); the row's remaining steps are skipped (a failed
// price list only counts as an empty attempt) and the next row follows.
class TPriceListXMLStyle5 : public TPriceListXMLWorker
{
public:
  // REQUIRES: settings.WorkList holds a TPoolTable.
  explicit TPriceListXMLStyle5(RunSettings settings);

  // "XMLStyle5#<n>".
  QString ThreadName() const override;

  // The pool's planner (main thread, on the data module's connection). A failure is logged as
  // "Step 1 Error occurred <message>", the restart requested, and no list returned.
  static std::vector<std::any> Planner(TMainForm& form, const RunSettings& settings);

  // The pool's rows on connection (main thread: the data module's): the period search; when it
  // finds rows, the merge of the waiting periods and the search again. A fixed clock is first
  // made the session's "now". Raises on failure.
  static TPoolTable SearchPool(db::Connection& connection, const RunSettings& settings);

  // The pool's lists of rows: one for a ThreadCount of 1 or less, else ThreadCount lists, row k
  // (from 0) to list k mod ThreadCount, empty lists kept.
  static std::vector<TPoolTable> Deal(const TPoolTable& rows, int threadCount);

  // "<yyyyMMdd>_<yyyyMMdd>_" of the row's period.
  static QString PeriodName(const TPoolRecord& row);

  // True when connection reaches a server that takes writes (the templates create session
  // tables on it).
  static bool IsWritable(db::Connection& connection);

  // The price-list parameters of a row: its package, hotel and period, hasEB 0 set by the
  // caller, WithEB the style's early-booking parameter, LatestEB by client.
  static void SetPeriodParams(db::Statement& statement, const RunSettings& settings,
                              const TPoolRecord& row);

protected:
  bool UsesReadOnlyConnection() const override { return true; }
  void ConnectFailed(const Status& reason) override;
  bool BeforeRows() override;
  TPoolTable Rows() override;
  db::Connection& PriceListConnection() override { return ReadOnlyConnection(); }
  QString PeriodPart(const TPoolRecord& row) const override { return PeriodName(row); }
  bool StepFailed(TRowStep step, const TPoolRecord& row, const std::exception& error) override;
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};

// The early-booking run of style 5: one worker, once a day, over the pairs whose
// price-changing conditions changed since their export (SearchHotelExEBQry), every row a
// period. Same connections and check as the pool worker; a failing row ends silently and counts
// as not created; a shortfall sends the notice. Its CatXMLExpDet rows record WithEB 1.
class TPriceListXMLStyleEB5 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyleEB5(RunSettings settings);

protected:
  bool UsesReadOnlyConnection() const override { return true; }
  bool BeforeRows() override;
  TPoolTable Rows() override;
  db::Connection& PriceListConnection() override { return ReadOnlyConnection(); }
  QString PeriodPart(const TPoolRecord& row) const override
  {
    return TPriceListXMLStyle5::PeriodName(row);
  }
  bool PeriodDetWithEB() const override { return true; }
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};
