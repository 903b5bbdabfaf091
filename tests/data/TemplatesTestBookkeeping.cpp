// UpdCatXMLExp: the bookkeeping row of an exported file and its change signatures.

#include "db/EDatabaseError.h"
#include "tests/data/TemplatesTest.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The signatures of package 12345 and hotel ABC1 on signatures.sql (today 2030-01-15, window
// 2030-06-01 to 2030-09-30, target market DE).
const QString kKB = u"17_2030-01-01_2030-12-31_2030-06-01_2030-09-30_1111111_0_999__HB_12.50"_s;
// The leading 51 is the RecID of the PasEBPer row, and the last two fields are its DoW and
// PasEBPer: setting both to NULL in SignaturesFollowTheRules leaves the text ending in "999__".
const QString kEB = u"51_2029-11-01_2030-03-31_2030-05-01_2030-10-31_7_999_1111111_10.00"_s;
// Expected for the package offers and the hotel offers alike, so only the cases that delete from
// CatHotelSpo or CatPriceSPOVal tell the two columns apart.
const QString kSpo = u"31_2030-01-01_2030-06-30_2030-06-01_2030-08-31_1111111"_s;

// The parameters of one UpdCatXMLExp call. The defaults leave HolPack, Market and Operator unset,
// and the stored row still shows HP1, DE and OP1: with a package number the statement finds them
// itself.
struct Booking
{
  QString Hotel = u"ABC1"_s;
  int CatPackID = 12345;
  QString HolPack, Market, Operator;
  int WithEB = 0;
  int StyleNo = 1;
  // Two minutes before the 10:00:00 that updated rows show, so a stored time tells whether it came
  // from the caller or from the clock.
  QDateTime ExpDate{QDate(2030, 1, 15), QTime(9, 58, 0)};
  QString FileName = u"/out/12345_S1_ABC1_20300115_095800.XML"_s;
  QString URL = u"http://x/12345_S1_ABC1_20300115_095800.XML"_s;
  // Takes precedence over Hotel: when set, Book binds NULL and ignores the text. NullStyle does
  // the same for StyleNo.
  bool NullHotel = false;
  bool NullStyle = false;
};

}  // namespace

class UpdCatXMLExpTest : public TemplateTest<UpdCatXMLExpTest>
{
protected:
  void SetUp() override
  {
    TemplateTest::SetUp();
    Load(u"base.sql"_s);
    Load(u"signatures.sql"_s);
  }

  // Runs the template once with all its parameters bound. A database error is not caught here but
  // reaches the caller, which AMissingKeyFailsAndWritesNothing relies on.
  void Book(const Booking& b)
  {
    db::Statement s(FConnection, SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
    s.ParamByName(u"CatPackID").SetInteger(b.CatPackID);
    if (b.NullHotel)
      s.ParamByName(u"Hotel").SetNull(db::FieldType::ftString);
    else
      s.ParamByName(u"Hotel").SetString(b.Hotel);
    s.ParamByName(u"HolPack").SetString(b.HolPack);
    s.ParamByName(u"Market").SetString(b.Market);
    s.ParamByName(u"Operator").SetString(b.Operator);
    s.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(b.WithEB));
    if (b.NullStyle)
      s.ParamByName(u"StyleNo").SetNull(db::FieldType::ftSmallInt);
    else
      s.ParamByName(u"StyleNo").SetSmallInt(static_cast<qint16>(b.StyleNo));
    s.ParamByName(u"ExpDate").SetDateTime(b.ExpDate);
    s.ParamByName(u"FileName").SetString(b.FileName);
    s.ParamByName(u"URL").SetString(b.URL);
    s.Execute();
  }

