// TourIndexQry: the TourIndex price list of one package and hotel, compared byte for byte with
// the documents under tests/data/tourindex (each case's arithmetic is in its .sql file).
//
// PostgreSQL writes characters outside ASCII in attribute values as character references
// ("&#x422;"), and every value of these documents is an attribute; the expected documents are
// written that way.

#include "db/EDatabaseError.h"
#include "tests/data/TemplatesTest.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;
using templates_test::Parses;
using templates_test::SameDocument;

namespace {

// What a worker passes when it has no window: today minus 10 days, twice.
const QDateTime kNoWindow(QDate(2030, 1, 5), QTime(0, 0));

// The parameters of one run, by default a call for the basic package and hotel without a window.
// An empty optional is sent as NULL. Tests also build it by position, as in Call{99999}, so the
// order of the fields must be kept.
struct Call
{
  int CatPackId = 12345;
  std::optional<QString> Hotel = u"ABC1"_s;
  std::optional<QDateTime> MinCheckIn = kNoWindow;
  std::optional<QDateTime> MaxCheckIn = kNoWindow;
  int WithEB = 0;
  int LatestEB = 0;
};

// HasEB starts at -1, a value that is neither of the two the tests expect, so a result that was
// never filled cannot pass.
struct Result
{
  bool HasDocument = false;
  QByteArray Document;
  int HasEB = -1;
};

}  // namespace

class PriceListTest : public TemplateTest<PriceListTest>
{
protected:
  void SetUp() override
  {
    TemplateTest::SetUp();
    FQuery = std::make_unique<db::Statement>(FConnection, SqlTemplate(u"TourIndexQry"_s),
                                             u"TourIndexQry"_s);
    // The template hands its answer back through the same parameter, so it must be declared for
    // both directions before the first run.
    FQuery->ParamByName(u"hasEB").SetInOut(true);
  }

  // Runs the template as a worker does: hasEB set before (here 1, so that the reset shows).
  Result Run(const Call& call)
  {
    // Every parameter is set again on each run, because the statement lives through the whole test
    // and would otherwise keep values from the run before.
    db::Statement& q = *FQuery;
    q.ParamByName(u"CatPackId").SetInteger(call.CatPackId);
    if (call.Hotel)
      q.ParamByName(u"Hotel").SetString(*call.Hotel);
    else
      q.ParamByName(u"Hotel").SetNull(db::FieldType::ftString);
    // Both limits are treated alike, and each can be NULL on its own; the tests use all those
    // combinations.
    for (const auto& [name, value] : {std::pair{u"MinCheckIn"_s, call.MinCheckIn},
                                      std::pair{u"MaxCheckIn"_s, call.MaxCheckIn}}) {
      if (value)
        q.ParamByName(name).SetDateTime(*value);
      else
        q.ParamByName(name).SetNull(db::FieldType::ftDateTime);
    }
    q.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(call.WithEB));
    q.ParamByName(u"LatestEB").SetSmallInt(static_cast<qint16>(call.LatestEB));
    q.ParamByName(u"hasEB").SetSmallInt(1);
    Result result;
    result.HasDocument = q.ExecuteXml(result.Document);
    // Read only after the execution, which is what replaces the 1 sent in.
    result.HasEB = q.ParamByName(u"hasEB").GetValue().AsInteger();
    return result;
  }

  // The check-in dates of the document's Date elements.
  static QStringList CheckIns(const QByteArray& document)
  {
    // An empty document yields no nodes and so an empty list, which lets the window test call this
    // even when there was no document.
    pugi::xml_document doc;
    doc.load_buffer(document.constData(), static_cast<size_t>(document.size()));
    QStringList dates;
    for (const pugi::xpath_node& node : doc.select_nodes("//Date"))
      dates << QString::fromUtf8(node.node().attribute("CheckIn").value());
    return dates;
  }

  // The tables of the session's temporary schema.
  QStringList SessionTables()
  {
    // The filter on ordinary tables leaves out indexes, so the index on the flights table does not
    // show up beside it.
    db::Query q(FConnection,
                uR"(
      select relname from pg_class where relnamespace = pg_my_temp_schema() and relkind = 'r'
      order by relname)"_s);
    QStringList names;
    for (q.Open(); !q.Eof(); q.Next())
      names << q.FieldByName(u"relname").AsString();
    return names;
  }

  // The tables of the session's temporary schema that hold rows, but for the look-up cache,
  // which is the run's.
  QStringList FilledTables()
  {
    QStringList filled;
    for (const QString& table : SessionTables()) {
      if (table == u"lookups"_s)
        continue;
      db::Query q(FConnection, u"select exists (select 1 from pg_temp.%1) as filled"_s.arg(table));
      q.Open();
      if (q.FieldByName(u"filled").AsBoolean())
        filled << table;
    }
    return filled;
  }

  // Created in SetUp, once the base fixture is ready, and kept across runs. The last test depends
  // on this, as it runs the same statement before and after its session is lost.
  std::unique_ptr<db::Statement> FQuery;
};

