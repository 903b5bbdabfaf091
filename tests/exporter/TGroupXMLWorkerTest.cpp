// The group loop of the group styles (TGroupXMLWorker) through style 2's classes, with a
// scripted price list: outcomes of both runs, names, bookings, the mark, the filters, lost
// sessions and failures.

#include "exporter/SearchMacros.h"
#include "exporter/styles/TPriceListXMLStyle1.h"
#include "exporter/styles/TPriceListXMLStyle2.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/WorkerFixture.h"
#include "tests/support/FaultyFiles.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Style 2 with the stand-in price list: the next queued (document, hasEB, hasPrice) per attempt
// through the real layer; without one, no document and the start values. A queued document
// "RAISE" or a market starting with "X" makes the attempt fail (a failed attempt takes no
// queued row).
class ScriptedStyle2 : public TGroupXMLWorker
{
public:
  explicit ScriptedStyle2(RunSettings settings)
      : TGroupXMLWorker(settings, Style(settings.EarlyBooking))
  {
  }
  static TGroupStyle Style(bool earlyBooking)
  {
    TGroupStyle style = TPriceListXMLStyle2::Style(earlyBooking);
    style.PriceListSql = QStringLiteral(
        "-- session: Common\n"
        "with next as (delete from WorkerQueue where Seq = (select min(Seq) from WorkerQueue) "
        "returning Doc, HasEB, HasPrice), "
        "call as (insert into WorkerCalls (Hotel, HolPack, Market, Operator, LatestEB, Packs) "
        "select cast(:Hotel as text), cast(:HolPack as text), cast(:Market as text), "
        "cast(:Operator as text), cast(:LatestEB as smallint), "
        "(select count(*) from CatalogPack CP where CP.HolPack = :HolPack\n"
        "&MerlinMacro --\n"
        ") returning 1) "
        "select case when (select Doc from next) = 'RAISE' or cast(:Market as text) like 'X%' "
        "then cast(substr((select Doc from next), 1, 1) as integer)::text "
        "else (select Doc from next) end as \"doc\", "
        "coalesce((select HasEB from next), cast(:hasEB as integer)) as \"hasEB\", "
        "coalesce((select HasPrice from next), cast(:hasPrice as integer)) as \"hasPrice\", "
        "(select count(*) from call) as \"calls\"");
    return style;
  }
};

}  // namespace

class TGroupXMLWorkerTest : public WorkerFixture<TGroupXMLWorkerTest>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    db.ExecFixture(QStringLiteral("worker/groups.sql"));
  }

protected:
  void SetUp() override
  {
    WorkerFixture::SetUp();
    Db().Exec(
        uR"(
      truncate WorkerCalls;
      delete from CatPriceP where CatPackID <> 2001;
      delete from CatPriceA where CatPackID <> 2001;
      delete from CatalogPack where RecID <> 2001;
      update CatPriceA set Status = 1;
      update CatalogPack set WebPub = 'Y', Market = 'RU', TargetMarket = 'RU')"_s);
  }

  // A further group: package id of holiday package PK01 (or holPack) with one line for hotel.
  void AddGroup(int id, const QString& hotel, const QString& market, const QString& op,
                const QString& holPack = u"PK01"_s) const
  {
    Db().Exec(
        uR"(
      insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate,
                               SaleEndDate, BegDate, EndDate, Ready, PackType, PasEBValid,
                               PLSpoExists, WebPub, WebPubDate)
        values (%1, '%5', %3, %3, '%4', '2019-01-01', '2019-12-31', '2019-05-01', '2019-10-31',
                'Y', 'P', 'N', 0, 'Y', '2019-01-01');
      insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status)
        values (%1, 1, '%2', 'DBL', 'STD', 'AI', 2, 'EUR', 1);
      insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice)
        values (%1, 1, 1, '2019-06-01', 7, 1000.00))"_s.arg(id)
            .arg(hotel, market.isNull() ? u"null"_s : u'\'' + market + u'\'', op, holPack));
  }

  // Queues (document, hasEB, hasPrice) for the stand-in's attempts.
  void QueueAttempts(const std::vector<std::tuple<QByteArray, int, int>>& attempts) const
  {
    for (const auto& [doc, hasEB, hasPrice] : attempts)
      Db().Exec(u"insert into WorkerQueue (Doc, HasEB, HasPrice) values (%1, %2, %3)"_s
                    .arg(doc.isNull() ? u"null"_s : u'\'' + QString::fromUtf8(doc) + u'\'')
                    .arg(hasEB)
                    .arg(hasPrice));
  }

  // The group bookings as "Hotel/HolPack/Market/Operator Style FileName WithEB".
  QStringList GroupBookings() const
  {
    const QString all = Db().Scalar(
        uR"(
      select string_agg(Hotel || '/' || HolPack || '/' || Market || '/' || Operator || ' ' ||
                        StyleNo || ' ' || replace(coalesce(FileName, '-'), '%1/', '') || ' ' ||
                        coalesce(WithEB::text, '-'), '|' order by Hotel, Market, Operator, StyleNo)
      from CatXMLExp where CatPackID = 0)"_s.arg(FOut.Path()));
    return all.split(u'|', Qt::SkipEmptyParts);
  }

  RunSettings Style2(bool earlyBooking = false) const { return Snapshot(2, earlyBooking); }

  // The error entries of the event log whose message holds text.
  int ErrorsWith(const QString& text) const
  {
    int n = 0;
    for (const auto& entry : FLog.Entries())
      n += entry.Type == EventType::etError && entry.Message.contains(text);
    return n;
  }
};

