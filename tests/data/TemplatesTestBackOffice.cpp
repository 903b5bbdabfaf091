// The back-office functions that the templates call (demo back office, schema dbo) and the
// shared session functions of the templates.

#include "tests/data/TemplatesTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Evaluates SQL functions on a live connection and compares what they return with fixed
// expectations. The first test writes a small set of rows and then runs every expression through
// Scalar, so all its cases share those rows and none may change them. The other two tests each
// keep one query open to a pg_temp function and reopen it after changing a parameter or a session
// setting, since a result set only shows the state at the time of Open.
class BackOfficeFunctionsTest : public TemplateTest<BackOfficeFunctionsTest>
{
};

// The rows are chosen to sit on both sides of each limit. GetCountry finds the country ten steps
// up from 110 but gives NULL for 111, and the pair 200 and 201 also ends in NULL instead of
// looping. An unknown location, a missing country and a missing name all give NULL too.
TEST_F(BackOfficeFunctionsTest, EachFunctionFollowsItsTable)
{
  // Locations: country 1 <- region 10 <- city 11; a chain from country 100 down to 111 (111 is
  // eleven steps below the country, 110 ten); 200 and 201 point at each other; 300 has no
  // country above it.
  Exec(
      uR"(
    insert into Location (RecID, Code, Name, ParentID, LocType) values
      (1, 'TR', 'Turkey', null, 1), (10, 'AYT', 'Antalya', 1, 2), (11, 'SID', 'Side', 10, 3),
      (200, 'A', 'A', 201, 2), (201, 'B', 'B', 200, 2), (300, 'X', 'X', null, 2),
      (100, 'C', 'Country', null, 1);
    insert into Location (RecID, Code, ParentID, LocType)
      select 100 + n, 'L' || n, 100 + n - 1, 3 from generate_series(1, 11) n;
    insert into LocalName (NameID, Lang, Name) values
      (7, 'RU', 'Москва'), (7, 'TR', 'Moskova'), (7, 'DE', 'Moskau');
    insert into CurRate (Market, Cur, RateDate, Rate) values
      ('', 'EUR', '2030-01-01', 1), ('', 'USD', '2030-01-01', 0.8), ('', 'USD', '2030-02-01', 0.9),
      ('RU', 'USD', '2030-01-10', 0.75), ('', 'ZZZ', '2030-01-01', 0);
    -- Line 3: hotel prices beside the sale prices (no hotel price for the first extra bed);
    -- line 4: sale prices only.
    insert into CatPriceP (CatPackID, PriceAID, RecNo, SaleAdl, SaleExtBed1, SaleExtBed2,
                           SaleChdG1, SaleChdG2, HotSaleAdl, HotSaleExtBed1, HotSaleExtBed2) values
      (500, 1, 3, 100, 0, 60, 30, 20, 80, null, 50),
      (500, 1, 4, 100, 40, 0, 30, 20, null, null, null);
  )"_s);

  // Rates show how a row is chosen: on 2030-01-15 USD to EUR uses 0.8 from January, on 2030-02-15
  // the newer 0.9, and market RU has its own 0.75. The opposite direction divides, 1 / 0.8 = 1.25,
  // and a rate of 0 gives NULL. The kickback per person and night is 12.5 x (2 + 1) x 7 = 262.50;
  // without the nights it is 12.5 x 3 = 37.50.
  struct Case
  {
    // Put unchanged into the select, so it must be one complete SQL scalar expression.
    const char* expression;
    const char* expected;  // "<null>" for NULL
  };
  // ufn_GetEBAmountPL's arguments: package, header, line, occupancy, base beds, eight ages,
  // child rule, ChdCalcSale, adults, four child counts, 0, client id, children's extras.
  const Case cases[] = {
      {"dbo.DateOnly('2030-06-01 17:45:12')", "2030-06-01 00:00:00"},
      {"dbo.IfZero(0, 5)", "5"},
      {"dbo.IfZero(3, 5)", "3"},
      {"dbo.IfZero(0.00, 7.50)", "7.50"},
      {"dbo.IfZero(null, 5)", "<null>"},
      {"dbo.GetCountry(11)", "1"},
      {"dbo.GetCountry(1)", "1"},
      {"dbo.GetCountry(110)", "100"},
      {"dbo.GetCountry(111)", "<null>"},
      {"dbo.GetCountry(200)", "<null>"},
      {"dbo.GetCountry(300)", "<null>"},
      {"dbo.GetCountry(999)", "<null>"},
      {"dbo.FindLocalName(7, 'RU')", "Москва"},
      {"dbo.FindLocalName(7, 'TR')", "Moskova"},
      {"dbo.FindLocalName(7, 'AT')", "Moskau"},  // market AT speaks DE
      {"dbo.FindLocalName(7, 'XX')", "<null>"},
      {"dbo.FindLocalName(8, 'RU')", "<null>"},
      {"dbo.ufn_GetLocationName(11)", "Side"},
      {"dbo.ufn_GetLocationName(12)", "<null>"},
      // 2 x 80 + one child of group 1 at 30 + extras 5
      {"dbo.ufn_GetEBAmountPL(500, 1, 3, 1, 2, 2, 11.99, 12, 15.99, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, "
       "0, 0, '', 5)",
       "195.00"},
      // 2 x 80, first extra adult at the adult price (no hotel price, sale price 0), second 50
      {"dbo.ufn_GetEBAmountPL(500, 1, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, "
       "'', 0)",
       "290.00"},
      // one adult in two base beds
      {"dbo.ufn_GetEBAmountPL(500, 1, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "
       "'', 0)",
       "80.00"},
      // sale prices: 2 x 100 + 40 + two children of group 2 at 20
      {"dbo.ufn_GetEBAmountPL(500, 1, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0, 0, "
       "'', 0)",
       "280.00"},
      {"dbo.ufn_GetEBAmountPL(500, 1, 9, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, "
       "'', 0)",
       "0"},
      {"round(dbo.ufn_Exchange('2030-01-15', 'EUR', 'EUR', 1, 1, ''), 6)", "1.000000"},
      {"round(dbo.ufn_Exchange('2030-01-15', 'USD', 'EUR', 1, 1, 'DE'), 6)", "0.800000"},
      {"round(dbo.ufn_Exchange('2030-02-15', 'USD', 'EUR', 1, 1, 'DE'), 6)", "0.900000"},
      {"round(dbo.ufn_Exchange('2030-01-15', 'USD', 'EUR', 1, 1, 'RU'), 6)", "0.750000"},
      {"round(dbo.ufn_Exchange('2030-01-15', 'EUR', 'USD', 1, 1, ''), 6)", "1.250000"},
      {"dbo.ufn_Exchange('2029-12-31', 'USD', 'EUR', 1, 1, '')", "<null>"},
      {"dbo.ufn_Exchange('2030-01-15', 'EUR', 'ZZZ', 1, 1, '')", "<null>"},
      {"dbo.ufn_Exchange('2030-01-15', 'GBP', 'EUR', 1, 1, '')", "<null>"},
      // 10 % of (2 x 80 + 40 + extras 10 + hotel offer 20)
      {"dbo.Calc_HotKickBack_PS(80, 40, 30, 0, 0, null, 10, 'EUR', 7, 2, 1, 0, 1, 1, 10, 'EUR', "
       "'', 20)",
       "23.00"},
      // 12.50 per person (2 base beds, 1 extra bed) and night
      {"dbo.Calc_HotKickBack_PS(80, 40, 30, 1, 1, 12.5, 10, 'EUR', 7, 2, 1, 0, 1, 1, 0, 'EUR', "
       "'', 0)",
       "262.50"},
      {"dbo.Calc_HotKickBack_PS(80, 40, 30, 1, 0, 12.5, 10, 'EUR', 7, 2, 1, 0, 1, 1, 0, 'EUR', "
       "'', 0)",
       "37.50"},
      {"dbo.Calc_HotKickBack_PS(80, 40, 30, 1, 1, null, 10, 'EUR', 7, 2, 1, 0, 1, 1, 0, 'EUR', "
       "'', 0)",
       "<null>"},
      {"dbo.Calc_HotKickBack_PS(80, 40, 30, 2, 1, 12.5, 10, 'EUR', 7, 2, 1, 0, 1, 1, 0, 'EUR', "
       "'', 0)",
       "0"},
  };
  for (const Case& c : cases) {
    // The cast to text makes the number of decimals part of the check: 7.50 passes where 7.5 would
    // not. The coalesce turns NULL into a visible word, which keeps it apart from an empty text.
    const QString sql =
        u"select coalesce((%1)::text, '<null>')"_s.arg(QString::fromUtf8(c.expression));
    EXPECT_EQ(Scalar(sql), QString::fromUtf8(c.expected)) << c.expression;
  }
}