TEST_F(PriceListTest, DocumentsFollowTheRules)
{
  struct Case
  {
    const char* document;
    std::initializer_list<const char*> fixtures;
    const char* change;
    int withEB;
    int latestEB;
    int hasEB;
  };
  const Case cases[] = {
      {"basic", {}, "", 0, 0, 0},
      {"references", {"flights.sql", "references.sql"}, "", 0, 0, 0},
      {"occupancy", {"occupancy.sql"}, "", 0, 0, 0},
      {"children-order0", {"children.sql"}, "", 0, 0, 0},
      {"children-order1", {"children.sql"}, "update Hotel set ChdCalcSale = 1", 0, 0, 0},
      {"children-none", {"children.sql"}, "update Hotel set ChdCalcSale = 2", 0, 0, 0},
      {"runs", {"runs.sql"}, "", 0, 0, 0},
      {"visibility", {"visibility.sql"}, "", 0, 0, 0},
      {"earlybooking", {"earlybooking.sql"}, "", 1, 0, 1},
      // Without the switch, with another value of it, or without early booking on the
      // package, nothing is discounted.
      {"earlybooking-off", {"earlybooking.sql"}, "", 0, 0, 0},
      {"earlybooking-off", {"earlybooking.sql"}, "", 2, 0, 0},
      {"earlybooking-off",
       {"earlybooking.sql"},
       "update CatalogPack set PasEBValid = 'N'",
       1,
       0,
       0},
      {"ebsplit", {"ebsplit.sql"}, "", 1, 0, 1},
      {"ebchoice", {"ebchoice.sql"}, "", 1, 0, 1},
      {"ebchoice-latest", {"ebchoice.sql"}, "", 1, 1, 1},
      {"zeronights", {"zeronights.sql"}, "", 1, 0, 1},
      {"offers", {"offers.sql"}, "", 0, 0, 0},
      {"offerseb", {"offerseb.sql"}, "", 1, 0, 0},
      {"kickback", {"kickback.sql"}, "", 1, 0, 1},
      // An exact half cent of discount rounds up; NULL codes rank below empty ones; a child
      // group without a lower age keeps its label.
      {"ebhalfcent", {"ebhalfcent.sql"}, "", 1, 0, 1},
      {"nullcodes", {"nullcodes.sql"}, "", 1, 0, 1},
      {"nolowerage", {"nolowerage.sql"}, "", 0, 0, 0},
      // Lines without occupancies: References only.
      {"nooccupancy", {}, "delete from HotelAccomPax", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " " + c.change);
    Reload({u"base.sql"_s});
    for (const char* fixture : c.fixtures)
      Load(QString::fromLatin1(fixture));
    if (*c.change)
      Exec(QString::fromUtf8(c.change));
    BuildFlights(12345);
    Call call;
    call.WithEB = c.withEB;
    call.LatestEB = c.latestEB;
    const Result result = Run(call);
    ASSERT_TRUE(result.HasDocument);
    EXPECT_TRUE(SameDocument(QString::fromLatin1(c.document), result.Document));
    EXPECT_EQ(result.HasEB, c.hasEB);
  }
}

TEST_F(PriceListTest, ForbiddenCharactersNeverReachTheDocument)
{
  Reload({u"base.sql"_s});
  // Every character that XML 1.0 forbids, in a name that becomes an attribute.
  Exec(
      uR"(update Hotel set Name = 'Sun' || chr(1) || chr(8) || chr(11) || chr(12) || chr(14)
                                     || chr(31) || chr(65534) || chr(65535) || ' & ' || chr(9)
                                     || 'Sea')"_s);
  BuildFlights(12345);
  const Result result = Run({});
  std::string error;
  // Being well formed is not enough, so the next check looks at the text itself: the eight
  // forbidden characters are gone, the ampersand is escaped and the allowed tab survives as a
  // character reference.
  EXPECT_TRUE(Parses(result.Document, &error)) << error;
  EXPECT_TRUE(result.Document.contains("LatinName=\"Sun &amp; &#9;Sea\""))
      << result.Document.toStdString();
}