// What each outcome of CreateXML leaves, in both runs (the group: ABC1/PK01/RU/OP1, with a
// style-2 and a style-7 booking asking for a re-export in the normal run).
TEST_F(TGroupXMLWorkerTest, OutcomesOfBothRuns)
{
  const QByteArray big = Document(5000);
  const QByteArray small = Document(399);
  struct Case
  {
    const char* name;
    std::vector<std::tuple<QByteArray, int, int>> attempts;
    // The style-2 booking's FileName afterwards in the normal and the early-booking run
    // ("file": the written file; "-" none), and whether the early-booking run handled it.
    const char* normal;
    const char* early;
    bool handled;
    int calls;
  };
  const std::vector<Case> cases = {
      {"written", {{big, 0, 1}}, "file", "file", true, 1},
      {"no price, with text", {{big, 0, 0}}, "deleted", "deleted", true, 1},
      {"no price, nothing", {{QByteArray(), 0, 0}}, "deleted", "deleted", true, 1},
      {"small three times",
       {{small, 0, 1}, {small, 0, 1}, {small, 0, 1}},
       "deleted",
       "deleted",
       true,
       3},
      {"nothing three times", {}, "deleted", "old", false, 3},
      {"nothing, then written", {{QByteArray(), 0, 1}, {big, 0, 1}}, "file", "file", true, 2},
      // A failing attempt records no call.
      {"raising", {{"RAISE"_ba, 0, 1}}, "old", "old", false, 0},
  };
  for (const bool early : {false, true}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (early ? " (early booking)" : "");
      Clean();
      Db().Exec(u"truncate WorkerCalls"_s);
      // A re-export request of style 2 and the group's style-7 booking; the early-booking run
      // exports the group whatever its bookings say.
      Db().Exec(
          u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
          "ExpDate, FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, 'old'), "
          "(0, 'ABC1', 'PK01', 'RU', 'OP1', 7, '2019-03-01', 'seven')"_s);
      QueueAttempts(c.attempts);
      const auto errors = [&] { return ErrorsWith(u"invalid input"_s); };
      const int logged = errors();
      ScriptedStyle2 worker(Style2(early));
      worker.Execute();
      const QString expected = QString::fromLatin1(early ? c.early : c.normal);
      const QString style2 = Db().Scalar(u"select FileName from CatXMLExp where StyleNo = 2"_s)
                                 .remove(FOut.Path() + u'/');
      if (expected == u"file"_s) {
        ASSERT_EQ(Files().size(), 1) << name;
        EXPECT_EQ(style2, Files()[0]) << name;
      } else {
        EXPECT_TRUE(Files().isEmpty()) << name << Files().join(u' ').toStdString();
        EXPECT_EQ(style2, expected) << name;
      }
      // The style-7 booking of the group is never touched.
      EXPECT_EQ(Db().Scalar(u"select FileName from CatXMLExp where StyleNo = 7"_s), u"seven"_s)
          << name;
      EXPECT_EQ(worker.RowsFound(), 1) << name;
      if (early) {
        EXPECT_EQ(worker.RowsCreated(), c.handled ? 1 : 0) << name;
      }
      EXPECT_EQ(Db().Scalar(u"select count(*) from WorkerCalls"_s), QString::number(c.calls))
          << name;
      // The normal run names a group's error; the early-booking run stays silent.
      EXPECT_EQ(errors() - logged, !early && std::string(c.name) == "raising" ? 1 : 0)
          << name << FLog.Text();
    }
  }
}