// Decimals give way as the whole part grows: 12.50, 100.0, 1000. Halves round away from zero, so
// -2.005 becomes -2.01. Rounding comes before the width check: 99999.4 still fits as 99999, while
// 99999.5 would become 100000, six characters, and is shown as five stars.
TEST_F(BackOfficeFunctionsTest, PercentagesAreWrittenInFiveCharacters)
{
  struct Case
  {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"12.5", "12.50"},  {"100", "100.0"},    {"100.25", "100.3"},  {"1000", "1000"},
      {"-5", "-5.00"},    {"123456", "*****"}, {"0", "0.00"},        {"99999.4", "99999"},
      {"9.995", "10.00"}, {"-2.005", "-2.01"}, {"99999.5", "*****"},
  };
  // The pg_temp prefix is required, because PostgreSQL never searches the temporary schema for an
  // unqualified function name.
  db::Query q(FConnection, u"-- session: Common\nselect pg_temp.StrPct(:Value) as t"_s);
  for (const Case& c : cases) {
    // The value is handed over as decimal text, so a half such as 9.995 is not first bent by a
    // binary floating-point literal.
    q.ParamByName(u"Value").SetDecimal(QString::fromLatin1(c.value));
    q.Open();
    EXPECT_EQ(q.FieldByName(u"t").AsString(), QString::fromLatin1(c.expected)) << c.value;
  }
  // NULL stays NULL and must not turn into 0.00 or stars.
  q.ParamByName(u"Value").SetNull(db::FieldType::ftDecimal);
  q.Open();
  EXPECT_TRUE(q.FieldByName(u"t").IsNull());
}

