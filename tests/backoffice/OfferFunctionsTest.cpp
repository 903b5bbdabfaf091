// The demo back office's child-extra and special-offer functions, pinned by tables of cases.

#include "tests/support/DatabaseTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class OfferFunctionsTest : public DatabaseTest<OfferFunctionsTest>
{
protected:
  QString Scalar(const QString& sql) { return Db().Scalar(sql); }
};

// dbo.HotChdCalc over a rule whose price at group g, position k is g*10 + k (so a sum names its
// positions): the extras per group by the order the hotel's ChdCalcSale gives.
TEST_F(OfferFunctionsTest, ChildExtrasTakeTheRulePositionsOfTheGroupOrder)
{
  struct Case
  {
    const char* counts;  // children of groups 1..4
    int order;           // ChdCalcSale
    const char* g1Out;   // ChdG1Out (NULL as 'N')
    const char* g4Age2;  // upper age of group 4
    const char* expected;
  };
  const Case cases[] = {
      {"1, 0, 0, 0", 0, "null", "12", "11 0 0 0"},
      // Order 0: group 1 takes the first positions, group 2 the next.
      {"2, 1, 0, 0", 0, "null", "12", "23 23 0 0"},
      {"1, 1, 1, 1", 0, "null", "12", "11 22 33 44"},
      // Order 1: from group 4 down; group 1 keeps its first child out unless ChdG1Out is 'N'.
      {"1, 1, 1, 1", 1, "'N'", "12", "14 23 32 41"},
      {"2, 1, 0, 0", 1, "'Y'", "12", "12 21 0 0"},
      {"1, 0, 0, 0", 1, "'Y'", "12", "0 0 0 0"},
      // Beyond the fourth position nothing; another order gives nothing; group 4 without an
      // upper age has no extra.
      {"3, 2, 0, 0", 0, "null", "12", "36 0 0 0"},
      {"1, 1, 0, 0", 2, "null", "12", "0 0 0 0"},
      {"0, 0, 0, 1", 0, "null", "null", "0 0 0 0"},
  };
  for (const Case& c : cases) {
    const QString sql =
        uR"(select concat_ws(' ', trunc(ChdG1Price), trunc(ChdG2Price), trunc(ChdG3Price),
                                  trunc(ChdG4Price))
            from dbo.HotChdCalc(11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44,
                                %1, %2, %3, 2, 12, 2, 12, 2, 12, 2, %4, 1001, 0, 0, 0, 0))"_s
            .arg(QString::fromLatin1(c.counts))
            .arg(c.order)
            .arg(QString::fromLatin1(c.g1Out), QString::fromLatin1(c.g4Age2));
    EXPECT_EQ(Scalar(sql), QString::fromLatin1(c.expected))
        << c.counts << " order " << c.order << " out " << c.g1Out;
  }
}