// Names, bookings and URLs of the written files: the four parts by MakeSafeFileNamePart, "_S2_",
// "EB_" with early-booking prices, the time; a market part without the characters a file name
// cannot hold, the booking with the raw market.
TEST_F(TGroupXMLWorkerTest, NamesAndBookings)
{
  struct Case
  {
    const char* name;
    bool early;
    int zip;
    int hasEB;
    QStringList files;
    QStringList bookings;
    QString url;
  };
  const std::vector<Case> cases = {
      {"normal run",
       false,
       0,
       0,
       {u"ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s},
       {u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_20190304_101500.XML 0"_s},
       u"http://h/x/ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s},
      {"early booking, zipped",
       true,
       1,
       1,
       {u"ABC1_PK01_RU_OP1_S2_EB_20190304_101500.Zip"_s},
       {u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_EB_20190304_101500.Zip 1"_s},
       u"http://h/x/ABC1_PK01_RU_OP1_S2_EB_20190304_101500.Zip"_s},
  };
  for (const Case& c : cases) {
    Clean();
    QueueAttempts({{Document(5000), c.hasEB, 1}});
    RunSettings settings = Style2(c.early);
    settings.Fields.XMLZip = qint16(c.zip);
    ScriptedStyle2 worker(settings);
    worker.Execute();
    EXPECT_EQ(Files(), c.files) << c.name;
    EXPECT_EQ(GroupBookings(), c.bookings) << c.name;
    EXPECT_EQ(Db().Scalar(u"select URL from CatXMLExp"_s), c.url) << c.name;
    EXPECT_EQ(Db().Scalar(u"select ExpDate from CatXMLExp"_s), u"2019-03-04 10:15:00"_s) << c.name;
    if (c.zip == 1) {
      int error = 0;
      zip_t* archive =
          zip_open(QFile::encodeName(FOut.File(c.files[0])).constData(), ZIP_RDONLY, &error);
      ASSERT_NE(archive, nullptr);
      ASSERT_EQ(zip_get_num_entries(archive, 0), 1);
      EXPECT_STREQ(zip_get_name(archive, 0, 0), "ABC1_PK01_RU_OP1_S2_EB_20190304_101500.XML");
      zip_close(archive);
    }
  }

  // Unsafe codes: a hotel code with "/" becomes its record id, a market "R/U" a blank; a second
  // operator and a second market get rows of their own; a re-export books the same row again.
  Clean();
  Db().Exec(u"update CatalogPack set Market = 'R/U', TargetMarket = 'R/U' where RecID = 2001"_s);
  AddGroup(2002, u"A/B"_s, u"UA"_s, u"OP1"_s);
  AddGroup(2003, u"A/B"_s, u"UA"_s, u"OP2"_s);
  QueueAttempts({{Document(5000), 0, 1}, {Document(5000), 0, 1}, {Document(5000), 0, 1}});
  ScriptedStyle2 worker(Style2());
  worker.Execute();
  EXPECT_EQ(Files(), (QStringList{u"ABC1_PK01_R U_OP1_S2_20190304_101500.XML"_s,
                                  u"Err_77_PK01_UA_OP1_S2_20190304_101500.XML"_s,
                                  u"Err_77_PK01_UA_OP2_S2_20190304_101500.XML"_s}));
  EXPECT_EQ(GroupBookings(),
            (QStringList{u"A/B/PK01/UA/OP1 2 Err_77_PK01_UA_OP1_S2_20190304_101500.XML 0"_s,
                         u"A/B/PK01/UA/OP2 2 Err_77_PK01_UA_OP2_S2_20190304_101500.XML 0"_s,
                         u"ABC1/PK01/R/U/OP1 2 ABC1_PK01_R U_OP1_S2_20190304_101500.XML 0"_s}));
  // A re-export request of one group: its row is booked again, with the new file.
  Db().Exec(u"update CatXMLExp set ExpDate = null where Operator = 'OP2'"_s);
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(11, 0)));
  QueueAttempts({{Document(5000), 1, 1}});
  ScriptedStyle2 again(Style2());
  again.Execute();
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"3"_s);
  EXPECT_EQ(
      Db().Scalar(u"select FileName || ' ' || WithEB || ' ' || coalesce(LastExpDate::text, '-') "
                  "from CatXMLExp "
                  "where Operator = 'OP2'"_s)
          .remove(FOut.Path() + u'/'),
      u"Err_77_PK01_UA_OP2_S2_EB_20190304_110000.XML 1 -"_s);
}

// The run's flags become the group list's macros and the price list's filter.
TEST_F(TGroupXMLWorkerTest, FiltersFollowTheRunsFlags)
{
  RunSettings s = Style2();
  s.Fields.XMLB2B = 1;
  s.Fields.XMLMarket = u"RU,,UA,"_s;
  const auto macros = SearchMacros(s, SearchVariant::Group);
  const std::vector<std::pair<QString, QString>> expected = {
      {u"B2B"_s, u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s},
      {u"B2C"_s, QString()},
      {u"Market"_s, u"P.TargetMarket in ('RU','UA')  and "_s},
      {u"MerlinMacro"_s,
       u" and CP.WebPub='Y' and pg_temp.HbNow() >= CP.WebPubDate  and CP.Market in ('RU','UA') "_s}};
  EXPECT_EQ(macros, expected);
  s.EarlyBooking = true;
  s.Fields.XMLB2B = 0;
  s.Fields.XMLB2C = 1;
  s.Fields.XMLMarket.clear();
  EXPECT_EQ(SearchMacros(s, SearchVariant::Group),
            (std::vector<std::pair<QString, QString>>{
                {u"B2B"_s, QString()},
                {u"B2C"_s, u"P.B2CPub=1 and pg_temp.HbNow() >= P.B2CPubDate and "_s},
                {u"Market"_s, QString()},
                {u"MerlinMacro"_s, u" and CP.B2CPub=1 and pg_temp.HbNow() >= CP.B2CPubDate "_s}}));
  // A market code holding the group list's column name stays a literal.
  s.Fields.XMLMarket = u"P.TargetMarket"_s;
  EXPECT_EQ(TGroupXMLWorker::PriceListFilter(s),
            u" and CP.B2CPub=1 and pg_temp.HbNow() >= CP.B2CPubDate  and CP.Market in "
            "('P.TargetMarket') "_s);

  // Through a run: a package of the group not published for B2B is left out of the price list;
  // a group not published at all is not listed.
  AddGroup(2002, u"ABC1"_s, u"RU"_s, u"OP1"_s);
  AddGroup(2003, u"ABC1"_s, u"DE"_s, u"OP1"_s);
  Db().Exec(u"update CatalogPack set WebPub = 'N' where RecID in (2002, 2003)"_s);
  RunSettings run = Style2();
  run.Fields.XMLB2B = 1;
  QueueAttempts({{Document(5000), 0, 1}});
  ScriptedStyle2 worker(run);
  worker.Execute();
  EXPECT_EQ(Db().Scalar(u"select string_agg(Hotel || '/' || HolPack || '/' || Market || '/' || "
                        "Operator || ' ' || LatestEB || ' ' || Packs, ',') from WorkerCalls"_s),
            u"ABC1/PK01/RU/OP1 0 1"_s);
}

// A group without a market is not exported: one warning, no file, booking or mark.
TEST_F(TGroupXMLWorkerTest, GroupWithoutMarketLeavesOnlyTheWarning)
{
  AddGroup(2002, u"A/B"_s, QString(), u"OP1"_s, u"PK02"_s);
  AddGroup(2003, u"A/B"_s, u""_s, u"OP1"_s, u"PK02"_s);
  QueueAttempts({{Document(5000), 0, 1}, {Document(5000), 0, 1}, {Document(5000), 0, 1}});
  ScriptedStyle2 worker(Style2());
  worker.Execute();
  EXPECT_EQ(Files(), QStringList{u"ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s});
  EXPECT_EQ(GroupBookings(),
            QStringList{u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_20190304_101500.XML 0"_s});
  EXPECT_EQ(FLog.Count(u"MerlinX group A/B/PK02/OP1 has no market; not exported"_s), 2)
      << FLog.Text();
  EXPECT_EQ(Db().Scalar(u"select count(*) from WorkerCalls"_s), u"1"_s);
}

// The early-booking run's notice: 10 groups, 7 written, 2 without price (marked), 1 raising;
// one mail only with an address, none from the normal run.
TEST_F(TGroupXMLWorkerTest, EarlyBookingShortfallSendsOneNotice)
{
  SmtpSink sink;
  struct Case
  {
    const char* name;
    bool early;
    QString errMail;
    int mails;
  };
  const Case cases[] = {{"early booking with an address", true, u"ops@t.test"_s, 1},
                        {"early booking without an address", true, QString(), 0},
                        {"normal run with an address", false, u"ops@t.test"_s, 0}};
  size_t seen = 0;
  for (const Case& c : cases) {
    SetUp();
    // Groups in list order: M02 .. M10 but X04, then RU, then X04 (raising).
    for (int i = 2; i <= 10; ++i)
      AddGroup(2000 + i, u"ABC1"_s, (i == 4 ? u"X%1"_s : u"M%1"_s).arg(i, 2, 10, QChar(u'0')),
               u"OP1"_s);
    const QByteArray big = Document(5000);
    QueueAttempts({{big, 0, 1},
                   {big, 0, 0},
                   {big, 0, 0},
                   {big, 0, 1},
                   {big, 0, 1},
                   {big, 0, 1},
                   {big, 0, 1},
                   {big, 0, 1},
                   {big, 0, 1}});
    RunSettings settings = Style2(c.early);
    settings.Fields.XMLErrMail = c.errMail;
    settings.Mail.SMTPServer = u"127.0.0.1"_s;
    settings.Mail.SMTPPort = sink.Port();
    ScriptedStyle2 worker(settings);
    worker.Execute();
    EXPECT_EQ(Files().size(), 7) << c.name;
    EXPECT_EQ(worker.RowsFound(), 10) << c.name;
    const auto messages = sink.Records(u"message"_s, seen);
    ASSERT_EQ(int(messages.size()), c.mails) << c.name;
    seen += messages.size() + sink.Records(u"auth"_s, seen).size();
    if (c.mails == 1) {
      EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
                u"An Error Occured While XML Files are Created. (MerlinX)"_s);
      EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
          u"Style = MerlinX ----- Total Price List Number of XML to be Created : 10 ----- Total "
          "Price List number of XML that is Created : 9 "_s))
          << messages[0][u"body"_s].toString().toStdString();
    }
  }
}

// The backend killed before each step: the run still ends with one file and one booking per
// priced group and the mark of the group without price.
TEST_F(TGroupXMLWorkerTest, LostSessionAtEachStep)
{
  struct Case
  {
    QString component;
    bool bookFirst;  // the booking landed, only its reply was lost
  };
  const std::vector<Case> cases = {{u"MerlinNewQry"_s, false},         {u"MerlinQry"_s, false},
                                   {u"MakeSafeFileNamePart"_s, false}, {u"UpdCatXMLExp"_s, false},
                                   {u"UpdCatXMLExp"_s, true},          {u"MarkQry"_s, false}};
  for (const Case& c : cases) {
    const std::string name = c.component.toStdString() + (c.bookFirst ? " (booked first)" : "");
    SetUp();
    // Groups in list order: A/B/PK01/UA/OP1 and ABC1/PK01/RU/OP1 written, the re-export
    // request ABC1/PK02/RU/OP1 without price.
    AddGroup(2002, u"A/B"_s, u"UA"_s, u"OP1"_s);
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
        "FileName) values (0, 'ABC1', 'PK02', 'RU', 'OP1', 2, null, 'old')"_s);
    QueueAttempts({{Document(5000), 0, 1}, {Document(5000), 0, 1}, {QByteArray(), 0, 0}});
    ScriptedStyle2 worker(Style2());
    bool killed = false;
    worker.Observer = [&](const db::StatementEvent& e) {
      if (killed || !e.Before || e.Index != 0 || !e.Component.startsWith(c.component))
        return;
      killed = true;
      if (c.bookFirst)
        Db().Exec(
            u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
            "ExpDate, FileName, WithEB) values (0, 'A/B', 'PK01', 'UA', 'OP1', 2, "
            "'2019-03-04 10:15', '%1', 0)"_s.arg(worker.XMLFileName));
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker.Execute();
    EXPECT_TRUE(killed) << name;
    EXPECT_EQ(Files(), (QStringList{u"ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s,
                                    u"Err_77_PK01_UA_OP1_S2_20190304_101500.XML"_s}))
        << name << FLog.Text();
    EXPECT_EQ(GroupBookings(),
              (QStringList{u"A/B/PK01/UA/OP1 2 Err_77_PK01_UA_OP1_S2_20190304_101500.XML 0"_s,
                           u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_20190304_101500.XML 0"_s,
                           u"ABC1/PK02/RU/OP1 2 deleted -"_s}))
        << name << FLog.Text();
  }
}

// Failures: a folder that cannot be written fails the group (no file, no temporary, no mark);
// a refused connection logs one line naming the class.
TEST_F(TGroupXMLWorkerTest, FailuresLeaveNothingHalfDone)
{
  Db().Exec(
      u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
      "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, 'old')"_s);
  QueueAttempts({{Document(5000), 0, 1}});
  RunSettings missing = Style2();
  missing.Fields.XMLFilePath = FOut.File(u"gone"_s);
  ScriptedStyle2 noFolder(missing);
  noFolder.Execute();
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(GroupBookings(), QStringList{u"ABC1/PK01/RU/OP1 2 old -"_s});
  EXPECT_EQ(FLog.Count(u"No such file or directory"_s), 2) << FLog.Text();  // the row, the run

  for (const bool early : {false, true}) {
    RunSettings refused = Style2(early);
    refused.MainConnection.DataBaseName = u"no_such_database_v"_s;
    const int before = int(FLog.Entries().size());
    TGroupXMLWorker* worker = nullptr;
    TPriceListXMLStyle2 normal(refused);
    TPriceListXMLStyleEB2 earlyRun(refused);
    worker = early ? static_cast<TGroupXMLWorker*>(&earlyRun) : &normal;
    worker->Execute();
    const auto entries = FLog.Entries();
    ASSERT_EQ(int(entries.size()) - before, 2) << FLog.Text();
    EXPECT_EQ(entries[size_t(before)].Message,
              early ? u"Connection error for TPriceListXMLStyleEB2."_s
                    : u"Connection error for TPriceListXMLStyle2."_s);
  }
}

// Style 2's own classes with the real templates: the group's file holds its price, is booked,
// and the next normal run finds nothing new; a re-export request without prices is withdrawn
// while the group's style-7 booking keeps its file.
TEST_F(TGroupXMLWorkerTest, RealTemplatesExportAndWithdraw)
{
  TPriceListXMLStyle2 first(Style2());
  first.Execute();
  ASSERT_EQ(Files(), QStringList{u"ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s}) << FLog.Text();
  const QByteArray document = FOut.Read(Files()[0]);
  EXPECT_TRUE(document.startsWith("<PriceLists><References>")) << document.toStdString();
  EXPECT_TRUE(document.contains(
      R"(<Price UKey="2001-1-1-501" PriceRecID="501" Accomodation="2 Adl" Adult="2")"))
      << document.toStdString();
  EXPECT_TRUE(document.contains(R"(SalePrice="1000.00" OldSalePrice="1000.00" PasEBPer="0.00"/>)"))
      << document.toStdString();
  EXPECT_EQ(GroupBookings(),
            QStringList{u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_20190304_101500.XML 0"_s});

  // Requested again without prices: marked, no file; the style-7 row stays.
  Db().Exec(
      uR"(
    update CatXMLExp set ExpDate = null;
    insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, FileName,
                           WithEB)
      values (0, 'ABC1', 'PK01', 'RU', 'OP1', 7, '2019-03-01', 'seven', 0);
    update CatPriceA set Status = 0)"_s);
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(11, 0)));
  TPriceListXMLStyle2 second(Style2());
  second.Execute();
  EXPECT_EQ(Files().size(), 1);
  EXPECT_EQ(GroupBookings(),
            (QStringList{u"ABC1/PK01/RU/OP1 2 deleted 0"_s, u"ABC1/PK01/RU/OP1 7 seven 0"_s}));
}

// A folder the run cannot write into fails each group on its own: no file, no temporary, no
// booking and no mark (a failed write is not a group without price), the error logged, and the
// next group is still tried; the early-booking run counts both as short.
TEST_F(TGroupXMLWorkerTest, ReadOnlyFolderFailsEachGroupCleanly)
{
  const QString folder = FOut.File(u"ro"_s);
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  // Root writes into a read-only folder all the same; the file layer refuses as the kernel would
  // refuse anyone else.
  FaultyFiles refusing;
  refusing.Fail = FaultyFiles::create;
  for (const bool early : {false, true}) {
    const std::string name = early ? "early booking" : "normal run";
    SetUp();
    AddGroup(2002, u"A/B"_s, u"UA"_s, u"OP1"_s);
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
        "FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 2, null, 'old')"_s);
    QueueAttempts({{Document(5000), 0, 1}, {Document(5000), 0, 1}});
    RunSettings settings = Style2(early);
    settings.Fields.XMLFilePath = folder;
    ScriptedStyle2 worker(settings);
    if (::geteuid() == 0)
      worker.Files = &refusing;
    const auto refusals = [&] { return ErrorsWith(u"Permission denied"_s); };
    const int before = refusals();
    worker.Execute();
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << name;
    EXPECT_EQ(GroupBookings(), QStringList{u"ABC1/PK01/RU/OP1 2 old -"_s}) << name;
    // Both groups were tried, each once: a write failure is not retried as an empty result.
    EXPECT_EQ(Db().Scalar(u"select string_agg(Hotel, ',' order by Seq) from WorkerCalls"_s),
              u"A/B,ABC1"_s)
        << name;
    EXPECT_EQ(worker.RowsFound(), 2) << name;
    EXPECT_EQ(worker.RowsCreated(), 0) << name;
    // The normal run names each group's failure; the early-booking run drops them silently.
    EXPECT_EQ(refusals() - before, early ? 0 : 2) << name << FLog.Text();
  }
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Styles 1 and 2 at once over one back office, each with the real templates on its own
// connection: each writes its own file and books its own row, and neither row hides the other
// style's export from the next run.
TEST_F(TGroupXMLWorkerTest, StylesOneAndTwoAtOnce)
{
  RunSettings one = Snapshot(1);
  RunSettings two = Style2();
  const auto both = [&] {
    TPriceListXMLStyle1 style1(one);
    TPriceListXMLStyle2 style2(two);
    std::thread first([&] { style1.Execute(); });
    std::thread second([&] { style2.Execute(); });
    first.join();
    second.join();
  };
  both();
  EXPECT_EQ(Files(), (QStringList{u"2001_S1_ABC1_20190304_101500.XML"_s,
                                  u"ABC1_PK01_RU_OP1_S2_20190304_101500.XML"_s}))
      << FLog.Text();
  EXPECT_EQ(Bookings(1), QStringList{u"2001_S1_ABC1_20190304_101500.XML|"
                                     "http://h/x/2001_S1_ABC1_20190304_101500.XML|0"_s});
  EXPECT_EQ(GroupBookings(),
            QStringList{u"ABC1/PK01/RU/OP1 2 ABC1_PK01_RU_OP1_S2_20190304_101500.XML 0"_s});
  EXPECT_EQ(Db().Scalar(u"select string_agg(CatPackID || ' ' || StyleNo, ',' order by StyleNo) "
                        "from CatXMLExp"_s),
            u"2001 1,0 2"_s);
  for (const QString& file : Files())
    EXPECT_TRUE(FOut.Read(file).startsWith(file.contains(u"_S2_"_s) ? "<PriceLists>" : "<"))
        << file.toStdString();
  // The next runs of both find nothing new.
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(11, 0)));
  both();
  EXPECT_EQ(Files().size(), 2) << Files().join(u' ').toStdString();
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"2"_s);
}

