#include "common/Helper.h"
#include "corvid/provider/THotel.h"
#include "corvid/provider/TLogin.h"
#include "corvid/provider/TNov.h"
#include "corvid/provider/TStaticData.h"
#include "tests/corvid/CorvidFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class TStaticDataTest : public CorvidFixture<TStaticDataTest>
{
protected:
  QString Login(const QString& agency = u"AG1"_s)
  {
    const auto result = TLogin::tryLogin(u"bo"_s, agency, u"U1"_s, u"Secret"_s);
    if (!result->Authenticated)
      throw std::runtime_error("login refused");
    return result->AuthKey;
  }

  // The element names of a row, joined by ",".
  static QString Columns(const IXMLNode& row)
  {
    QStringList names;
    for (IXMLNode c = row.FirstChild(); !c.IsNull(); c = c.NextSibling())
      names.push_back(c.NodeName());
    return names.join(u',');
  }
  // Column of every row, joined by ",".
  static QString Values(const IXMLNode& root, QStringView column)
  {
    QStringList values;
    for (IXMLNode r = root.FirstChild(); !r.IsNull(); r = r.NextSibling())
      values.push_back(r.FindNode(column).Text());
    return values.join(u',');
  }
};

TEST_F(TStaticDataTest, EachQueryNamesItsRootAndColumns)
{
  const QString token = Login();
  const QDateTime none = THelper::MinDate();
  QString error;
  struct Case
  {
    const char* Root;
    std::function<IXMLNode()> Call;
    const char* Columns;
  };
  const Case cases[] = {
      {"AllLocation",
       [&] { return TStaticData::GetAllLocation(u"CZLUMOMAR"_s, 0, none, false, error); },
       "RecID,Parent,Code,Name,OriginalName,Type,Village,Town,City,Country,CrtDate,ChgDate"},
      {"AllLocation",
       [&] { return TStaticData::GetAllLocation(u"CZLUMOMAR"_s, 20, none, true, error); },
       "RecID,Parent,Code,Name,OriginalName,Type,Village,Town,City,Country,CrtDate,ChgDate,"
       "Presentation,LocationHtml"},
      {"Room", [&] { return TStaticData::GetAllRooms(u"CZLUMOMAR"_s, 0, 0, error); },
       "RecId,Code,Name,OriginalName,DispNo"},
      {"Board", [&] { return TStaticData::GetAllBoards(u"CZLUMOMAR"_s, 0, 0, error); },
       "RecId,Code,Name,OriginalName"},
      {"HotelAccom", [&] { return TStaticData::GetHotelAccom(token, u"H1"_s, none, error); },
       "HotelId,Hotel,RoomId,Room,AccomId,AccomCode,Name,OriginalName,DispNo,VisiblePL,StdAdl,"
       "MinAdl,MaxAdl,MaxChd,MaxPax,CrtDate,ChgDate"},
      {"HotelPictureAndDescription",
       [&] { return TStaticData::GetHotelPictureAndDescription(token, u"H1"_s, error); },
       "HotelId,HotelCode,PictureId,Picture,PictureText,PictureCategory,TextType"},
      {"HotelPresentation",
       [&] { return TStaticData::GetHotelPresentation(token, u"H1"_s, none, error); },
       "RecId,HotelId,HotelCode,PresText,TextType,TextCategory,MediaID,CrtDate,ChgDate"},
      {"Package", [&] { return TNov::GetCatalogPackList(token, 0, 0, 0, none, none, error); },
       "RecID,HolPack,CatID,Name,NameS,TargetMarket,SaleSPONo,RevNo,RevDate,BegDate,EndDate,"
       "SaleBegDate,SaleEndDate,CalcDate,PubDate,MinNight,MaxNight,EBValid,DepCity,ArrCity,"
       "DepCityName,ArrCityName,PasEBValid,PackType,Country,SupDisCode,SupDisCodeB2C,"
       "SupDisB2CPerVal,SupDisB2CAmount,SupDisB2CCur,FlightClass,CrtDate,ChgDate,Allotment,Used"},
      {"Root", [&] { return THotel::GetHotelTextCategory(token); }, "Code,Name,OriginalName"},
  };
  for (const Case& c : cases) {
    error.clear();
    const IXMLNode root = c.Call();
    ASSERT_FALSE(root.IsNull()) << c.Root << ": " << error.toStdString();
    EXPECT_EQ(root.NodeName(), QString::fromLatin1(c.Root));
    ASSERT_GT(root.ChildCount(), 0) << c.Root;
    EXPECT_EQ(root.FirstChild().NodeName(), u"ROW");
    EXPECT_EQ(Columns(root.FirstChild()).toStdString(), c.Columns) << c.Root;
  }
}

