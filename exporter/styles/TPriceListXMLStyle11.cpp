/*
 * Rebuilds the hotel-allotment cache and records when that last succeeded. The normal run collects
 * the marked hotels and calls Rebuild for each, while the daily run calls it once for all hotels.
 * Rebuild turns a failed execution into a logged line and a false result, which the runs use to
 * decide about the time stamp.
 */
#include "exporter/styles/TPriceListXMLStyle11.h"

#include "applib/AppLib.h"
#include "data/SqlTemplates.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <exception>

using namespace Qt::StringLiterals;

TPriceListXMLStyle11::TPriceListXMLStyle11(RunSettings settings)
    : TExportWorker(std::move(settings))
{
}

// Must be called from inside a catch block: the bare throw raises the current exception again to
// find its type, and with none being handled it would end the program. An exception not derived
// from std::exception keeps the text "unknown error".
void TPriceListXMLStyle11::LogFailure(const QString& what)
{
  QString message = u"unknown error"_s;
  try {
    throw;
  } catch (const std::exception& error) {
    message = QString::fromUtf8(error.what());
  } catch (...) {
  }
  LogServiceError(u"Cache Hotel Allotments: %1: %2"_s.arg(what, message));
}

bool TPriceListXMLStyle11::Rebuild(const QString& hotel, const QString& what)
{
  // The command is made at the first rebuild and reused for later hotels.
  if (!FStyle11Qry) {
    FStyle11Qry = &MakeCommand<db::Statement>(SqlTemplate(u"Style11Qry"_s), u"Style11Qry"_s);
    FStyle11Qry->SetRepeatOnConnectionLoss(true);
  }
  try {
    FStyle11Qry->ParamByName(u"Hotel").SetString(hotel);
    FStyle11Qry->Execute();
    return true;
  } catch (...) {
    LogFailure(what + u" failed"_s);
    return false;
  }
}

void TPriceListXMLStyle11::WriteTimeStamp()
{
  try {
    auto& stamp = MakeCommand<db::Statement>(SqlTemplate(u"UpdLastRunCacheHotAllot"_s),
                                             u"UpdLastRunCacheHotAllot"_s);
    stamp.SetRepeatOnConnectionLoss(true);
    stamp.Execute();
  } catch (...) {
    LogFailure(u"time stamp not written"_s);
  }
}

void TPriceListXMLStyle11::Run()
{
  // Every marked hotel is read before the first rebuild: the procedure clears the marks.
  QStringList hotels;
  try {
    auto& search = MakeCommand<db::Query>(SqlTemplate(u"SearchHotelAllotCacheQry"_s),
                                          u"SearchHotelAllotCacheQry"_s);
    search.SetRepeatOnConnectionLoss(true);
    search.Open();
    for (; !search.Eof(); search.Next())
      hotels.push_back(search.FieldByName(u"Hotel").AsString());  // NULL reads as ''
    search.Close();
  } catch (...) {
    LogFailure(u"search failed"_s);
    // A search that breaks off halfway rebuilds nothing, not even the hotels already read, and
    // leaves the stamp as it was.
    return;
  }
  bool allRebuilt = true;
  for (const QString& hotel : hotels)
    if (!Rebuild(hotel, u"hotel \"%1\""_s.arg(hotel)))
      allRebuilt = false;
  // With no hotel marked the flag stays true, and the stamp is written as well.
  if (allRebuilt)
    WriteTimeStamp();
}

void TPriceListXMLStyleEB11::Run()
{
  if (Rebuild(QString(), u"rebuild of all hotels"_s))
    WriteTimeStamp();
}