// Style 2 over a generated back office in which some holiday packages are priced by several
// catalogue packages of one or more markets and operators (backoffice/generate: 16 packages, one
// room, three check-ins).
class TGroupXMLWorkerGeneratedTest : public WorkerFixture<TGroupXMLWorkerGeneratedTest>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    WorkerFixture::PrepareDatabase(db);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(HB_SOURCE_DIR "/backoffice/generate"),
              {u"--seed"_s, u"3"_s, u"--packages"_s, u"16"_s, u"--rooms"_s, u"1"_s, u"--dates"_s,
               u"3"_s, u"--occupancies"_s, u"2"_s, u"--base-date"_s, u"2019-03-04"_s, db.Name()});
    run.waitForFinished(120000);
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
      throw std::runtime_error("backoffice/generate failed: " + run.readAll().toStdString());
  }
};

// Every listed group gets its file and its booking; a group's file holds the price lists of
// every package of its hotel and holiday package (HP0010: 1010 and the newer 1026 of RU and OP1,
// whose lines replace 1010's, and 1042 of DE and OP2), whatever the group's market and operator.
TEST_F(TGroupXMLWorkerGeneratedTest, EveryGroupOfSharedHolidayPackagesIsExported)
{
  TPriceListXMLStyle2 worker(Snapshot(2));
  worker.Execute();
  const QStringList files = Files();
  ASSERT_GT(worker.RowsFound(), 0) << FLog.Text();
  EXPECT_EQ(files.size(), worker.RowsFound()) << FLog.Text();
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp where StyleNo = 2 and CatPackID = 0 "
                        "and FileName like '%.XML'"_s),
            QString::number(files.size()));
  for (const QString& booked :
       Db().Scalar(u"select string_agg(FileName, ' ') from CatXMLExp where StyleNo = 2"_s)
           .split(u' '))
    EXPECT_TRUE(QFileInfo::exists(booked)) << booked.toStdString();
  // Hotels and holiday packages with groups of two markets and of two operators.
  for (const char* column : {"Market", "Operator"})
    EXPECT_NE(Db().Scalar(u"select count(*) from (select Hotel, HolPack from CatXMLExp "
                          "where StyleNo = 2 group by Hotel, HolPack "
                          "having count(distinct %1) > 1) x"_s.arg(QLatin1String(column))),
              u"0"_s)
        << column;

  int shared = 0;
  for (const QString& file : files) {
    if (!file.contains(u"_HP0010_"_s))
      continue;
    ++shared;
    const QByteArray document = FOut.Read(file);
    EXPECT_TRUE(document.contains(R"(<PriceList Market="RU" Operator="OP1">)"))
        << file.toStdString();
    EXPECT_TRUE(document.contains(R"(<PriceList Market="DE" Operator="OP2">)"))
        << file.toStdString();
    EXPECT_TRUE(document.contains(R"(UKey="1026-)")) << file.toStdString();
    EXPECT_TRUE(document.contains(R"(UKey="1042-)")) << file.toStdString();
    EXPECT_FALSE(document.contains(R"(UKey="1010-)")) << file.toStdString();
  }
  // Three hotels, each with the group of RU and OP1 and the group of DE and OP2.
  EXPECT_EQ(shared, 6) << files.join(u' ').toStdString();
}