  // The bookkeeping rows, one text per row in RecID order: keys, times, flag, file and window.
  QStringList Rows()
  {
    // concat_ws skips NULL arguments, so a nullable column needs its '-' to keep the later fields
    // in place. Without it a first export, which has no LastExpDate, would give a text one field
    // shorter.
    db::Query q(FConnection,
                uR"(
      select concat_ws('|', CatPackID, Hotel, coalesce(HolPack, '-'), coalesce(Market, '-'),
                       coalesce(Operator, '-'), StyleNo,
                       coalesce(to_char(ExpDate, 'YYYY-MM-DD HH24:MI:SS'), '-'),
                       coalesce(to_char(LastExpDate, 'YYYY-MM-DD HH24:MI:SS'), '-'),
                       coalesce(WithEB::text, '-'), coalesce(FileName, '-'),
                       coalesce(to_char(BegDate, 'YYYY-MM-DD'), '-'),
                       coalesce(to_char(EndDate, 'YYYY-MM-DD'), '-')) as r
      from CatXMLExp order by RecID)"_s);
    QStringList rows;
    // An empty table gives an empty list, not an error.
    for (q.Open(); !q.Eof(); q.Next())
      rows << q.FieldByName(u"r").AsString();
    return rows;
  }

  // The four signatures of the row of a hotel ("<null>" for NULL), EB, KB, package, hotel.
  QStringList Signatures(const QString& hotel = u"ABC1"_s, const QString& op = u"OP1"_s)
  {
    // The package and style are not part of the condition, and only the first row is read without
    // an order, so the result is definite only while a single row matches the hotel and operator.
    db::Query q(FConnection,
                uR"(
      select coalesce(EBStr, '<null>') as eb, coalesce(KBStr, '<null>') as kb,
             coalesce(FlgPLSpoStr, '<null>') as flg, coalesce(HotPLSpoStr, '<null>') as hot
      from CatXMLExp where Hotel = :Hotel and Operator = :Op)"_s);
    q.ParamByName(u"Hotel").SetString(hotel);
    q.ParamByName(u"Op").SetString(op);
    q.Open();
    // A list of one text never equals the four expected signatures, so a missing row shows up as a
    // plain mismatch.
    if (q.Eof())
      return {u"no row"_s};
    return {q.FieldByName(u"eb").AsString(), q.FieldByName(u"kb").AsString(),
            q.FieldByName(u"flg").AsString(), q.FieldByName(u"hot").AsString()};
  }
};

// The first call inserts and the second, with the same package, hotel and style, updates. The
// whole table is compared, so a second row would fail the test too.
TEST_F(UpdCatXMLExpTest, BookingTwiceKeepsOneRowWithBothExportTimes)
{
  Book({});
  EXPECT_EQ(Rows(), QStringList{u"12345|ABC1|HP1|DE|OP1|1|2030-01-15 09:58:00|-|0|"
                                "/out/12345_S1_ABC1_20300115_095800.XML|2030-06-01|2030-09-30"_s});
  // Without early-booking prices the early-booking signature stays NULL.
  EXPECT_EQ(Signatures(), (QStringList{u"<null>"_s, kKB, kSpo, kSpo}));

  Booking second;
  second.WithEB = 1;
  // Differs from both the first export time and the clock, so the row would reveal it if the
  // update stored the caller's time.
  second.ExpDate = QDateTime(QDate(2030, 1, 15), QTime(9, 59, 30));
  second.FileName = u"/out/second.XML"_s;
  Book(second);
  // The update takes the clock, not the caller's time; the first export moves to LastExpDate.
  EXPECT_EQ(Rows(), QStringList{u"12345|ABC1|HP1|DE|OP1|1|2030-01-15 10:00:00|"
                                "2030-01-15 09:58:00|1|/out/second.XML|2030-06-01|2030-09-30"_s});
  EXPECT_EQ(Signatures(), (QStringList{kEB, kKB, kSpo, kSpo}));
}

