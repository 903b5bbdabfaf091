#pragma once

#include "data/SqlTemplates.h"
#include "exporter/RunSettings.h"
#include "exporter/TPriceListXMLWorker.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

// The shared fixture of the file-writing styles: a database copied from the demo back office with
// the rows of tests/data/worker/pairs.sql, an output folder, a clock fixed at 2019-03-04 10:15:00,
// a snapshot builder and the event log.
template <typename Suite>
class WorkerFixture : public DatabaseTest<Suite>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    db.ExecFixture(QStringLiteral("worker/pairs.sql"));
  }

protected:
  using DatabaseTest<Suite>::Db;

  void SetUp() override
  {
    UseEmbeddedSessionScripts();
    Clean();
  }

  // No bookings, no queued documents, an empty output folder.
  void Clean()
  {
    Db().Exec(QStringLiteral("truncate CatXMLExp, WorkerQueue restart identity"));
    for (const QString& file : Files())
      QFile::remove(FOut.File(file));
  }

  // The run settings of style's normal or early-booking run, class "TPriceListXMLStyle<n>" or
  // "TPriceListXMLStyleEB<n>".
  RunSettings Snapshot(int style = 1, bool earlyBooking = false) const
  {
    RunSettings s;
    s.ClassName = (earlyBooking ? QStringLiteral("TPriceListXMLStyleEB%1")
                                : QStringLiteral("TPriceListXMLStyle%1"))
                      .arg(style);
    s.Style = style;
    s.EarlyBooking = earlyBooking;
    s.Fields.XMLFilePath = FOut.Path();
    s.Fields.XMLURL = QStringLiteral("http://h/x");
    s.Fields.XMLZip = 0;
    s.Fields.XMLPEB = 1;
    s.MainConnection = Db().Settings();
    s.DBName = Db().Name();
    s.WorkerClock = &FClock;
    return s;
  }

  // Queues the documents the stand-in price list returns, one per attempt (a null document is
  // NULL).
  void Queue(const std::vector<std::pair<QByteArray, int>>& documents) const
  {
    for (const auto& [doc, hasEB] : documents)
      Db().Exec(QStringLiteral("insert into WorkerQueue (Doc, HasEB) values (%1, %2)")
                    .arg(doc.isNull() ? QStringLiteral("null")
                                      : QStringLiteral("'") + QString::fromUtf8(doc) + u'\'')
                    .arg(hasEB));
  }

  // A document of exactly the given size.
  static QByteArray Document(int size)
  {
    QByteArray doc = "<PriceLists>";
    const QByteArray end = "</PriceLists>";
    doc += QByteArray(size - doc.size() - end.size(), 'x');
    return doc + end;
  }

  QStringList Files() const
  {
    return QDir(FOut.Path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // The bookings of style as "FileName|URL|WithEB", the file name relative to the folder.
  QStringList Bookings(int style = 1) const
  {
    const QString all = Db().Scalar(
        QStringLiteral(
            "select string_agg(FileName || '|' || coalesce(URL, '') || '|' || WithEB, ' ' order by "
            "FileName) from CatXMLExp where StyleNo = %1")
            .arg(style));
    QStringList names;
    for (QString entry : all.split(u' ', Qt::SkipEmptyParts))
      names.push_back(entry.remove(FOut.Path() + u'/'));
    return names;
  }

  TempFolder FOut;
  ManualClock FClock{QDateTime(QDate(2019, 3, 4), QTime(10, 15))};
  EventLogCapture FLog;
};

// A style-1 run with a scripted price list: the stand-in returns the next queued
// (document, hasEB) per attempt, through the real layer.
class ScriptedStyle1 : public TPriceListXMLWorker
{
public:
  // search: the search template (by default the run's own).
  explicit ScriptedStyle1(RunSettings settings, const QString& search = {})
      : TPriceListXMLWorker(settings, Style(settings.EarlyBooking, search))
  {
  }
  static TPriceListStyle Style(bool earlyBooking, const QString& search = {})
  {
    TPriceListStyle style;
    style.StyleNo = 1;
    style.FilePart = QStringLiteral("_S1_");
    style.SearchComponent = !search.isEmpty() ? search
                            : earlyBooking    ? QStringLiteral("SearchHotelEBQry")
                                              : QStringLiteral("SearchHotelQry");
    style.PriceListComponent = QStringLiteral("TourIndexQry");
    style.PriceListSql = QStringLiteral(
        "with next as (delete from WorkerQueue where Seq = (select min(Seq) from WorkerQueue) "
        "returning Doc, HasEB) "
        "select (select Doc from next) as \"doc\", "
        "coalesce((select HasEB from next), cast(:hasEB as integer)) as \"hasEB\"");
    style.NoticeSubject =
        QStringLiteral("An Error Occured While XML Files with PEB are Created. (TourIndex)");
    style.NoticeBody = QStringLiteral(
        "Style = TourIndex ----- Total Price List Number of XML to be Created : %1 ----- Total "
        "Price List number of XML that is Created : %2 ");
    return style;
  }

protected:
  void SetPriceListParams(db::Statement&, int, const QString&) override {}
};
