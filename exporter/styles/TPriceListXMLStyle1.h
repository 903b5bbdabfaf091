#pragma once

#include "exporter/TPriceListXMLWorker.h"

// Style 1 "TourIndex": one TourIndex price-list file per package and hotel. The normal run
// exports new and reset pairs; the early-booking run the pairs whose signatures changed.
class TPriceListXMLStyle1 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyle1(RunSettings settings);

  // Both runs' price-list parameters.
  static void SetTourIndexParams(db::Statement& statement, const RunSettings& settings,
                                 const QDateTime& now, int CatPackID, const QString& Hotel);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};

class TPriceListXMLStyleEB1 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyleEB1(RunSettings settings);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};