// Each case starts from the rows of its "before" text, books once and compares the whole table. An
// inserted row shows 09:58:00, an updated one 10:00:00.
TEST_F(UpdCatXMLExpTest, ExistingRowsAreUpdatedOnTheirKeys)
{
  struct Case
  {
    const char* name;
    // Run as SQL; "select 1" stands for no rows.
    const char* before;  // rows present before the call
    Booking booking;
    QStringList after;
  };
  // With package 0 there is no package to supply the holiday package, market and operator, so the
  // booking names them. A row inserted this way gets no window.
  Booking marketKeyed;
  marketKeyed.CatPackID = 0;
  marketKeyed.HolPack = u"HP1"_s;
  marketKeyed.Market = u"DE"_s;
  marketKeyed.Operator = u"OP1"_s;
  marketKeyed.StyleNo = 2;
  marketKeyed.FileName = u"f"_s;
  // Both market-keyed cases start from the same OP2 row, so the operator alone decides: OP1
  // inserts a second row, OP2 updates the stored one.
  Booking sameOperator = marketKeyed;
  sameOperator.Operator = u"OP2"_s;
  Booking otherHotel;
  otherHotel.Hotel = u"XYZ9"_s;
  otherHotel.FileName = u"f"_s;
  // Keeps the default keys, so it matches a stored row of style 1 but not the one of style 3.
  Booking revived;
  revived.FileName = u"f"_s;

  // LastExpDate takes the old ExpDate if there is one and otherwise keeps its value: 2030-01-10
  // 07:00 moves over from the withdrawn row, while the reset row, whose ExpDate is NULL, keeps
  // 2030-01-01 08:00.
  const Case cases[] = {
      {"a reset row keeps the export time before the reset",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "LastExpDate, FileName) values (12345, 'ABC1', 'HP1', 'DE', 'OP1', 1, null, "
       "'2030-01-01 08:00', 'old')",
       revived,
       {u"12345|ABC1|HP1|DE|OP1|1|2030-01-15 10:00:00|2030-01-01 08:00:00|0|f|2030-06-01|"
        "2030-09-30"_s}},
      {"a withdrawn row lives again",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (12345, 'ABC1', 'HP1', 'DE', 'OP1', 1, '2030-01-10 07:00', 'deleted')",
       revived,
       {u"12345|ABC1|HP1|DE|OP1|1|2030-01-15 10:00:00|2030-01-10 07:00:00|0|f|2030-06-01|"
        "2030-09-30"_s}},
      {"another style's row is not touched",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName) values (12345, 'ABC1', 'HP1', 'DE', 'OP1', 3, '2030-01-10 07:00', 's3')",
       revived,
       {u"12345|ABC1|HP1|DE|OP1|3|2030-01-10 07:00:00|-|-|s3|-|-"_s,
        u"12345|ABC1|HP1|DE|OP1|1|2030-01-15 09:58:00|-|0|f|2030-06-01|2030-09-30"_s}},
      {"a market-keyed row of another operator gets a row of its own",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName, BegDate, EndDate) values (0, 'ABC1', 'HP1', 'DE', 'OP2', 2, "
       "'2030-01-10 07:00', 'op2', '2029-01-01', '2029-12-31')",
       marketKeyed,
       {u"0|ABC1|HP1|DE|OP2|2|2030-01-10 07:00:00|-|-|op2|2029-01-01|2029-12-31"_s,
        u"0|ABC1|HP1|DE|OP1|2|2030-01-15 09:58:00|-|0|f|-|-"_s}},
      {"a market-keyed update leaves the stored window",
       "insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
       "FileName, BegDate, EndDate) values (0, 'ABC1', 'HP1', 'DE', 'OP2', 2, "
       "'2030-01-10 07:00', 'op2', '2029-01-01', '2029-12-31')",
       sameOperator,
       {u"0|ABC1|HP1|DE|OP2|2|2030-01-15 10:00:00|2030-01-10 07:00:00|0|f|2029-01-01|"
        "2029-12-31"_s}},
      {"a hotel without prices has no window",
       "select 1",
       otherHotel,
       {u"12345|XYZ9|HP1|DE|OP1|1|2030-01-15 09:58:00|-|0|f|-|-"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so rows left by the previous case would appear in this one's
    // result.
    Exec(u"delete from CatXMLExp"_s);
    Exec(QString::fromUtf8(c.before));
    Book(c.booking);
    // In RecID order the row present before the call comes first and an inserted one after it.
    EXPECT_EQ(Rows(), c.after);
  }
  // No prices, no window: nothing overlaps it, every signature is NULL.
  EXPECT_EQ(Signatures(u"XYZ9"_s),
            (QStringList{u"<null>"_s, u"<null>"_s, u"<null>"_s, u"<null>"_s}));
}

// Each case changes the source data, and the signatures it does not concern must stay as they
// were.
TEST_F(UpdCatXMLExpTest, SignaturesFollowTheRules)
{
  struct Case
  {
    const char* change;
    QStringList signatures;  // EB, KB, package offers, hotel offers
  };
  // The fields follow the row inserted below: RecID, sale period, stay period, AccomDays, MinDay,
  // MaxDay, Room, Board, SupPer. kKB has no room, hence its two underscores before HB.
  const QString kb16 =
      u"16_2030-01-01_2030-12-31_2030-09-30_2030-12-31_0000011_3_10_DBL_HB_100.0"_s;
  const Case cases[] = {
      {"select 1", {kEB, kKB, kSpo, kSpo}},
      // Two qualifying offers, in RecID order; one touching the window on its last day counts.
      {"insert into HotelFeed (RecID, Hotel, Status, ForSale, SaleBegDate, SaleEndDate, BegDate, "
       "EndDate, AccomDays, MinDay, MaxDay, Room, Board, SupPer) values (16, 'ABC1', 1, 1, "
       "'2030-01-01', '2030-12-31', '2030-09-30', '2030-12-31', '0000011', 3, 10, 'DBL', 'HB', "
       "100)",
       {kEB, kb16 + u';' + kKB, kSpo, kSpo}},
      // NULL fields are empty text; the entry is kept.
      {"update PasEBPer set DoW = null, PasEBPer = null where RecID = 51; "
       "update HotelFeed set AccomDays = null where RecID = 17",
       {u"51_2029-11-01_2030-03-31_2030-05-01_2030-10-31_7_999__"_s,
        u"17_2030-01-01_2030-12-31_2030-06-01_2030-09-30__0_999__HB_12.50"_s, kSpo, kSpo}},
      // The sale period is compared by its date parts: a sale beginning later today counts.
      {"update HotelFeed set SaleBegDate = '2030-01-15 18:00' where RecID = 17",
       {kEB, u"17_2030-01-15_2030-12-31_2030-06-01_2030-09-30_1111111_0_999__HB_12.50"_s, kSpo,
        kSpo}},
      // The early-booking contracts are those of the package's target market.
      {"update CatalogPack set TargetMarket = 'AT', Market = 'DE'",
       {u"61_2029-11-01_2030-03-31_2030-05-01_2030-10-31_7_21_1111100_7.50"_s, kKB, kSpo, kSpo}},
      // ... and of a hotel that exists.
      {"delete from Hotel", {u"<null>"_s, kKB, kSpo, kSpo}},
      {"delete from CatHotelSpo", {kEB, kKB, kSpo, u"<null>"_s}},
      {"delete from CatPriceSPOVal", {kEB, kKB, u"<null>"_s, kSpo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Exec(QString::fromUtf8(c.change));
    Booking b;
    // Needed for the early-booking column: with 0 it stays NULL, as the first test shows.
    b.WithEB = 1;
    Book(b);
    EXPECT_EQ(Signatures(), c.signatures);
    // Restores the data for the next case; SetUp has loaded it for the first. The check above is
    // an EXPECT, so a mismatch does not skip this step.
    Reload({u"base.sql"_s, u"signatures.sql"_s});
  }
}

TEST_F(UpdCatXMLExpTest, AMissingKeyFailsAndWritesNothing)
{
  // One key is missing per pass: first the hotel, then the style.
  for (const bool nullHotel : {true, false}) {
    Booking b;
    b.NullHotel = nullHotel;
    b.NullStyle = !nullHotel;
    try {
      Book(b);
      // Does not end the test, so the table is still checked below when no error came.
      ADD_FAILURE() << "no error";
    } catch (const db::EDatabaseError& e) {
      EXPECT_EQ(e.SqlState(), u"23502"_s) << e.what();  // not_null_violation
    }
    EXPECT_TRUE(Rows().isEmpty());
  }
}
