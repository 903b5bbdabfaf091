#pragma once

#include "data/SqlTemplates.h"
#include "exporter/RunSettings.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <mutex>

// The fixture of the period styles' workers (5 and 6): a database copied from the demo back
// office with the period fixture (tests/data/periods/base.sql: package 4711 with hotels ANT01 and
// ANT02, and what their price lists need: tests/data/periodworkers/prices.sql), an output folder,
// the clock fixed at 2024-05-15 10:15:30, the event log, and the worker's channel back (log lines,
// restart requests) recorded.
template <typename Suite>
class PeriodWorkerFixture : public DatabaseTest<Suite>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    for (const char* name : {"periods/base.sql", "periodworkers/prices.sql"})
      db.ExecFixture(QString::fromLatin1(name));
  }

protected:
  using DatabaseTest<Suite>::Db;

  void SetUp() override
  {
    UseEmbeddedSessionScripts();
    Clean();
  }

  // No bookings, no requests, no package but 4711, an empty folder, nothing recorded.
  void Clean()
  {
    Db().Exec(
        QStringLiteral("truncate CatXMLExp, CatXMLExpDet, CatXMLExpDetBatch restart identity; "
                       "delete from CatPriceP where CatPackID <> 4711; "
                       "delete from CatPriceA where CatPackID <> 4711; "
                       "delete from CatalogPack where RecID <> 4711"));
    for (const QString& file : Files())
      QFile::remove(FOut.File(file));
    std::lock_guard<std::mutex> guard(FLock);
    FLines.clear();
    FRestarts = 0;
  }

  // The run settings of the style's normal or early-booking run; both pairs on the suite's
  // database.
  RunSettings Snapshot(int style, bool earlyBooking = false)
  {
    RunSettings s;
    s.ClassName = (earlyBooking ? QStringLiteral("TPriceListXMLStyleEB%1")
                                : QStringLiteral("TPriceListXMLStyle%1"))
                      .arg(style);
    s.Style = style;
    s.EarlyBooking = earlyBooking;
    s.Fields.XMLFilePath = FOut.Path();
    s.Fields.XMLURL = QStringLiteral("http://h/x");
    s.Fields.XMLPEB = 1;
    s.MainConnection = Db().Settings();
    s.ReadOnlyConnection = Db().Settings();
    s.DBName = Db().Name();
    s.WorkerClock = &FClock;
    s.AddLogLine = [this](const QString& line) {
      std::lock_guard<std::mutex> guard(FLock);
      FLines.push_back(line);
    };
    s.ClearLog = [this] {
      std::lock_guard<std::mutex> guard(FLock);
      FLines.push_back(QStringLiteral("<clear>"));
    };
    s.RequestRestart = [this] {
      std::lock_guard<std::mutex> guard(FLock);
      ++FRestarts;
    };
    return s;
  }

  // A master row of package 4711 and hotel in style's bookkeeping, exported at 2024-05-01 08:00
  // as /out/master.XML unless waiting (ExpDate NULL).
  void Master(const QString& hotel, int style, bool waiting = false) const
  {
    Db().Exec(QStringLiteral("insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, "
                             "StyleNo, ExpDate, FileName) values (4711, '%1', 'HP1', 'DE', 'OP1', "
                             "%2, %3, '/out/master.XML')")
                  .arg(hotel)
                  .arg(style)
                  .arg(waiting ? QStringLiteral("null") : QStringLiteral("'2024-05-01 08:00'")));
  }

  // A waiting period of package 4711 and hotel under its master of style.
  void WaitingPeriod(const QString& hotel, int style, const QString& first,
                     const QString& last) const
  {
    Db().Exec(QStringLiteral("insert into CatXMLExpDet (MasRecID, CatPackID, Hotel, StyleNo, "
                             "CheckIn1, CheckIn2, FileName) select RecID, 4711, '%1', %2, '%3', "
                             "'%4', '' from CatXMLExp where CatPackID = 4711 and Hotel = '%1' "
                             "and StyleNo = %2")
                  .arg(hotel)
                  .arg(style)
                  .arg(first, last));
  }

  // Package recID as a copy of package 4711 with ANT01's price header and lines only: one
  // more pair (recID, ANT01) that the searches find like (4711, ANT01).
  void CopyPackage(int recID) const
  {
    Db().Exec(
        QStringLiteral("create temp table cp as select * from CatalogPack where RecID = 4711; "
                       "update cp set RecID = %1; insert into CatalogPack select * from cp; "
                       "drop table cp; "
                       "create temp table ca as select * from CatPriceA where CatPackID = 4711 "
                       "and Hotel = 'ANT01'; update ca set CatPackID = %1; "
                       "insert into CatPriceA select * from ca; drop table ca; "
                       "create temp table cpp as select * from CatPriceP where CatPackID = 4711 "
                       "and PriceAID = 1; update cpp set CatPackID = %1; "
                       "insert into CatPriceP select * from cpp; drop table cpp")
            .arg(recID));
  }

  QStringList Files() const
  {
    return QDir(FOut.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  QStringList Lines() const
  {
    std::lock_guard<std::mutex> guard(FLock);
    return FLines;
  }
  int Restarts() const
  {
    std::lock_guard<std::mutex> guard(FLock);
    return FRestarts;
  }

  TempFolder FOut;
  ManualClock FClock{QDateTime(QDate(2024, 5, 15), QTime(10, 15, 30))};
  EventLogCapture FLog;

private:
  mutable std::mutex FLock;
  QStringList FLines;
  int FRestarts = 0;
};
