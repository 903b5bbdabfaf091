/*
 * Runs the backoffice/generate program on a test database and checks with SQL what it left there.
 * PrepareDatabase makes the first run, and two tests run the program again, one to show that the
 * same arguments give the same data and one with further options. Many checks only ask that a kind
 * of row occurs, so they compare a count with 0; the others pin exact counts, texts or the value
 * of demo.checksum(). Tests that alter generated rows put the data back before they end.
 */
#include "tests/support/DatabaseTest.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// backoffice/generate over a copy of the loaded back office: six hotels, so that every kind of
// presentation row occurs.
class GenerateTest : public DatabaseTest<GenerateTest>
{
public:
  // A failed run throws with the program's output in the message, so that the tests do not go on
  // with a half-filled database.
  static void PrepareDatabase(TestDatabase& db)
  {
    QString output;
    if (Generate(db, &output) != 0)
      throw std::runtime_error("backoffice/generate failed: " + output.toStdString());
  }

protected:
  // Returns the program's exit code and puts all it printed into output. The options in more come
  // after the fixed ones, so a caller can give --packages a second time with another value; the
  // database name is always the last argument.
  static int Generate(const TestDatabase& db, QString* output, const QStringList& more = {})
  {
    QProcess run;
    // Error output joins the normal output, so a failure message shows both in the order they
    // came.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(HB_SOURCE_DIR "/backoffice/generate"),
              QStringList{u"--seed"_s, u"2"_s, u"--packages"_s, u"2"_s, u"--hotels"_s, u"6"_s} +
                  more + QStringList{db.Name()});
    run.waitForFinished(120000);
    *output = QString::fromUtf8(run.readAll());
    // A crash has no exit code of its own and is reported as -1. Callers take anything but 0 as a
    // failure.
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
  }
};

// The expected price-list string ends in a blank because that is the separator before a text that
// is NULL or empty. The feed query takes COALESCE of change and creation date, so rows never
// changed are still found. Its 22 rows are the DE half of the texts: six hotels by four categories
// make 24, less two food texts.
TEST_F(GenerateTest, PresentationsServeThePriceListsAndTheFeed)
{
  // Six hotels in two markets with four categories, less the food texts of hotels 1 and 4.
  EXPECT_EQ(Db().Scalar(u"select count(*) from HotelPres"_s), u"44"_s);
  EXPECT_EQ(Db().Scalar(u"select count(*) from HotelTextCat"_s), u"4"_s);
  // Every text belongs to a hotel and a category.
  EXPECT_EQ(Db().Scalar(u"select count(*) from HotelPres p where not exists (select 1 from Hotel h "
                        "where h.Code = p.Hotel) or not exists (select 1 from HotelTextCat c "
                        "where c.Code = p.TextCat)"_s),
            u"0"_s);

  // The price lists' presentations: the HTML texts of a hotel and market outside GENERAL, with
  // the category's name in the market's language.
  EXPECT_EQ(Db().Scalar(u"select string_agg(p.RecID || ' ' || coalesce(dbo.FindLocalName("
                        "c.NameID, cast(p.Market as varchar)), c.Name) || ' ' || "
                        "coalesce(p.PresTextLUMO, ''), '|' order by p.RecID) from HotelPres p "
                        "join HotelTextCat c on c.Code = p.TextCat where p.Hotel = 'H0003' and "
                        "p.Market = 'RU' and p.TextCat <> 'GENERAL' and p.TextType = 'H'"_s),
            u"22 Расположение <b>Описание LOC H0003</b>|24 Food <and> drink "_s);

  // The feed's presentations joined to their hotels, every column it reads.
  EXPECT_EQ(Db().Scalar(u"select count(*) from (select p.RecID as RecId, h.RecID as HotelId, "
                        "h.Code as HotelCode, p.PresText, p.TextType, p.TextCat as TextCategory, "
                        "p.MediaID, p.CrtDate, p.ChgDate from HotelPres p join Hotel h on h.Code "
                        "= p.Hotel where p.Market = 'DE' and coalesce(p.ChgDate, p.CrtDate) >= "
                        "(select min(CrtDate) from HotelPres)) x"_s),
            u"22"_s);

  // The texts that test an exporter's escaping are there.
  for (const QString& condition :
       {u"PresTextLUMO like '%]]>%'"_s, u"strpos(PresTextLUMO, chr(1)) > 0"_s,
        u"PresTextLUMO like '%Описание%'"_s, u"PresTextLUMO is null"_s,
        u"PresText like E'%\\r\\n%'"_s, u"TextType in ('T', 'R')"_s, u"MediaID is not null"_s,
        u"ChgDate is null"_s})
    EXPECT_NE(Db().Scalar(u"select count(*) from HotelPres where "_s + condition), u"0"_s)
        << condition.toStdString();
}