TEST_F(TStaticDataTest, ListsFilterAsAsked)
{
  const QString token = Login();
  const QDateTime none = THelper::MinDate();
  QString error;
  // Localised names of the market, else the row's own; numbers as digits.
  const IXMLNode rooms = TStaticData::GetAllRooms(u"CZLUMOMAR"_s, 0, 5, error);
  EXPECT_EQ(Values(rooms, u"Code"), u"DBL,SGL,TRP");
  EXPECT_EQ(Values(rooms, u"Name"), u"Dvoulůžkový pokoj,Single,Triple");
  EXPECT_EQ(Values(rooms, u"DispNo"), u"1,2,999");
  EXPECT_EQ(Values(TStaticData::GetAllRooms(u"CZLUMOMAR"_s, 20, 0, error), u"Code"),
            u"DBL,SGL,TRP");
  EXPECT_EQ(TStaticData::GetAllRooms(u"CZLUMOMAR"_s, 3, 0, error).ChildCount(), 0);
  EXPECT_EQ(Values(TStaticData::GetAllBoards(u"SKTAVIMAR"_s, 0, 0, error), u"Code"), u"AI,HB");
  EXPECT_EQ(Values(TStaticData::GetAllLocation(u"X"_s, 20, none, false, error), u"Name"),
            u"Antalya");
  EXPECT_EQ(
      TStaticData::GetAllLocation(u"X"_s, 0, QDateTime(QDate(2018, 6, 1), QTime()), false, error)
          .ChildCount(),
      0)
      << "nothing changed since";

  EXPECT_EQ(Values(TStaticData::GetHotelAccom(token, u""_s, none, error), u"Hotel"), u"H1,H1,H1,H2")
      << "an empty code reads every hotel";
  // Active pictures only; a row per text of the market, one without text for the others.
  const IXMLNode pictures = TStaticData::GetHotelPictureAndDescription(token, u"H1"_s, error);
  EXPECT_EQ(Values(pictures, u"PictureId"), u"11,12,13");
  EXPECT_EQ(Values(pictures, u"TextType"), u"Text,,");
  EXPECT_EQ(Values(TStaticData::GetHotelPresentation(token, u"H1"_s, none, error), u"TextCategory"),
            u"GEN,LOC,GEN")
      << "the session's market only";

  EXPECT_EQ(TStaticData::GetIdByCode(token, u"H1"_s, TGetType::gtHotel, error), 500);
  EXPECT_EQ(TStaticData::GetIdByCode(token, u"H1 "_s, TGetType::gtHotel, error), 0)
      << "codes compare exactly";
  EXPECT_EQ(TStaticData::GetIdByCode(token, u"h1"_s, TGetType::gtHotel, error), 0);
  EXPECT_GT(TStaticData::GetIdByCode(token, u"AI"_s, TGetType::gtBoard, error), 0);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  FStatements.clear();
  EXPECT_EQ(TStaticData::GetIdByCode(token, u"H1"_s, TGetType::gtGeneralAccomodation, error), 0);
  EXPECT_TRUE(FStatements.empty());
}

TEST_F(TStaticDataTest, AnUnknownTokenQueriesNothing)
{
  FStatements.clear();
  const QDateTime none = THelper::MinDate();
  const QString token = u"{00000000-0000-4000-8000-000000000000}"_s;
  const std::function<bool(QString&)> calls[] = {
      [&](QString& e) { return TStaticData::GetHotelAccom(token, u"H1"_s, none, e).IsNull(); },
      [&](QString& e) {
        return TStaticData::GetHotelPictureAndDescription(token, u"H1"_s, e).IsNull();
      },
      [&](QString& e) {
        return TStaticData::GetHotelPresentation(token, u"H1"_s, none, e).IsNull();
      },
      [&](QString& e) {
        return TStaticData::GetIdByCode(token, u"H1"_s, TGetType::gtHotel, e) == 0;
      },
      [&](QString& e) { return TNov::GetCatalogPackList(token, 0, 0, 0, none, none, e).IsNull(); },
  };
  for (const auto& call : calls) {
    QString error;
    EXPECT_TRUE(call(error));
    EXPECT_EQ(error, u"Token is invalid");
  }
  EXPECT_TRUE(THotel::GetHotelTextCategory(token).IsNull());
  EXPECT_TRUE(FStatements.empty());

  // A failing query: nil, and for the text categories no message either.
  const QString valid = Login();
  Db().Exec(u"alter table HotelTextCat rename to HotelTextCatGone"_s);
  EXPECT_TRUE(THotel::GetHotelTextCategory(valid).IsNull());
  Db().Exec(u"alter table HotelTextCatGone rename to HotelTextCat"_s);
  Db().Exec(u"alter table HotelPict rename to HotelPictGone"_s);
  QString error;
  EXPECT_TRUE(TStaticData::GetHotelPictureAndDescription(valid, u"H1"_s, error).IsNull());
  Db().Exec(u"alter table HotelPictGone rename to HotelPict"_s);
  EXPECT_TRUE(error.contains(u"hotelpict")) << error.toStdString();
}

