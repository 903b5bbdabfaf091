// Style3Qry: the style-3 price list of one package and hotel, priced from the back office's
// PriceListExtV and the package's services (each case's arithmetic is in its .sql file under
// tests/data/style3).

#include "db/EDatabaseError.h"
#include "tests/data/TemplatesTestServiceList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using service_list_test::PricesByUKey;
using templates_test::SameDocument;

class Style3QryTest : public ServiceListTest<Style3QryTest>
{
public:
  static constexpr const char* kTemplate = "Style3Qry";
  static constexpr const char* kFixtures = "style3";

protected:
  // A second price header of room DBL, 2A, HB with header Status p_Status and the price lines
  // p_Lines ("(CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice), ...").
  void AddSecondHeader(int status, const QString& lines)
  {
    Exec(
        uR"(insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur,
                                    Status) values (12345, 2, 'ABC1', 'DBL', '2A', 'HB', 2, 'EUR', %1);
             insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice)
               values %2)"_s.arg(status)
            .arg(lines));
  }
};

TEST_F(Style3QryTest, EveryFutureCheckInIsPricedWhateverTheWindow)
{
  Reload({u"base.sql"_s});
  // Neither a check-in before today nor an inactive header is priced.
  AddSecondHeader(
      0, u"(12345, 1, 3, '2030-01-10', 7, 1000.00), (12345, 2, 4, '2030-03-15', 7, 900.00)"_s);
  BuildFlights(12345);
  const std::optional<QDateTime> none;
  const QDateTime feb1(QDate(2030, 2, 1), QTime()), feb28(QDate(2030, 2, 28), QTime());
  for (const auto& [min, max] :
       {std::pair{none, none}, std::pair{std::optional(feb1), std::optional(feb28)}}) {
    Call call;
    call.MinCheckIn = min;
    call.MaxCheckIn = max;
    const Result result = Run(call);
    ASSERT_TRUE(result.HasDocument);
    EXPECT_TRUE(SameDocument(u"basic"_s, result.Document, u"style3"_s));
    EXPECT_EQ(result.HasEB, 0);
  }
}

