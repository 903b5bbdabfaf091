// SearchHotelQry and SearchHotelEBQry: the pairs that the normal and the early-booking runs
// export, the busy marker of the back office.

#include "tests/data/TemplatesTest.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Macros
{
  QString B2B, B2C, OnlyHotel, HbS, Market;
};

// The macros a worker builds for B2B publication, a market list and the Hb search.
const Macros kFiltered{u"P.WebPub = 'Y' and pg_temp.HbNow() >= P.WebPubDate and "_s,
                       {},
                       {},
                       u"P.HbSearchPub = 1 and "_s,
                       u"P.Market in ('DE') and "_s};

}  // namespace

class SearchTest : public TemplateTest<SearchTest>
{
protected:
  // The pairs a search returns, "package hotel", in its order.
  QStringList Search(const QString& component, const Macros& macros = {}, int styleNo = 1)
  {
    db::Query q(FConnection, SqlTemplate(component), component);
    q.ParamByName(u"DBName").SetString(Db().Name());
    q.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(styleNo));
    q.SetMacro(u"B2B", macros.B2B);
    q.SetMacro(u"B2C", macros.B2C);
    q.SetMacro(u"OnlyHotel", macros.OnlyHotel);
    q.SetMacro(u"HbS", macros.HbS);
    q.SetMacro(u"Market", macros.Market);
    QStringList pairs;
    for (q.Open(); !q.Eof(); q.Next())
      pairs << u"%1 %2"_s.arg(q.FieldByName(u"CatPackID").AsInteger())
                   .arg(q.FieldByName(u"Hotel").AsString());
    return pairs;
  }

  // Books an export of a pair as the workers do (package-keyed).
  void Book(int catPackId, const QString& hotel, int withEB)
  {
    db::Statement s(FConnection, SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
    s.ParamByName(u"CatPackID").SetInteger(catPackId);
    s.ParamByName(u"Hotel").SetString(hotel);
    s.ParamByName(u"HolPack").SetString({});
    s.ParamByName(u"Market").SetString({});
    s.ParamByName(u"Operator").SetString({});
    s.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(withEB));
    s.ParamByName(u"StyleNo").SetSmallInt(1);
    s.ParamByName(u"ExpDate").SetDateTime(QDateTime(QDate(2030, 1, 15), QTime(9, 0)));
    s.ParamByName(u"FileName").SetString(u"/out/file.XML"_s);
    s.ParamByName(u"URL").SetString({});
    s.Execute();
  }

  // A session of the back office that holds the busy marker of a package until it closes.
  static std::unique_ptr<db::Connection> HoldBusy(const db::ConnectionSettings& settings, int id,
                                                  bool throughBackOffice = true)
  {
    auto session = std::make_unique<db::Connection>();
    session->SetSettings(settings);
    EXPECT_TRUE(session->Open());
    db::Statement lock(*session, throughBackOffice ? u"select dbo.pl_busy_begin(:Id)"_s
                                                   : u"select pg_advisory_lock(1347175001, :Id)"_s);
    lock.ParamByName(u"Id").SetInteger(id);
    lock.Execute();
    return session;
  }
};

TEST_F(SearchTest, NormalSearchFindsNewAndResetPairs)
{
  Load(u"base.sql"_s);
  Load(u"search.sql"_s);
  // The same package id locked in another database does not make the package busy here.
  db::ConnectionSettings elsewhere = Db().Settings();
  elsewhere.DataBaseName = u"postgres"_s;
  const auto otherDatabase = HoldBusy(elsewhere, 20003, false);

  const QStringList all{u"12345 ABC1"_s, u"12345 NUL1"_s, u"12345 RST1"_s, u"12345 ST3"_s,
                        u"20001 NMK1"_s, u"20001 RMK1"_s, u"20002 BSR1"_s, u"20002 BSY1"_s,
                        u"20003 LCK1"_s, u"20004 AGR1"_s, u"20007 HBR1"_s, u"20007 HBS1"_s,
                        u"20008 B2B1"_s, u"20008 B2R1"_s};
  EXPECT_EQ(Search(u"SearchHotelQry"_s), all);
  // Market and Hb search apply to new pairs only, publication to both parts.
  const QStringList filtered{u"12345 ABC1"_s, u"12345 NUL1"_s, u"12345 RST1"_s, u"12345 ST3"_s,
                             u"20001 RMK1"_s, u"20002 BSR1"_s, u"20002 BSY1"_s, u"20003 LCK1"_s,
                             u"20004 AGR1"_s, u"20007 HBR1"_s};
  EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered), filtered);
  // Style 3 has booked ST3 (and nothing else).
  EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered, 3).mid(0, 5),
            (QStringList{u"12345 ABC1"_s, u"12345 BKD1"_s, u"12345 DEL1"_s, u"12345 NUL1"_s,
                         u"12345 RST1"_s}));

  // While the back office rebuilds 20002 neither of its pairs is found, reset ones included;
  // they return when it ends the marker, or when its session goes.
  QStringList withoutBusy = filtered;
  withoutBusy.removeAll(u"20002 BSR1"_s);
  withoutBusy.removeAll(u"20002 BSY1"_s);
  {
    const auto backOffice = HoldBusy(Db().Settings(), 20002);
    EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered), withoutBusy);
    db::Statement(*backOffice, u"select dbo.pl_busy_end(20002)"_s).Execute();
    EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered), filtered);
    db::Statement(*backOffice, u"select dbo.pl_busy_begin(20002)"_s).Execute();
    EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered), withoutBusy);
  }
  // The client closes its session without waiting for the server to end it: the marker goes
  // a moment later.
  QElapsedTimer clock;
  clock.start();
  while (Search(u"SearchHotelQry"_s, kFiltered) != filtered && clock.elapsed() < 10000)
    QThread::msleep(20);
  EXPECT_EQ(Search(u"SearchHotelQry"_s, kFiltered), filtered);
}

