/*
 * Calls the back office's stored routines through SQL and checks their results, their call log and
 * the faults planted for them. SetUp empties the tables before each test, so every test inserts
 * all the rows it relies on and can use fixed keys. Calls and Failure turn the log and an error
 * into text that a test can compare. One test runs two calls at the same time, to show that
 * overlapping rebuilds leave no double rows.
 */
#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

// The back-office routines that the G7, allotment-cache and hotel-sale runs call: their call log,
// their planted faults and their contracts, over a copy of the loaded back office.
class RoutinesTest : public DatabaseTest<RoutinesTest>
{
protected:
  // Restarting the identities makes generated keys begin at the same number in each test,
  // whichever ran before.
  void SetUp() override
  {
    Db().Exec(
        u"truncate demo.CallLog, demo.CallFault, CacheAllotHotel, CacheHotelAllot, "
        "HotelSpo, SpoHotelDet, OHotelSalePriceLog, HotelSalePrice, HotelSeason, Hotel, "
        "CatalogPack, CatPriceA, CatPriceP restart identity"_s);
  }

  // Joins the log in the order of the calls. Each entry is the routine's name followed directly by
  // its arguments as a JSON array, as in usp_PrepareCacheHotelAllotments["H2"].
  static QString Calls()
  {
    return Db().Scalar(
        u"select string_agg(Routine || Args::text, ' | ' order by RecID) "
        "from demo.CallLog"_s);
  }

