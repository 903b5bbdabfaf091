#pragma once

#include "exporter/TPriceListXMLWorker.h"

// Style 3: one Style3Qry price-list file per package and hotel over every check-in date from
// today on. The normal run exports new and reset pairs; the early-booking run the pairs whose
// signatures changed. Both search every package type, whatever the client switches say.
class TPriceListXMLStyle3 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyle3(RunSettings settings);

  // What the normal or the early-booking run of the style says about itself.
  static TPriceListStyle Style(bool earlyBooking);

  // Both runs' price-list parameters, also style 4's: the pair, WithEB from the run's IncPEB
  // and no check-in window (both ends NULL: the template prices every check-in from today on).
  static void SetPairParams(db::Statement& statement, const RunSettings& settings, int CatPackID,
                            const QString& Hotel);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};

class TPriceListXMLStyleEB3 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyleEB3(RunSettings settings);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};