TEST_F(SearchTest, EarlyBookingSearchFindsChangedSignatures)
{
  struct Case
  {
    const char* name;
    const char* before;  // applied before the booking
    int withEB;          // of the booking
    const char* after;   // applied after the booking
    bool found;
  };
  const Case cases[] = {
      {"nothing changed", "select 1", 1, "select 1", false},
      {"hotel offer", "select 1", 1, "update HotelFeed set SupPer = 15 where RecID = 17", true},
      {"package offer", "select 1", 1,
       "insert into CatPriceSPOVal (SpoID, CheckIn1, CheckIn2, SpoPer) values (32, '2030-06-01', "
       "'2030-06-30', -5)",
       true},
      {"hotel special offer", "select 1", 1,
       "insert into CatHotelSpo (CatPackID, SpoID, Hotel) values (12345, 32, 'ABC1')", true},
      {"early-booking period", "select 1", 1, "update PasEBPer set PasEBPer = 12 where RecID = 51",
       true},
      {"exported without early-booking prices", "select 1", 0, "select 1", true},
      {"exported without, early booking not allowed", "update CatalogPack set PasEBValid = 'N'", 0,
       "select 1", false},
      {"never exported", "select 1", 1, "delete from CatXMLExp", false},
      {"withdrawn", "select 1", 1, "update CatXMLExp set FileName = 'deleted'", false},
      {"no file name", "select 1", 1, "update CatXMLExp set FileName = null", false},
      // Of two live rows the latest counts (the booked row has RecID 1).
      {"an older row differs", "select 1", 1,
       "insert into CatXMLExp (RecID, CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
       "ExpDate, FileName, KBStr) values (0, 12345, 'ABC1', 'OLD', 'DE', 'OP1', 1, '2030-01-01', "
       "'f', 'x')",
       false},
      {"a newer row differs", "select 1", 1,
       "insert into CatXMLExp (RecID, CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
       "ExpDate, FileName, KBStr) values (100, 12345, 'ABC1', 'NEW', 'DE', 'OP1', 1, "
       "'2030-01-01', 'f', 'x')",
       true},
      // Kept differences from the bookkeeping: the contracts of Market, not TargetMarket ...
      {"market differs from the target market", "update CatalogPack set Market = 'AT'", 1,
       "select 1", true},
      // ... sale dates as stored (the booking compares date parts) ...
      {"sale beginning later today",
       "update HotelFeed set SaleBegDate = '2030-01-15 18:00' where RecID = 17", 1, "select 1",
       true},
      // ... and no Hotel row needed for the early-booking contracts.
      {"hotel row missing", "delete from Hotel", 1, "select 1", true},
      {"last check-in yesterday", "select 1", 1, "update CatPriceP set CheckIn = '2030-01-14'",
       false},
      {"sold through an agency only", "select 1", 1,
       "insert into CatPackAgency (CatPackID) values (12345)", false},
      {"off sale", "select 1", 1, "update CatalogPack set SaleEndDate = '2030-01-14'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s, u"signatures.sql"_s});
    Exec(u"update CatalogPack set PasEBValid = 'Y'; "_s + QString::fromUtf8(c.before));
    Book(12345, u"ABC1"_s, c.withEB);
    Exec(QString::fromUtf8(c.after));
    const QStringList expected = c.found ? QStringList{u"12345 ABC1"_s} : QStringList{};
    EXPECT_EQ(Search(u"SearchHotelEBQry"_s), expected);
    if (QByteArray(c.name) == "market differs from the target market") {
      // Found on every run: booking again changes nothing.
      Book(12345, u"ABC1"_s, c.withEB);
      EXPECT_EQ(Search(u"SearchHotelEBQry"_s), expected);
    }
  }
}

TEST_F(SearchTest, EarlyBookingSearchSkipsFilteredAndBusyPackages)
{
  Reload({u"base.sql"_s, u"signatures.sql"_s});
  // Market AT against target market DE: the pair is found on every run.
  Exec(
      u"update CatalogPack set PasEBValid = 'Y', Market = 'AT', WebPub = 'Y', "
      "WebPubDate = '2030-01-01', HbSearchPub = 1"_s);
  Book(12345, u"ABC1"_s, 1);
  EXPECT_EQ(Search(u"SearchHotelEBQry"_s), QStringList{u"12345 ABC1"_s});

  Macros market, hbs, b2b;
  market.Market = kFiltered.Market;
  hbs.HbS = kFiltered.HbS;
  b2b.B2B = kFiltered.B2B;
  EXPECT_EQ(Search(u"SearchHotelEBQry"_s, market), QStringList{});
  Exec(u"update CatalogPack set HbSearchPub = 0, WebPub = 'N'"_s);
  EXPECT_EQ(Search(u"SearchHotelEBQry"_s, hbs), QStringList{});
  EXPECT_EQ(Search(u"SearchHotelEBQry"_s, b2b), QStringList{});
  {
    const auto backOffice = HoldBusy(Db().Settings(), 12345);
    EXPECT_EQ(Search(u"SearchHotelEBQry"_s), QStringList{});
  }
  EXPECT_EQ(Search(u"SearchHotelEBQry"_s), QStringList{u"12345 ABC1"_s});
}