TEST_F(GenerateTest, TheChecksumCoversThePresentationsAndTheRunRepeats)
{
  // The value of the freshly generated data, which the second run has to reach again.
  const QString before = Db().Scalar(u"select demo.checksum()"_s);
  // One changed text is enough to move the checksum, which shows that it covers this table.
  Db().Exec(u"update HotelPres set PresTextLUMO = 'changed' where RecID = 1"_s);
  EXPECT_NE(Db().Scalar(u"select demo.checksum()"_s), before);
  Db().Exec(u"update HotelTextCat set Name = 'changed' where Code = 'LOC'"_s);
  QString output;
  // The same seed and sizes as in PrepareDatabase, so the run must replace the edited rows and not
  // add to them: the count stays at 44.
  ASSERT_EQ(Generate(Db(), &output), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(u"hotelpres 44\n"_s)) << output.toStdString();
  // The program prints the checksum itself, and its figure must agree with what the database
  // function returns afterwards.
  EXPECT_TRUE(output.contains(u"checksum "_s + before)) << output.toStdString();
  EXPECT_EQ(Db().Scalar(u"select demo.checksum()"_s), before);
}

TEST_F(GenerateTest, HotelSalesAndTheAllotmentCacheGetEveryKindOfRow)
{
  // Each query gives 0 when its kind of row is missing. Where several values must occur, the count
  // of distinct values is lowered by one less than the number wanted: marks 1, 0 and NULL give 3 -
  // 2 = 1, but two of them give 0. COUNT(DISTINCT) passes over NULL, so the marks query first
  // turns it into -1.
  struct Case
  {
    const char* What;
    QString Sql;
  } cases[] = {
      {"sale hotels with two or three season markets",
       u"select count(distinct n) from (select count(*) as n from HotelSeasonV s join Hotel h on "
       "h.Code = s.Hotel where h.HotelSaleChk = 1 group by h.Code) x where n in (2, 3)"_s},
      {"hotels not on sale", u"select count(*) from Hotel where HotelSaleChk = 0"_s},
      {"seasons in hotel sales", u"select count(*) from HotelSeason where HotelSaleChk = 1"_s},
      {"seasons with HotelSaleChk NULL",
       u"select count(*) from HotelSeason where HotelSaleChk is null"_s},
      {"offers of sale hotels", u"select count(*) from HotelSpo"_s},
      {"ready and not ready offer details", u"select count(distinct Ready) - 1 from SpoHotelDet"_s},
      {"marks 1, 0 and NULL",
       u"select count(distinct coalesce(Rebuild, -1)) - 2 from CacheAllotHotel"_s},
      {"a hotel marked twice",
       u"select count(*) from (select Hotel from CacheAllotHotel group by Hotel having count(*) > 1) x"_s},
  };
  // Scalar hands the count back as text, hence the comparison with a string. What names the
  // missing kind of row in the failure.
  for (const Case& c : cases)
    EXPECT_NE(Db().Scalar(c.Sql), u"0"_s) << c.What;
}