  // The message a statement fails with ("" when it succeeds).
  static QString Failure(const QString& sql)
  {
    try {
      Db().Exec(sql);
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
    return {};
  }
};

TEST_F(RoutinesTest, CallsAreLoggedAndPlantedFaultsRefuseOnlyTheirArgument)
{
  // A fault names a routine, an argument and an action. With 'H1' only that argument is refused,
  // so the call for H2 passes; with NULL any argument is, so H9 is refused too. The sleep action
  // only delays: the G7 call still succeeds and is logged.
  Db().Exec(
      u"insert into demo.CallFault values ('usp_PrepareCacheHotelAllotments', 'H1', 'raise'), "
      "('usp_GenerateHotelSalePrice', null, 'raise'), "
      "('usp_PriceListForG7', null, 'sleep:0.01')"_s);
  struct Case
  {
    QString Call;
    QString Refusal;  // empty: the call succeeds and is logged
  } cases[] = {
      {u"dbo.usp_PrepareCacheHotelAllotments('H2')"_s, {}},
      {u"dbo.usp_PrepareCacheHotelAllotments('H1')"_s,
       u"demo back office: usp_PrepareCacheHotelAllotments refused H1"_s},
      {u"dbo.usp_GenerateHotelSalePrice('H9', 'RU', null, null, null, null, null)"_s,
       u"demo back office: usp_GenerateHotelSalePrice refused H9"_s},
      {u"dbo.usp_PriceListForG7(null, null, null, null, timestamp '2019-03-04', "
       "timestamp '2020-03-03', null, 'HOLLAND')"_s,
       {}},
  };
  for (const Case& c : cases) {
    const QString failure = Failure(u"select "_s + c.Call);
    if (c.Refusal.isEmpty())
      EXPECT_EQ(failure, QString()) << c.Call.toStdString();
    else
      EXPECT_TRUE(failure.contains(c.Refusal))
          << c.Call.toStdString() << ": " << failure.toStdString();
  }
  // The refused calls rolled their rows back; untyped NULLs resolved; timestamps as ISO text.
  EXPECT_EQ(Calls(),
            u"usp_PrepareCacheHotelAllotments[\"H2\"] | usp_PriceListForG7[null, null, "
            "null, null, \"2019-03-04T00:00:00\", \"2020-03-03T00:00:00\", null, "
            "\"HOLLAND\"]"_s);
}

TEST_F(RoutinesTest, TheG7DocumentWrapsTheMarketsReadyLinesInTwoPlainTags)
{
  // Only package 1 can appear: package 2 is not ready and package 3 belongs to another market. Its
  // two lines check in exactly on the two dates of the call, which tests both ends of the range.
  Db().Exec(
      u"insert into Hotel (Code, Name) values ('H1', 'One & <1>'), ('H2', 'Two');"
      "insert into CatalogPack (RecID, Market, Ready) values (1, 'HOLLAND', 'Y'), "
      "(2, 'HOLLAND', 'N'), (3, 'DE', 'Y');"
      "insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Status) values "
      "(1, 1, 'H1', 'R1', 1), (2, 1, 'H2', 'R1', 1), (3, 1, 'H2', 'R1', 1);"
      "insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SaleAdl) values "
      "(1, 1, 1, '2019-03-04', 7, 10.50), (1, 1, 2, '2020-03-03', 7, 11), "
      "(2, 1, 1, '2019-05-01', 7, 12), (3, 1, 1, '2019-05-01', 7, 13)"_s);
  const QString call =
      u"select dbo.usp_PriceListForG7(null, null, null, null, timestamp "
      "'2019-03-04', timestamp '2020-03-03', null, '%1')"_s;
  // The line of 2019-03-04 is in and that of 2020-03-03 is not, so the first date belongs to the
  // range and the second does not. H2 has no line to show and gets no element. The markup
  // characters in the name of H1 come out escaped.
  EXPECT_EQ(Db().Scalar(call.arg(u"HOLLAND"_s)),
            u"<G7><Hotels><Hotel Code=\"H1\" Name=\"One &amp; &lt;1&gt;\"><Price Package=\"1\" "
            "Room=\"R1\" CheckIn=\"2019-03-04T00:00:00\" Night=\"7\" Adult=\"10.50\"/></Hotel>"
            "</Hotels></G7>"_s);
  // No line: NULL, not an empty wrapper.
  EXPECT_EQ(Db().Scalar(call.arg(u"AT"_s) + u" is null"_s), u"t"_s);
}

TEST_F(RoutinesTest, AllotmentRebuildsClearFlagsAndNeverDuplicateWhenCallsOverlap)
{
  // H1 is marked twice and H3 has a NULL mark. The planted sleep of half a second keeps each call
  // running long enough for the two to overlap.
  Db().Exec(
      u"insert into HotelSeason (RecID, Hotel, Market) values (1, 'H1', 'DE'), "
      "(2, 'H1', 'RU'), (3, 'H2', 'DE'), (4, 'H3', 'DE');"
      "insert into CacheAllotHotel values ('H1', 1), ('H1', 1), ('H2', 1), ('H3', null);"
      "insert into demo.CallFault values ('usp_PrepareCacheHotelAllotments', null, 'sleep:0.5')"_s);
  // The daily call for all hotels and a minute's call for one at the same time.
  std::thread daily([] { Db().Exec(u"select dbo.usp_PrepareCacheHotelAllotments('')"_s); });
  // The empty argument of the other call stands for all hotels, so both calls rebuild H1.
  Db().Exec(u"select dbo.usp_PrepareCacheHotelAllotments('H1')"_s);
  // The results may be read only after both calls have ended.
  daily.join();
  // One entry for each season. Had both calls inserted the rows of H1, H1:1 and H1:2 would appear
  // twice.
  EXPECT_EQ(Db().Scalar(u"select string_agg(Hotel || ':' || SeasonID, ' ' order by Hotel, "
                        "SeasonID) from CacheHotelAllot"_s),
            u"H1:1 H1:2 H2:3 H3:4"_s);
  EXPECT_EQ(Db().Scalar(u"select count(*) from CacheAllotHotel where Rebuild = 1"_s), u"0"_s);
  // One hotel's rebuild leaves the others' flags.
  Db().Exec(
      u"update CacheAllotHotel set Rebuild = 1;"
      "select dbo.usp_PrepareCacheHotelAllotments('H2')"_s);
  // Only H2 goes to 0. Both rows of H1 keep their 1, and so does H3, whose NULL the update had
  // replaced.
  EXPECT_EQ(Db().Scalar(u"select string_agg(Hotel || ':' || Rebuild, ' ' order by Hotel) "
                        "from CacheAllotHotel"_s),
            u"H1:1 H1:1 H2:0 H3:1"_s);
}

TEST_F(RoutinesTest, TheSaleSignatureRendersTheDistinctRowsOfAllThreeBranchesInOrder)
{
  // Seen from 2019-03-04, season 8 drops out for its NULL HotelSaleChk and season 9 because it
  // starts in April. Offer 3 belongs to another hotel, and detail 4 is not ready. Offer 7 ends at
  // midnight of the day itself and still counts.
  Db().Exec(
      u"insert into HotelSeason (RecID, Hotel, Market, BegDate, EndDate, HotelSaleChk) values "
      "(7, 'H1', 'DE', '2019-01-01', '2019-12-31', 1), (8, 'H1', 'RU', '2019-01-01', "
      "'2019-12-31', null), (9, 'H1', 'AT', '2019-04-01', '2019-12-31', 1);"
      "insert into HotelSpo (RecID, Hotel, SpoType, SaleFromDate, SaleToDate) values "
      "(7, 'H1', 3, '2019-03-01', '2019-03-04 00:00'), (2, 'H1', 3, '2019-03-01', "
      "'2019-03-31'), (3, 'H2', 3, '2019-03-01', '2019-03-31');"
      "insert into SpoHotelDet (RecID, Hotel, SaleBegDate, SaleEndDate, Ready) values "
      "(2, 'H1', '2019-02-01', '2019-03-10', 'Y'), (4, 'H1', '2019-02-01', '2019-03-10', 'N')"_s);
  // Sorted by ID, then by ST as a number, so -1 comes before 3. ST also tells the sources apart: 0
  // for the offer details, -1 for the seasons and the SpoType for the offers, so equal IDs stay
  // separate rows. Dates are written as yymmdd.
  const QString expected =
      u"<P ID=\"2\" ST=\"0\" SBD=\"190201\" SED=\"190310\"/><P ID=\"2\" ST=\"3\" SBD=\"190301\" "
      "SED=\"190331\"/><P ID=\"7\" ST=\"-1\" SBD=\"190101\" SED=\"191231\"/><P ID=\"7\" ST=\"3\" "
      "SBD=\"190301\" SED=\"190304\"/>"_s;
  EXPECT_EQ(Db().Scalar(u"select dbo.HotelSaleSignature('H1', '2019-03-04')"_s), expected);
  // A hotel without any row gives NULL, not an empty text.
  EXPECT_EQ(Db().Scalar(u"select dbo.HotelSaleSignature('H3', '2019-03-04') is null"_s), u"t"_s);

  // The regeneration logs the signature it was made from and rebuilds the hotel's prices.
  EXPECT_EQ(Db().Scalar(u"select ErrCode from dbo.usp_GenerateHotelSalePrice('H1', 'DE', "
                        "'2019-03-04', null, '2019-03-04', null, null)"_s),
            u"0"_s);
  // Joining with || gives NULL if any part is NULL, so this one comparison also shows that all
  // four columns are filled.
  EXPECT_EQ(Db().Scalar(u"select Hotel || Market || Status || LogXML from OHotelSalePriceLog"_s),
            u"H1DE1"_s + expected);
  EXPECT_EQ(
      Db().Scalar(u"select count(*) from HotelSalePrice where Hotel = 'H1' and Market = 'DE'"_s),
      u"4"_s);
}