TEST_F(Style3QryTest, PricesFollowTheRules)
{
  struct Case
  {
    const char* name;
    const char* fixture;
    const char* change;
    int withEB;
    int hasEB;
    // SalePrice, OldSalePrice and PasEBPer of the rows 12345-1-<line>-<occupancy>.
    std::initializer_list<std::pair<const char*, const char*>> prices;
  };
  const Case cases[] = {
      // The room-specific rule's 10 % on the paying services of line 1; line 2 has none: the
      // percentage shows, the price stays.
      {"early booking",
       "earlybooking.sql",
       "",
       1,
       1,
       {{"1-1", "910.00 1000.00 10.00"},
        {"1-2", "1135.00 1250.00 10.00"},
        {"1-3", "1018.00 1120.00 10.00"},
        {"2-1", "1000.00 1000.00 10.00"},
        {"2-2", "1250.00 1250.00 10.00"},
        {"2-3", "1120.00 1120.00 10.00"}}},
      {"early booking off",
       "earlybooking.sql",
       "",
       0,
       0,
       {{"1-1", "1000.00 1000.00 0.00"},
        {"1-2", "1250.00 1250.00 0.00"},
        {"1-3", "1120.00 1120.00 0.00"},
        {"2-1", "1000.00 1000.00 0.00"},
        {"2-2", "1250.00 1250.00 0.00"},
        {"2-3", "1120.00 1120.00 0.00"}}},
      {"early booking not allowed on the package",
       "earlybooking.sql",
       "update CatalogPack set PasEBValid = 'N'",
       1,
       0,
       {{"1-1", "1000.00 1000.00 0.00"}, {"2-1", "1000.00 1000.00 0.00"}}},
      // With no rule line nothing is set.
      {"no rule line",
       "earlybooking.sql",
       "delete from PasEBPer",
       1,
       0,
       {{"1-1", "1000.00 1000.00 0.00"}, {"2-1", "1000.00 1000.00 0.00"}}},
      // Line 2 takes its outward flight XQ300 and with it the -10 % offer.
      {"offers",
       "offers.sql",
       "",
       0,
       0,
       {{"1-1", "1000.00 1000.00 0.00"},
        {"1-2", "1250.00 1250.00 0.00"},
        {"1-3", "1120.00 1120.00 0.00"},
        {"2-1", "864.00 864.00 0.00"},
        {"2-2", "1089.00 1089.00 0.00"},
        {"2-3", "972.00 972.00 0.00"}}},
      // A flight on the line is kept: XQ100 has no offer.
      {"offers, flight on the line",
       "offers.sql",
       "update CatPriceP set DepFlight = 'XQ100'",
       0,
       0,
       {{"2-1", "1000.00 1000.00 0.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s, QString::fromLatin1(c.fixture)});
    if (*c.change)
      Exec(QString::fromUtf8(c.change));
    BuildFlights(12345);
    Call call;
    call.WithEB = c.withEB;
    const Result result = Run(call);
    ASSERT_TRUE(result.HasDocument);
    EXPECT_EQ(result.HasEB, c.hasEB);
    const QMap<QString, QString> prices =
        PricesByUKey(result.Document, {"SalePrice", "OldSalePrice", "PasEBPer"});
    for (const auto& [key, expected] : c.prices)
      EXPECT_EQ(prices.value(u"12345-1-"_s + QString::fromLatin1(key)),
                QString::fromLatin1(expected))
          << key;
  }
}

TEST_F(Style3QryTest, EachPriceHeaderAndLineStartsItsElement)
{
  Reload({u"base.sql"_s});
  // A second header of the same room, accommodation and board with a line on the same day.
  AddSecondHeader(1, u"(12345, 2, 3, '2030-03-15', 7, 900.00)"_s);
  BuildFlights(12345);
  const Result result = Run({});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(result.Document.constData(), result.Document.size()));
  int prices = 0;
  for (const pugi::xpath_node& node : doc.select_nodes("//Price")) {
    // UKey: package-header-line-occupancy.
    const QStringList key = QString::fromUtf8(node.node().attribute("UKey").value()).split(u'-');
    ASSERT_EQ(key.size(), 4);
    const pugi::xml_node date = node.node().parent();
    EXPECT_EQ(QString::fromUtf8(date.attribute("PRecNo").value()), key[2]);
    EXPECT_EQ(QString::fromUtf8(date.parent().attribute("PriceAID").value()), key[1]);
    EXPECT_EQ(QString::fromUtf8(node.node().attribute("PriceRecID").value()), key[3]);
    ++prices;
  }
  EXPECT_EQ(prices, 9);
}

TEST_F(Style3QryTest, NothingToPriceGivesNoDocument)
{
  Reload({u"base.sql"_s});
  BuildFlights(12345);
  Call unknownPackage;
  unknownPackage.CatPackId = 99;
  Call unknownHotel;
  unknownHotel.Hotel = u"NOPE"_s;
  Call nullHotel;
  nullHotel.Hotel = std::nullopt;
  for (const Call& call : {unknownPackage, unknownHotel, nullHotel}) {
    const Result result = Run(call);
    EXPECT_FALSE(result.HasDocument);
    EXPECT_EQ(result.HasEB, 0);
  }
  Exec(u"update CatPriceP set CheckIn = '2030-01-14'"_s);
  EXPECT_FALSE(Run({}).HasDocument);
}

TEST_F(Style3QryTest, WorkingTablesAreEmptyAfterEveryCall)
{
  Reload({u"base.sql"_s, u"earlybooking.sql"_s});
  Exec(
      u"insert into CatXMLExpDet (CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) "
      "values (12345, 'ABC1', 5, '2030-02-01', '2030-02-10')"_s);
  BuildFlights(12345);
  Call call;
  call.WithEB = 1;
  const Result first = Run(call);
  ASSERT_TRUE(first.HasDocument);
  const QStringList empty{u"flights=0"_s, u"style3ebamounttbl=0"_s, u"style3ebtbl=0"_s,
                          u"style3xxx=0"_s, u"style3yyy=0"_s};
  EXPECT_EQ(TableCounts(), empty);

  // Without the package's flights the call fails; nothing is left behind.
  db::Statement(FConnection, u"drop table pg_temp.Flights"_s).Execute();
  try {
    Run(call);
    ADD_FAILURE() << "no error";
  } catch (const db::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), u"relation \"pg_temp.flights\" does not exist"_s);
  }
  QStringList withoutFlights = empty;
  withoutFlights.removeFirst();
  EXPECT_EQ(TableCounts(), withoutFlights);

  // A failure half-way (a price too large for its column) leaves nothing either, and the next
  // call sees nothing of it.
  BuildFlights(12345);
  Exec(u"update CatPriceP set SalePrice = 9999999999999999.99 where RecNo = 2"_s);
  EXPECT_THROW(Run(call), db::EDatabaseError);
  EXPECT_EQ(TableCounts(), empty);
  Exec(u"update CatPriceP set SalePrice = 1000.00"_s);
  EXPECT_EQ(Run(call).Document, first.Document);
  EXPECT_EQ(TableCounts(), empty);
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet"_s), u"1"_s);
}

TEST_F(Style3QryTest, UnsafeNamesAndCaptionsAreEscapedOrRemoved)
{
  Reload({u"base.sql"_s});
  // The view's label takes the market's caption.
  Exec(
      uR"(update ParamPrice set PLAdlCap = 'A<"&' || chr(1) where Market = 'DE';
           update Hotel set Name = '<Sun> & "Sea"' || chr(1))"_s);
  BuildFlights(12345);
  const Result result = Run({});
  std::string error;
  EXPECT_TRUE(templates_test::Parses(result.Document, &error)) << error;
  EXPECT_TRUE(result.Document.contains("Accomodation=\"2 A&lt;&quot;&amp;\""))
      << result.Document.toStdString();
  EXPECT_TRUE(result.Document.contains("LatinName=\"&lt;Sun&gt; &amp; &quot;Sea&quot;\""))
      << result.Document.toStdString();
}