TEST_F(BackOfficeFunctionsTest, TheClockIsTheSettingWhenSetElseTheServersTime)
{
  // localtimestamp is fixed for the duration of a transaction, so both columns of one select can
  // be compared for exact equality without any tolerance.
  db::Query q(FConnection,
              u"-- session: Common\nselect pg_temp.HbNow() as now, localtimestamp as server"_s);
  q.Open();
  // Nothing in this test sets the clock; the expected time relies on the setting already being in
  // place when the test starts.
  EXPECT_EQ(q.FieldByName(u"now").AsDateTime(), QDateTime(QDate(2030, 1, 15), QTime(10, 0, 0)));
  // Removing the setting and storing an empty text must both count as not set. HbNow therefore
  // cannot simply cast whatever text it finds to a timestamp.
  for (const QString& reset : {u"reset hbxmlexport.now"_s, u"set hbxmlexport.now = ''"_s}) {
    db::Statement(FConnection, reset).Execute();
    // Reopening is needed for the query to read the changed setting.
    q.Open();
    EXPECT_EQ(q.FieldByName(u"now").AsDateTime(), q.FieldByName(u"server").AsDateTime())
        << reset.toStdString();
  }
}

// A suite that declares its own clock gets it on every connection of its fixture, again after a
// reconnect.
class OwnClockTest : public TemplateTest<OwnClockTest>
{
public:
  static constexpr const char* kClock = "2031-02-03 04:05:06";
};