// dbo.PLSpoValsForFlight and dbo.PLSpoVals over one package (1001, holiday package PK01, on sale
// at 2030-01-15) and its hotel offers.
TEST_F(OfferFunctionsTest, OffersPickTheBestFittingValueAndSumTheHotelOffers)
{
  Db().Exec(
      uR"(
    insert into CatalogPack (RecID, HolPack) values (1001, 'PK01'), (1002, 'PK01');
    insert into CatPriceSPO (RecID, PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                             ResEndDate, ValDays, Agency, RegDate, PasEBValid) values
      -- 1: the package's own offer; 2: an offer of every package, registered later; 3: through
      -- an agency; 4: another package's; 5: off sale; 6: Mondays only.
      (1, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111', null,
       '2029-10-01', 1),
      (2, 0, 'PK01', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111', '',
       '2029-11-01', 0),
      (3, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111', 'AG1',
       '2029-12-01', 1),
      (4, 1002, 'PK01', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111', null,
       '2029-12-01', 1),
      (5, 1001, 'PK01', '2030-02-01', '2030-12-31', '2030-01-01', '2030-12-31', '1111111', null,
       '2029-12-01', 1),
      (6, 1001, 'PK01', '2030-01-01', '2030-12-31', '2030-01-01', '2030-12-31', '1000000', null,
       '2029-12-01', 1);
    insert into CatPriceSPOVal (RecID, SpoID, Room, Accom, CheckIn1, CheckIn2, MinNight, MaxNight,
                                SpoPer, AdlVal) values
      (11, 1, '', '', '2030-01-01', '2030-12-31', null, null, -10, 0),
      (21, 2, 'DBL', null, '2030-01-01', '2030-12-31', 7, 7, 0, -50),
      (31, 3, '', '', '2030-01-01', '2030-12-31', null, null, -30, 0),
      (41, 4, '', '', '2030-01-01', '2030-12-31', null, null, -40, 0),
      (51, 5, '', '', '2030-01-01', '2030-12-31', null, null, -50, 0),
      (61, 6, '', '', '2030-01-01', '2030-12-31', null, null, -60, 0);
    -- Value 21 holds only on flight FL1.
    insert into CatPriceSPOSer (SpoID, SpoValID, ST, Service) values (2, 21, 1, 'FL1');
    insert into CatHotelSpo (CatPackID, SpoID, Hotel, Room, Accom, Board, CheckIn, Night, Adult,
                             ChdAgeG1, ChdAgeG2, ChdAgeG3, ChdAgeG4, CreateDate, Adl, EBed1,
                             EBed2, ChdG1) values
      (1001, 1, 'ABC1', 'DBL', 'STD', 'AI', '2030-02-14', 7, 3, 1, 0, 0, 0, '2030-01-01',
       -10, -5, -3, -2),
      (1001, 2, 'ABC1', 'DBL', 'STD', 'AI', '2030-02-14', 7, 3, 1, 0, 0, 0, '2030-01-01',
       -1, -1, -1, -1),
      (1001, 1, 'ABC1', 'DBL', 'STD', 'AI', '2030-02-14', 7, 2, 0, 0, 0, 0, '2030-02-01',
       -99, 0, 0, 0);
  )"_s);

  // 2030-02-14 is a Thursday: offer 6 never fits it.
  struct FlightCase
  {
    const char* room;
    int night;
    const char* flight;
    const char* expected;
  };
  const FlightCase flightCases[] = {
      // The later offer for every package wins where its room, nights and flight fit.
      {"DBL", 7, "'FL1'", "0.00 -50.00 0 0"}, {"SGL", 7, "'FL1'", "-10.00 0.00 0 1"},
      {"DBL", 8, "'FL1'", "-10.00 0.00 0 1"}, {"DBL", 7, "'FL2'", "-10.00 0.00 0 1"},
      {"DBL", 7, "null", "-10.00 0.00 0 1"},
  };
  for (const FlightCase& c : flightCases) {
    const QString sql =
        uR"(select coalesce(string_agg(concat_ws(' ', SpoPer, AdlVal, FlightTot,
                                                 PEBValidForFlight), ';'), 'none')
            from dbo.PLSpoValsForFlight(1001, '2030-01-15 10:00', '2030-02-14', %1, 'ABC1', '%2',
                                        'STD', '', 21, '4*', 0, %3, '', ''))"_s.arg(c.night)
            .arg(QString::fromLatin1(c.room), QString::fromLatin1(c.flight));
    EXPECT_EQ(Scalar(sql), QString::fromLatin1(c.expected))
        << c.room << " " << c.night << " " << c.flight;
  }
  EXPECT_EQ(Scalar(u"select count(*) from dbo.PLSpoValsForFlight(1001, '2030-01-15 10:00', "
                   "'2031-02-14', 7, 'ABC1', 'DBL', 'STD', '', 21, '4*', 0, 'FL1', '', '')"_s),
            u"0"_s);

  struct HotelCase
  {
    int mode;
    int adl;
    const char* occupancy;  // adults, children of groups 1..4
    const char* expected;
  };
  const HotelCase hotelCases[] = {
      // Two offers summed: 2 base beds at -11, one extra bed -6, group 1 -3; the second offer
      // excludes early booking.
      {2, 2, "3, 1, 0, 0, 0", "0 -11.00 -6.00 -4.00 -3.00 -31.00 0"},
      // The same values, one base bed: both extra beds used.
      {2, 1, "3, 1, 0, 0, 0", "0 -11.00 -6.00 -4.00 -3.00 -24.00 0"},
      // Another occupancy has none; the row made after the sale date does not count.
      {2, 2, "3, 0, 0, 0, 0", "none"},
      {2, 2, "2, 0, 0, 0, 0", "none"},
      {1, 2, "3, 1, 0, 0, 0", "none"},
  };
  for (const HotelCase& c : hotelCases) {
    const QString sql =
        uR"(select coalesce(string_agg(concat_ws(' ', SpoPer, AdlVal, ExtB1Val, ExtB2Val,
                                                 ChdGrp1Val, HotelTot, PEBValidForHotel), ';'),
                            'none')
            from dbo.PLSpoVals(%1, 1001, '2030-01-15 10:00', '2030-02-14', 7, 'ABC1', 'DBL',
                               'STD', 'AI', %2, %3, 21, '4*', 0, 'FL1', '', ''))"_s.arg(c.mode)
            .arg(c.adl)
            .arg(QString::fromLatin1(c.occupancy));
    EXPECT_EQ(Scalar(sql), QString::fromLatin1(c.expected)) << c.mode << " " << c.occupancy;
  }
}