TEST_F(TStaticDataTest, CatalogueListsOnlySaleablePackagesOfTheMarket)
{
  // Copies of package 900, each failing one condition.
  struct Exclusion
  {
    int RecID;
    const char* Change;
  };
  const Exclusion exclusions[] = {
      {901, "update CatalogPack set Ready = 'N' where RecID = 901"},
      {902, "update CatalogPack set B2CPub = 0 where RecID = 902"},
      {903, "update CatalogPack set B2CPubDate = '2019-03-21 03:00:16' where RecID = 903"},
      {904, "update CatalogPack set SaleBegDate = '2019-03-21 03:00:16' where RecID = 904"},
      {905, "update CatalogPack set SaleEndDate = '2019-03-21 03:00:14' where RecID = 905"},
      {906, "update CatalogPack set EndDate = '2019-03-21 03:00:14' where RecID = 906"},
      {907, "update CatalogPack set TargetMarket = 'SKTAVIMAR' where RecID = 907"},
      {908, "delete from CatPackMarket where CatPackID = 908"},
      {909, "update CatalogPack set HolPack = 'NOPE' where RecID = 909"},
      {910, "update CatPriceP set CheckIn = '2019-03-21 03:00:15' where CatPackID = 910"},
      {911, "insert into CatPackAgency (CatPackID, Agency) values (911, 'AG1')"},
      {912, "insert into CatPackB2C (CatPackID, Partner) values (912, 'P1')"},
  };
  for (const Exclusion& e : exclusions) {
    Db().Exec(
        QStringLiteral(
            "insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, "
            "SaleBegDate, SaleEndDate, BegDate, EndDate, Ready, WebPub, WebPubDate, B2CPub, "
            "B2CPubDate, ArrCity, DepCity, CalcDate, CrtDate) select %1, HolPack, Market, "
            "TargetMarket, Operator, SaleBegDate, SaleEndDate, BegDate, EndDate, Ready, "
            "WebPub, WebPubDate, B2CPub, B2CPubDate, ArrCity, DepCity, CalcDate, CrtDate "
            "from CatalogPack where RecID = 900;"
            "insert into CatPackMarket values (%1, 'CZLUMOMAR');"
            "insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night) "
            "select %1, PriceAID, RecNo, CheckIn, Night from CatPriceP where CatPackID = 900;")
            .arg(e.RecID) +
        QString::fromLatin1(e.Change));
  }
  Db().Exec(
      u"insert into CatalogPack (RecID, HolPack, TargetMarket, SaleBegDate, SaleEndDate, "
      "EndDate, Ready, WebPub, WebPubDate, B2CPub, ArrCity, DepCity) values (950, 'PK2', "
      "'CZLUMOMAR', '2019-01-01', '2019-12-31', '2019-12-31', 'Y', 'Y', '2019-01-01', 0, 20, "
      "30); insert into CatPackMarket values (950, 'CZLUMOMAR'); insert into CatPriceP "
      "(CatPackID, PriceAID, RecNo, CheckIn, Night) values (950, 1, 1, '2019-06-01', 7)"_s);
  struct Case
  {
    const char* Agency;
    int Country, DepCity, ArrCity;
    QDateTime CalcDate;
    const char* RecIDs;
  };
  const QDateTime none = THelper::MinDate();
  const Case cases[] = {
      {"AG1", 0, 0, 0, none, "900"},
      {"AG1", 10, 30, 20, QDateTime(QDate(2019, 2, 1), QTime()), "900"},
      {"AG1", 0, 0, 12, none, ""},
      {"AG1", 0, 31, 0, none, ""},
      {"AG1", 11, 0, 0, none, ""},
      {"AG1", 0, 0, 0, QDateTime(QDate(2019, 2, 2), QTime()), ""},
  };
  Db().Exec(
      u"update CatalogPack set TargetMarket = 'SKTAVIMAR' where RecID = 950; "
      "update CatPackMarket set Market = 'SKTAVIMAR' where CatPackID = 950"_s);
  for (const Case& c : cases) {
    QString error;
    const IXMLNode list = TNov::GetCatalogPackList(Login(QString::fromLatin1(c.Agency)), c.Country,
                                                   c.DepCity, c.ArrCity, c.CalcDate, none, error);
    ASSERT_FALSE(list.IsNull()) << error.toStdString();
    EXPECT_EQ(Values(list, u"RecID").toStdString(), c.RecIDs)
        << c.Agency << " " << c.Country << "/" << c.DepCity << "/" << c.ArrCity;
  }
  // A B2C agency reads the web publication (kept as the back office had it).
  QString error;
  const IXMLNode b2c = TNov::GetCatalogPackList(Login(u"AG2"_s), 0, 0, 0, none, none, error);
  EXPECT_EQ(Values(b2c, u"RecID"), u"950");
  const IXMLNode row = TNov::GetCatalogPackList(Login(), 0, 0, 0, none, none, error).FirstChild();
  EXPECT_EQ(row.FindNode(u"SaleEndDate").Text(), u"2099-10-31T00:00:00.000");
  EXPECT_EQ(row.FindNode(u"ArrCityName").Text(), u"Antalya");
  EXPECT_EQ(row.FindNode(u"Allotment").Text(), u"32000");
}

}  // namespace
