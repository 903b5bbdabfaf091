// TourIndexOnlyHotelQry: the only-hotel price list of one package and hotel (each case's
// arithmetic is in its .sql file under tests/data/onlyhotel). The test connection never builds
// pg_temp.Flights: the template does not need it.

#include "tests/data/TemplatesTestServiceList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using service_list_test::PricesByUKey;
using templates_test::SameDocument;

class OnlyHotelQryTest : public ServiceListTest<OnlyHotelQryTest>
{
public:
  static constexpr const char* kTemplate = "TourIndexOnlyHotelQry";
  static constexpr const char* kFixtures = "onlyhotel";
};

TEST_F(OnlyHotelQryTest, HiddenRoomsAndAnyNumberOfAdultsArePricedWithoutFlights)
{
  Reload({u"base.sql"_s});
  // The market's limits do not apply to this list.
  Exec(u"update ParamSystem set HbQM_XMLMaxAdl = 2, HbQM_XMLMaxChd = 0, HbQM_XMLMaxNight = 3"_s);
  const Result result = Run({});
  ASSERT_TRUE(result.HasDocument);
  EXPECT_TRUE(SameDocument(u"basic"_s, result.Document, u"onlyhotel"_s));
  EXPECT_EQ(result.HasEB, 0);
}

TEST_F(OnlyHotelQryTest, PricesFollowTheRules)
{
  struct Case
  {
    const char* name;
    std::initializer_list<const char*> fixtures;
    const char* change;
    int withEB;
    int hasEB;
    const char* prices;  // Price of each occupancy of line 1, in the order of their ids
  };
  const Case cases[] = {
      {"base", {}, "", 0, 0, "1000.00 1500.00 1150.00"},
      // A fifth child takes a position beyond the fourth: no extra for its group,
      // 1000.00 + 5 x 100.00.
      {"five children",
       {},
       "insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1) values "
       "(4, 'ABC1', 'DBL', '2A', 1, 5)",
       0,
       0,
       "1000.00 1500.00 1150.00 1500.00"},
      // A fraction of a percentage on a whole-unit base; the paying services only.
      {"early booking", {"earlybooking.sql"}, "", 1, 1, "975.03 1470.00 1121.28"},
      {"early booking off", {"earlybooking.sql"}, "", 0, 0, "1000.00 1500.00 1150.00"},
      // Without a rule line no base counts.
      {"no rule line",
       {"earlybooking.sql"},
       "delete from PasEBPer",
       1,
       0,
       "1000.00 1500.00 1150.00"},
      // The offer's amount, and it excludes early booking on the row it touches.
      {"offers", {"earlybooking.sql", "offers.sql"}, "", 1, 1, "385.00 1470.00 1121.28"},
      {"offers without early booking",
       {"earlybooking.sql", "offers.sql"},
       "",
       0,
       0,
       "385.00 1500.00 1150.00"},
      // Today's rate (2), not the clock's (4).
      {"kick-back", {"kickback.sql"}, "", 0, 0, "980.00 1440.00 1130.00"},
      // No rate: no kick-back.
      {"kick-back without a rate",
       {"kickback.sql"},
       "update HotelFeed set Cur = 'GBP'",
       0,
       0,
       "1000.00 1500.00 1150.00"},
      // The kick-back comes off the price and off the base: 1 adult 980.00 - (333 - 20) x 7.5 %
      // = 956.525; 12 adults 1440.00 - 340 x 7.5 % = 1414.50; the child 1130.00 - 363 x 7.5 %
      // = 1102.775.
      {"kick-back and early booking",
       {"kickback.sql", "earlybooking.sql"},
       "",
       1,
       1,
       "956.53 1414.50 1102.78"},
      // A rule that excludes early booking is dropped where a percentage applies.
      {"kick-back excluding early booking",
       {"kickback.sql", "earlybooking.sql"},
       "update HotelFeed set EBOpt = 1",
       1,
       1,
       "975.03 1470.00 1121.28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload({u"base.sql"_s});
    for (const char* fixture : c.fixtures)
      Load(QString::fromLatin1(fixture));
    if (*c.change)
      Exec(QString::fromUtf8(c.change));
    Call call;
    call.WithEB = c.withEB;
    const Result result = Run(call);
    ASSERT_TRUE(result.HasDocument);
    EXPECT_EQ(result.HasEB, c.hasEB);
    EXPECT_EQ(PricesByUKey(result.Document, {"Price"}).values().join(u' '),
              QString::fromLatin1(c.prices));
  }
}

TEST_F(OnlyHotelQryTest, NothingToPriceGivesNoDocumentAndTheTablesStayEmpty)
{
  Reload({u"base.sql"_s, u"earlybooking.sql"_s});
  Exec(
      u"insert into CatXMLExpDet (CatPackID, Hotel, StyleNo, CheckIn1, CheckIn2) "
      "values (12345, 'ABC1', 5, '2030-02-01', '2030-02-10')"_s);
  Call withEB;
  withEB.WithEB = 1;
  const Result first = Run(withEB);
  ASSERT_TRUE(first.HasDocument);
  const QStringList empty{u"onlyhotelebamounttbl=0"_s, u"onlyhotelebtbl=0"_s, u"onlyhotelx1=0"_s,
                          u"onlyhotelxxx=0"_s, u"onlyhotelyyy=0"_s};
  EXPECT_EQ(TableCounts(), empty);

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
    EXPECT_EQ(TableCounts(), empty);
  }
  // The next call sees nothing of the ones before.
  EXPECT_EQ(Run(withEB).Document, first.Document);
  EXPECT_EQ(TableCounts(), empty);
  EXPECT_EQ(Scalar(u"select count(*) from CatXMLExpDet"_s), u"1"_s);
}

TEST_F(OnlyHotelQryTest, UnsafeNamesAndCaptionsAreEscapedOrRemoved)
{
  Reload({u"base.sql"_s});
  Exec(
      uR"(update ParamPrice set PLAdlCap = 'A<"&' || chr(1) where Market = 'DE';
           update Hotel set Name = '<Sun> & "Sea"' || chr(1))"_s);
  const Result result = Run({});
  std::string error;
  EXPECT_TRUE(templates_test::Parses(result.Document, &error)) << error;
  EXPECT_TRUE(result.Document.contains("Place=\"1 A&lt;&quot;&amp;\""))
      << result.Document.toStdString();
  EXPECT_TRUE(result.Document.contains("LatinName=\"&lt;Sun&gt; &amp; &quot;Sea&quot;\""))
      << result.Document.toStdString();
}
