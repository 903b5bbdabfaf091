#pragma once

#include "exporter/TExportWorker.h"

namespace db {
class Statement;
}

// Style 11 "Cache Hotel Allotments": writes no file; keeps the back office's hotel-allotment
// cache current through dbo.usp_PrepareCacheHotelAllotments. The normal run (each minute)
// rebuilds every hotel marked for a rebuild, the daily run (TPriceListXMLStyleEB11) all hotels
// at once. Either stamps ParamSystem.LastRunCacheHotAllot only when all its rebuilds succeeded,
// so that the stamp still means "every marked hotel rebuilt".
//
// A hotel whose rebuild fails is logged and the next one runs: one broken hotel must not keep
// the others from being rebuilt every minute. Every statement asks for the layer's repeat after
// a lost session: a rebuild and the stamp may run twice without harm.
class TPriceListXMLStyle11 : public TExportWorker
{
public:
  explicit TPriceListXMLStyle11(RunSettings settings);

protected:
  void Run() override;

  // One call of the procedure for hotel ('' = all); on failure logs
  // "Cache Hotel Allotments: <what> failed: <message>" and returns false.
  bool Rebuild(const QString& hotel, const QString& what);
  // The time stamp; a failure is logged.
  void WriteTimeStamp();
  // Logs "Cache Hotel Allotments: <what>: <message>" for the exception being handled.
  static void LogFailure(const QString& what);

private:
  db::Statement* FStyle11Qry = nullptr;
};

class TPriceListXMLStyleEB11 : public TPriceListXMLStyle11
{
public:
  using TPriceListXMLStyle11::TPriceListXMLStyle11;

protected:
  void Run() override;
};