TEST_F(GenerateTest, PeriodsGiveTheBookkeepingOfStylesFiveAndSixEveryKindOfRow)
{
  // The first run was made without --periods and leaves this table empty, so the rows found below
  // come from the second run.
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExpDet"_s), u"0"_s);
  QString output;
  // Here more repeats --packages with 4 after the fixed 2, and adds the periods.
  ASSERT_EQ(Generate(Db(), &output, {u"--packages"_s, u"4"_s, u"--periods"_s, u"3"_s}), 0)
      << output.toStdString();
  EXPECT_TRUE(output.contains(u"catxmlexpdetbatch "_s)) << output.toStdString();
  // The overlap query joins the waiting periods of one master with each other and leaves out a row
  // paired with itself. The extra day lets periods that only touch count as well: one ending on
  // the 10th meets one starting on the 11th. The last query needs two different end dates, both
  // less than 31 days after the start of sale.
  struct Case
  {
    const char* What;
    QString Sql;
  } cases[] = {
      {"masters of both styles", u"select count(distinct StyleNo) - 1 from CatXMLExp"_s},
      {"waiting masters", u"select count(*) from CatXMLExp where ExpDate is null"_s},
      {"withdrawn masters", u"select count(*) from CatXMLExp where FileName = 'deleted'"_s},
      {"style 6 pairs it skips",
       u"select count(*) from CatXMLExp where StyleNo = 6 and IsCacheProcStart = 1"_s},
      {"exported periods",
       u"select count(*) from CatXMLExpDet where ExpDate is not null "
       "and FileName like '%.XML'"_s},
      {"withdrawn periods", u"select count(*) from CatXMLExpDet where FileName = 'deleted'"_s},
      {"ended periods",
       u"select count(*) from CatXMLExpDet where CheckIn2 < "
       "(select min(SaleBegDate) + interval '30 days' from CatalogPack)"_s},
      {"waiting periods meeting or overlapping another",
       u"select count(*) from CatXMLExpDet a join CatXMLExpDet b on b.MasRecID = a.MasRecID "
       "and b.RecID <> a.RecID and b.CheckIn1 between a.CheckIn1 and a.CheckIn2 + interval '1 day' "
       "where a.ExpDate is null and b.ExpDate is null"_s},
      {"requests without hotel",
       u"select count(*) from CatXMLExpDetBatch where coalesce(Hotel, '') = ''"_s},
      {"requests with a hotel", u"select count(*) from CatXMLExpDetBatch where Hotel <> ''"_s},
      {"done requests", u"select count(*) from CatXMLExpDetBatch where Status = 1"_s},
      {"sale ending on the base date and the day before",
       u"select count(distinct SaleEndDate) - 1 from CatalogPack where RecID in (1002, 1003) "
       "and SaleEndDate < SaleBegDate + interval '31 days'"_s},
  };
  for (const Case& c : cases)
    EXPECT_NE(Db().Scalar(c.Sql), u"0"_s) << c.What;
  // Every period stands under a master of its pair and style.
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExpDet d where not exists (select 1 from "
                        "CatXMLExp x where x.RecID = d.MasRecID and x.CatPackID = d.CatPackID "
                        "and x.Hotel = d.Hotel and x.StyleNo = d.StyleNo)"_s),
            u"0"_s);
}

TEST_F(GenerateTest, ServicePricedListsGetEveryKindOfRow)
{
  // The query for the hotel services is turned round to fit the shared check: it looks for a
  // priced header without its hotel service and gives 0 if there is one, 1 if there is none. The
  // flight query trims first, so a column holding only blanks counts, while NULL does not.
  struct Case
  {
    const char* What;
    QString Sql;
  } cases[] = {
      {"a hotel-only package of type 'O' without flight steps",
       u"select count(*) from CatalogPack P where P.PackType = 'O' and not exists (select 1 from "
       "HolPackPlan h where h.HolPack = P.HolPack and h.Service in ('FLIGHT', 'TRANSPORT'))"_s},
      {"lines with a blank departure flight",
       u"select count(*) from CatPriceP where trim(DepFlight) = ''"_s},
      {"hotel services of every priced header",
       u"select case when exists (select 1 from CatPriceA pa where not exists (select 1 from "
       "CatService s where s.CatPackID = pa.CatPackID and s.ServiceType = 'HOTEL' and "
       "s.Service = pa.Hotel)) then 0 else 1 end"_s},
      {"outward and return flights", u"select count(distinct DA) - 1 from CatService"_s},
      {"paid and unpaid extra services",
       u"select count(distinct PayPasEB) - 1 from CatPackExtSer"_s},
      {"services on the lines", u"select count(*) from CatServiceNdx"_s},
      {"extra services on the lines", u"select count(*) from CatServiceExtNdx"_s},
      {"12-adult occupancies", u"select count(*) from HotelAccomPax where Adult = 12"_s},
      {"priced rows of the view", u"select count(*) from PriceListExtV where HotStatus = 1"_s},
  };
  for (const Case& c : cases)
    EXPECT_NE(Db().Scalar(c.Sql), u"0"_s) << c.What;
  // The checksum covers the services.
  const QString before = Db().Scalar(u"select demo.checksum()"_s);
  // Adding 1 changes the sum only if the price is not NULL, since NULL + 1 stays NULL.
  Db().Exec(u"update CatService set SaleAdl = SaleAdl + 1 where RecNo = 1"_s);
  EXPECT_NE(Db().Scalar(u"select demo.checksum()"_s), before);
  // Taking the 1 off again restores the data without another run of the generator.
  Db().Exec(u"update CatService set SaleAdl = SaleAdl - 1 where RecNo = 1"_s);
  // The equal value shows that the checksum depends on the contents, not on how often a row was
  // written.
  EXPECT_EQ(Db().Scalar(u"select demo.checksum()"_s), before);
}