TEST_F(OwnClockTest, TheFixtureSetsTheSuitesClock)
{
  db::Query q(FConnection, u"-- session: Common\nselect pg_temp.HbNow() as now"_s);
  q.SetRepeatOnConnectionLoss(true);  // reads only
  q.Open();
  EXPECT_EQ(q.FieldByName(u"now").AsDateTime(), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
  const int pid = FConnection.BackendPid();
  Exec(u"select pg_terminate_backend(%1)"_s.arg(pid));
  q.Open();
  EXPECT_NE(FConnection.BackendPid(), pid);
  EXPECT_EQ(q.FieldByName(u"now").AsDateTime(), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
}

// The price view PriceListExtV and dbo.PLSpoVals in mode 0 over one package (600, market XV
// with its own captions) of hotel H1 (child extras in group order 1 to 4): line 10 (DBL/STD/AI,
// 2 base beds, check-in 2030-06-01, 7 nights) at 500.00 for its base beds, 100.00 and 80.00 for
// the extra beds, 60.00 per child of group 1 (2.00-6.99), 40.00 per child of group 2
// (7.00-11.99), child rule 3.
TEST_F(BackOfficeFunctionsTest, ThePriceViewAndTheOfferValuesOfAPriceRow)
{
  Exec(
      uR"(
    insert into ParamPrice (Market, PLAdlCap, PLChdCap) values ('XV', 'Erw', 'Kind');
    insert into Hotel (RecID, Code, Name, Location, Category, ChdCalcSale) values
      (600, 'H1', 'Hotel 1', 21, '4*', 0);
    insert into CatalogPack (RecID, HolPack, Market, Operator) values (600, 'HPV', 'XV', 'OP1');
    insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status)
      values (600, 1, 'H1', 'DBL', 'STD', 'AI', 2, 'EUR', 1);
    insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice, SaleAdl,
                           SaleExtBed1, SaleExtBed2, SaleChdG1, SaleChdG2, ChdG1Age1, ChdG1Age2,
                           ChdG2Age1, ChdG2Age2, HotelChdRecNo) values
      (600, 1, 10, '2030-06-01', 7, 500, 250, 100, 80, 60, 40, 2, 6.99, 7, 11.99, 3);
    insert into HotelAccomPax (RecID, Hotel, Room, Accom, Adult, ChdAgeG1, ChdAgeG2) values
      (601, 'H1', 'DBL', 'STD', 2, 0, 0), (602, 'H1', 'DBL', 'STD', 4, 0, 0),
      (603, 'H1', 'DBL', 'STD', 2, 1, 2), (604, 'H1', 'DBL', 'STD', 12, 1, 0);
    -- Rules of number 3: any occupancy; 2 adults, 1 + 2 children; 12 adults; one child of
    -- group 1.
    insert into CatHotelChd (CatPackID, RecNo, Adult, ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4,
                             ChdG1PriceN1, ChdG2PriceN1, ChdG2PriceN2, ChdG2PriceN3) values
      (600, 3, 0, 0, 0, 0, 0, 5, 5, 5, 5), (600, 3, 2, 1, 2, 0, 0, 10, 0, 20, 30),
      (600, 3, 12, 0, 0, 0, 0, 7, 0, 0, 0), (600, 3, 0, 1, 0, 0, 0, 9, 0, 0, 0);
    -- Offers: 1 of this package (-5 %, per bed -10, -4, group 1 -3); 2 of every package of HPV,
    -- registered later, only on flight FL9, excluding early booking; a hotel offer of offer 1
    -- for 3 adults and a child of group 1.
    insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                             ResEndDate, ValDays, RegDate, PasEBValid) values
      (601, 600, 'HPV', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111',
       '2029-10-01', 1),
      (602, 0, 'HPV', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111',
       '2029-11-01', 0);
    insert into CatPriceSPOVal (RecID, SpoID, Room, Accom, CheckIn1, CheckIn2, SpoPer, AdlVal,
                                ExtB1Val, ChdGrp1Val) values
      (611, 601, '', '', '2030-01-01', '2030-12-31', -5, -10, -4, -3),
      (621, 602, 'DBL', '', '2030-01-01', '2030-12-31', 0, -20, 0, 0);
    insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (602, 621, 1, 'FL9');
    insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult,
                             ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4, CreateDate, Adl, EBed1,
                             ChdG1) values
      (600, 601, 'H1', 'DBL', 'STD', 'AI', '2030-06-01', 7, 3, 1, 0, 0, 0, '2030-01-01', -2, -1,
       -6);
  )"_s);

  struct ViewCase
  {
    int occupancy;
    const char* expected;  // HotChdPrice, CalcSalePrice, AccomFullName
  };
  const ViewCase viewCases[] = {
      {601, "0.00 500.00 2 Erw"},
      // Both extra beds.
      {602, "0.00 680.00 4 Erw"},
      // The most specific rule: group 1 at position 1 (10), group 2 at 2 and 3 (20 + 30);
      // 500 + 60 + 2 x 40 + 60.
      {603, "60.00 700.00 2 Erw+1 Kind(2.00-6.99)+2 Kind(7.00-11.99)"},
      // Twelve adults: the rule for 12 adults ranks above the one for the child (7, not 9);
      // 500 + 100 + 80 + 60 + 7.
      {604, "7.00 747.00 12 Erw+1 Kind(2.00-6.99)"},
  };
  for (const ViewCase& c : viewCases) {
    EXPECT_EQ(Scalar(u"select concat_ws(' ', HotChdPrice, CalcSalePrice, AccomFullName) "
                     "from PriceListExtV where PriceListNo = 600 and HAPRecID = %1 "
                     "and HotStatus = 1 and PRecNo = 10 and PriceAID = 1"_s.arg(c.occupancy)),
              QString::fromUtf8(c.expected))
        << c.occupancy;
  }

  struct OfferCase
  {
    const char* checkIn;
    const char* occupancy;  // adults, children of group 1
    const char* flight;
    // SpoPer, AdlVal, ExtB1Val, ChdGrp1Val, FlightTot, HotelTot, PEBValidForFlight,
    // PEBValidForHotel
    const char* expected;
  };
  const OfferCase offerCases[] = {
      // Offer 1 and the hotel offer: FlightTot -10 x 2 - 4 - 3, HotelTot -2 x 2 - 1 - 6.
      {"2030-06-01", "3, 1", "'FL1'", "-5.00 -12.00 -5.00 -9.00 -27.00 -11.00 1 1"},
      // On FL9 the later offer 2 wins; it excludes early booking.
      {"2030-06-01", "3, 1", "'FL9'", "0.00 -22.00 -1.00 -6.00 -40.00 -11.00 0 1"},
      // Without a departure flight only the hotel offer.
      {"2030-06-01", "3, 1", "null", "0 -2.00 -1.00 -6.00 0 -11.00 1 1"},
      // No hotel offer for this occupancy.
      {"2030-06-01", "2, 0", "'FL1'", "-5.00 -10.00 -4.00 -3.00 -20.00 0 1 1"},
      // Nothing fits: zeros and validity 1.
      {"2031-06-01", "3, 1", "'FL1'", "0 0 0 0.00 0 0 1 1"},
  };
  for (const OfferCase& c : offerCases) {
    const QString sql =
        uR"(select string_agg(concat_ws(' ', SpoPer, AdlVal, ExtB1Val, ChdGrp1Val, FlightTot,
                                        HotelTot, PEBValidForFlight, PEBValidForHotel), ';')
            from dbo.PLSpoVals(0, 600, '2030-01-15 10:00', '%1', 7, 'H1', 'DBL', 'STD', 'AI',
                               2, %2, 0, 0, 0, 21, '4*', 0, %3, '', ''))"_s.arg(
            QString::fromLatin1(c.checkIn), QString::fromLatin1(c.occupancy),
            QString::fromLatin1(c.flight));
    EXPECT_EQ(Scalar(sql), QString::fromLatin1(c.expected))
        << c.checkIn << " " << c.occupancy << " " << c.flight;
  }
}