TEST_F(PriceListTest, TheWindowLimitsTheCheckIns)
{
  Reload({u"base.sql"_s});
  Exec(
      uR"(insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values
             (12345, 1, 2, '2030-01-10', 7, 100), (12345, 1, 3, '2030-05-31', 7, 100),
             (12345, 1, 4, '2030-06-10', 7, 100), (12345, 1, 5, '2030-06-11', 7, 100),
             (12345, 1, 6, '2030-01-15', 7, 100))"_s);
  BuildFlights(12345);
  struct Case
  {
    std::optional<QDateTime> min, max;
    QStringList checkIns;  // empty: no document
  };
  const QDateTime jun1(QDate(2030, 6, 1), QTime()), jun10(QDate(2030, 6, 10), QTime());
  const QDateTime jan1(QDate(2030, 1, 1), QTime()), today(QDate(2030, 1, 15), QTime());
  const QStringList all{u"2030-01-15T00:00:00"_s, u"2030-05-31T00:00:00"_s,
                        u"2030-06-01T00:00:00"_s, u"2030-06-10T00:00:00"_s,
                        u"2030-06-11T00:00:00"_s};
  const Case cases[] = {
      {kNoWindow, kNoWindow, all},
      {std::nullopt, std::nullopt, all},
      {jun1, std::nullopt, all},
      {jun1, jun10, {u"2030-06-01T00:00:00"_s, u"2030-06-10T00:00:00"_s}},
      // Never a check-in before today, whatever the window.
      {jan1, jun1, {u"2030-01-15T00:00:00"_s, u"2030-05-31T00:00:00"_s, u"2030-06-01T00:00:00"_s}},
      // A window that ends today (before the clock's time of day) is that window.
      {kNoWindow, today, {u"2030-01-15T00:00:00"_s}},
      {std::nullopt, jun10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.min ? c.min->toString(Qt::ISODate) : u"null"_s).toStdString() + " " +
                 (c.max ? c.max->toString(Qt::ISODate) : u"null"_s).toStdString());
    Call call;
    call.MinCheckIn = c.min;
    call.MaxCheckIn = c.max;
    const Result result = Run(call);
    EXPECT_EQ(result.HasDocument, !c.checkIns.isEmpty());
    EXPECT_EQ(CheckIns(result.Document), c.checkIns);
    EXPECT_EQ(result.HasEB, 0);
  }
}

// A call that finds nothing to price has a side effect: it deletes the matching row of
// CatXMLExpDet. The four rows differ from each other in one key part, so the three that remain
// show that hotel, style and the end of the window all take part in the match.
TEST_F(PriceListTest, NothingToPriceGivesNoDocumentAndDropsThePeriodRow)
{
  Reload({u"base.sql"_s});
  // Period rows of style 5; only the one of the pair, style 5 and exactly the window goes.
  Exec(
      uR"(insert into CatXMLExpDet (CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) values
             (12345, 'NOPE', 5, '2030-06-01', '2030-06-10'),
             (12345, 'NOPE', 5, '2030-06-01', '2030-06-11'),
             (12345, 'NOPE', 6, '2030-06-01', '2030-06-10'),
             (12345, 'ABC1', 5, '2030-06-01', '2030-06-10'))"_s);
  BuildFlights(12345);
  Call call;
  call.Hotel = u"NOPE"_s;
  call.MinCheckIn = QDateTime(QDate(2030, 6, 1), QTime());
  call.MaxCheckIn = QDateTime(QDate(2030, 6, 10), QTime());
  Result result = Run(call);
  EXPECT_FALSE(result.HasDocument);
  EXPECT_TRUE(result.Document.isEmpty());
  // Run sent 1, so the 0 shows that the flag is reset even when no document is made.
  EXPECT_EQ(result.HasEB, 0);
  // Each entry joins hotel, style and the day of CheckIn2: NOPE511 is hotel NOPE, style 5, day 11.
  // The missing NOPE510 is the deleted row.
  EXPECT_EQ(Scalar(u"select string_agg(Hotel || StyleNo || to_char(CheckIn2, 'DD'), ',' "
                   "order by RecID) from CatXMLExpDet"_s),
            u"NOPE511,NOPE610,ABC1510"_s);

  // An unknown package and a NULL hotel are no errors either; both give no document and reset the
  // flag.
  for (const Call& other : {Call{99999}, Call{12345, std::nullopt}}) {
    result = Run(other);
    EXPECT_FALSE(result.HasDocument);
    EXPECT_EQ(result.HasEB, 0);
  }
}

