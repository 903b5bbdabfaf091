#pragma once

#include "exporter/TExportWorker.h"

#include <any>
#include <utility>
#include <vector>

class TMainForm;

// One entry of a style-10 worker: a hotel and the market of its first search row. Entries travel
// as pairs, so that a code holding "-" or "," reaches the procedure as it is.
struct THotelSaleEntry
{
  QString Hotel;
  QString Market;
  bool operator==(const THotelSaleEntry&) const = default;
};
using THotelSaleList = std::vector<THotelSaleEntry>;

// Style 10 "Hotel Sale": writes no file; keeps the back office's hotel sale prices current. The
// planner (main thread, at launch) finds the hotels in hotel sales and deals them out in blocks
// to up to ThreadCount pool workers; each worker runs Style10Qry once per entry, which
// regenerates a hotel's prices only when its sale signature changed.
//
// Each entry is guarded: a failing entry is logged and the next one runs. A worker without a
// connection, or whose session is lost for good, logs how many entries it could not run. Memo
// lines "<n> : <Hotel>-<Market>" go through AddLogLine.
class TPriceListXMLStyle10 : public TExportWorker
{
public:
  // REQUIRES: settings.WorkList holds a THotelSaleList.
  explicit TPriceListXMLStyle10(RunSettings settings);

  // "XMLStyle10#<n>".
  QString ThreadName() const override;

  // The row's planner (main thread): the search on the main connection with the parameter row's
  // markets, one entry per hotel, split by SplitEntries over the pool's size. Raises when the
  // search fails.
  static std::vector<std::any> Planner(TMainForm& form, const RunSettings& settings);

  // The macros Market1 and Market2 for a market setting: split at ",", an empty piece between
  // two commas kept, one trailing empty piece dropped; each piece an SQL literal with its quotes
  // doubled. No piece leaves both empty (every market).
  static std::pair<QString, QString> MarketMacros(const QString& market);

  // min(entries, threadCount) lists (threadCount below 1 counts as 1) of contiguous blocks in
  // list order, sizes differing by one at most, the larger first; none for no entry.
  static std::vector<THotelSaleList> SplitEntries(const THotelSaleList& entries, int threadCount);

protected:
  void Run() override;
  void ConnectFailed(const Status& reason) override;

private:
  const THotelSaleList& Entries() const;
  QString Prefix() const;
};