TEST_F(PriceListTest, EveryCallLeavesTheWorkingTablesEmptyAndAFailureChangesNothing)
{
  Reload({u"base.sql"_s, u"offers.sql"_s});
  Exec(
      uR"(insert into CatXMLExpDet (CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) values
             (12345, 'NOPE', 5, '2030-06-01', '2030-06-10'))"_s);
  BuildFlights(12345);
  const Result first = Run({});
  ASSERT_TRUE(first.HasDocument);
  // The working tables live with the session (so that their statements keep their plans),
  // empty between calls (the package has no flights).
  const QStringList tables{u"candtbl"_s, u"ebtbl"_s,      u"flights"_s, u"hkbratetbl"_s,
                           u"lookups"_s, u"plspohotel"_s, u"xxx"_s,     u"yyy"_s};
  EXPECT_EQ(SessionTables(), tables);
  EXPECT_EQ(FilledTables(), QStringList{});

  // Without the flights of the package the call fails before it changes anything.
  db::Statement(FConnection, u"drop table pg_temp.Flights"_s).Execute();
  Call call;
  call.Hotel = u"NOPE"_s;
  call.MinCheckIn = QDateTime(QDate(2030, 6, 1), QTime());
  call.MaxCheckIn = QDateTime(QDate(2030, 6, 10), QTime());
  for (const Call& c : {Call{}, call}) {
    try {
      Run(c);
      ADD_FAILURE() << "no error";
    } catch (const db::EDatabaseError& e) {
      EXPECT_EQ(e.Message(), u"relation \"pg_temp.flights\" does not exist"_s);
    }
  }
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet"_s), u"1"_s);
  EXPECT_EQ(FilledTables(), QStringList{});

  // A failure half-way (a price too large for its column, after the tables were filled)
  // leaves them empty as well, and the next call sees nothing of it.
  BuildFlights(12345);
  Exec(u"update CatPriceP set SaleAdl = 9999999999999999.99 where RecNo = 3"_s);
  EXPECT_THROW(Run({}), db::EDatabaseError);
  EXPECT_EQ(FilledTables(), QStringList{});
  Exec(u"update CatPriceP set SaleAdl = 100"_s);
  const Result again = Run({});
  EXPECT_EQ(again.Document, first.Document);
  EXPECT_EQ(FilledTables(), QStringList{});
}

TEST_F(PriceListTest, ALostSessionIsRebuiltAndGivesTheSameDocument)
{
  Reload({u"base.sql"_s, u"flights.sql"_s, u"references.sql"_s});
  // The owner's hook rebuilds the clock and the package's flights in every new session.
  FConnection.SetAfterConnect([clock = Clock()](db::Connection& connection) {
    db::Statement(connection, u"set hbxmlexport.now = '%1'"_s.arg(clock)).Execute();
    db::Statement create(connection, SqlTemplate(u"TmpFlightQry"_s), u"TmpFlightQry"_s);
    create.Execute();
    db::Statement fill(connection, SqlTemplate(u"InsTmpFlight"_s), u"InsTmpFlight"_s);
    fill.ParamByName(u"CatPackID").SetInteger(12345);
    fill.Execute();
  });
  BuildFlights(12345);
  FQuery->SetRepeatOnConnectionLoss(true);  // repeating is asked for, never the default
  const Result first = Run({});
  ASSERT_TRUE(first.HasDocument);
  EXPECT_TRUE(SameDocument(u"references"_s, first.Document));

  const int pid = FConnection.BackendPid();
  Exec(u"select pg_terminate_backend(%1)"_s.arg(pid));
  const Result second = Run({});
  EXPECT_NE(FConnection.BackendPid(), pid);
  ASSERT_TRUE(second.HasDocument);
  EXPECT_EQ(second.Document, first.Document);
}

TEST_F(PriceListTest, NamesAreReadOncePerRunAndAfreshByTheNextRunsSearch)
{
  Reload({u"base.sql"_s, u"flights.sql"_s, u"references.sql"_s});
  BuildFlights(12345);
  const Result first = Run({});
  ASSERT_TRUE(first.HasDocument);
  ASSERT_TRUE(first.Document.contains("Name=\"&#x422;"));  // the Russian name of Turkey

  // A name changed in the back office during a run: the run keeps the name it read.
  Exec(u"update LocalName set Name = 'Turkey, renamed' where NameID = 102"_s);
  BuildFlights(12345);
  EXPECT_EQ(Run({}).Document, first.Document);

  // Each search starts a run.
  for (const QString& search : {u"SearchHotelQry"_s, u"SearchHotelEBQry"_s}) {
    SCOPED_TRACE(search.toStdString());
    const QString name = u"Turkey, seen by %1"_s.arg(search);
    Exec(u"update LocalName set Name = '%1' where NameID = 102"_s.arg(name));
    db::Query q(FConnection, SqlTemplate(search), search);
    q.ParamByName(u"DBName").SetString(Db().Name());
    q.ParamByName(u"StyleNo").SetSmallInt(1);
    for (const char* macro : {"B2B", "B2C", "OnlyHotel", "HbS", "Market"})
      q.SetMacro(QString::fromLatin1(macro), QString());
    q.Open();
    q.Close();
    BuildFlights(12345);
    EXPECT_TRUE(Run({}).Document.contains("Name=\"" + name.toUtf8() + "\""));
  }
}
