// Style 7's workers (TPriceListXMLStyle7, TPriceListXMLStyleEB7) over real image folders: the
// image list before each attempt, the presentations merged into the first hotel reference, names,
// bookings and the mark, the early-booking notice, a refused connection and lost sessions. The
// group list is MerlinNewQry's with the hotel's record id; the price list and the presentations
// are stand-ins through the real layer, so that each case chooses its documents.

#include "common/XMLNode.h"
#include "exporter/styles/TPriceListXMLStyle7.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/WorkerFixture.h"

#include <QDir>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// The group list: the groups of MerlinNewQry with the hotel's record id as "RecId".
const QString kGroupSql =
    u"-- session: Common, PriceListCommon, MerlinQry\n"
    "select H.RecID as \"RecId\", G.Hotel, G.HolPack, G.Market, G.Operator\n"
    "from pg_temp.MerlinNewQry(cast(:StyleNo as smallint),\n"
    "                          array(select P.RecID from CatalogPack P\n"
    "                                where\n"
    "&B2B --\n"
    "&B2C --\n"
    "&Market --\n"
    "                                  true)) G\n"
    "join Hotel H on H.Code = G.Hotel\n"
    "order by G.Hotel collate \"C\", G.HolPack collate \"C\", G.Market collate \"C\", "
    "G.Operator collate \"C\""_s;

// The price list: the next queued (document, hasEB, hasPrice) per attempt, with "<PHOTOS/>"
// replaced by the Photos of the session's image list (as the price template builds them) and the
// list dropped, as the price template does. A queued "RAISE" makes the attempt fail.
const QString kPriceListSql =
    u"-- session: Common\n"
    "drop table if exists pg_temp.ListedPhotos;\n"
    "create temporary table ListedPhotos as\n"
    "  select cast(:ImageFilesUrl as text) || cast(:HotelRecId as integer) || '/' || Line as Url\n"
    "  from pg_temp.FileList;\n"
    "drop table pg_temp.FileList;\n"
    "with next as (delete from WorkerQueue where Seq = (select min(Seq) from WorkerQueue)\n"
    "              returning Doc, HasEB, HasPrice),\n"
    "photos as (select xmlelement(name \"Photos\", xmlagg(xmlelement(name \"Photo\",\n"
    "             xmlattributes(Url as \"Photo\")) order by Url collate \"C\")) as x\n"
    "           from pg_temp.ListedPhotos having count(*) > 0),\n"
    "call as (insert into WorkerCalls (Hotel, HolPack, Market, Operator, Packs)\n"
    "         select cast(:Hotel as text), cast(:HolPack as text), cast(:Market as text),\n"
    "                cast(:Operator as text), (select count(*) from CatalogPack CP\n"
    "                                          where CP.HolPack = :HolPack\n"
    "&INVIAMacro --\n"
    "                                          ) returning 1)\n"
    "select case when (select Doc from next) = 'RAISE'\n"
    "            then cast(substr((select Doc from next), 1, 1) as integer)::text\n"
    "            else replace((select Doc from next), '<PHOTOS/>',\n"
    "                         coalesce((select x::text from photos), '')) end as \"doc\",\n"
    "       coalesce((select HasEB from next), cast(:hasEB as integer)) as \"hasEB\",\n"
    "       coalesce((select HasPrice from next), cast(:hasPrice as integer)) as \"hasPrice\",\n"
    "       (select count(*) from call) as \"calls\""_s;

// The presentations: the test's document for the hotel and market, or none.
const QString kFacPresSql =
    u"select Doc from WorkerPres where Hotel = cast(:Hotel as text) "
    "and Market = cast(:Market as text)"_s;

class ScriptedStyle7 : public TPriceListXMLStyle7
{
public:
  explicit ScriptedStyle7(RunSettings settings)
      : TPriceListXMLStyle7(settings, Style(settings.EarlyBooking), kFacPresSql)
  {
  }
  static TGroupStyle Style(bool earlyBooking)
  {
    TGroupStyle style = TPriceListXMLStyle7::Style(earlyBooking);
    style.GroupSql = kGroupSql;
    style.PriceListSql = kPriceListSql;
    return style;
  }
};

// A price document of at least 400 bytes: the references with the given hotels (each holding
// "<PHOTOS/>" where the photos go), then prices.
QByteArray PriceDocument(const QByteArray& hotels, bool countries = true)
{
  return "<PriceLists><References>" +
         QByteArray(countries ? "<Countries><Country ID=\"2\" Name=\"Turkey\"/></Countries>" : "") +
         "<Hotels>" + hotels + "</Hotels></References><Prices>" + QByteArray(400, 'p') +
         "</Prices></PriceLists>";
}

const QByteArray kPlaceholder = R"(<ReplaceStr ReplaceStr="ReplaceStr"/>)";
const QByteArray kHotel =
    R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + kPlaceholder + "<PHOTOS/></Hotel>";
const QByteArray kPresentations =
    R"(<Presentations><![CDATA[Pool;Spa]]><Presentation ID="7" name="&#x41D;&#x43E;&#x43C;">)"
    "<![CDATA[a]]]]><![CDATA[>b]]></Presentation></Presentations>";

}  // namespace

class TPriceListXMLStyle7Test : public WorkerFixture<TPriceListXMLStyle7Test>
{
public:
  static void PrepareDatabase(TestDatabase& db)
  {
    QFile file(QStringLiteral(HB_SOURCE_DIR "/tests/data/worker/groups.sql"));
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("cannot read tests/data/worker/groups.sql");
    db.Exec(QString::fromUtf8(file.readAll()));
    db.Exec(
        u"update Hotel set RecID = 12 where Code = 'ABC1';\n"
        "create table WorkerPres (Hotel text, Market text, Doc text);"_s);
  }

protected:
  void SetUp() override
  {
    WorkerFixture::SetUp();
    Db().Exec(
        uR"(
      truncate WorkerCalls, WorkerQueue, WorkerPres restart identity;
      delete from CatPriceP where CatPackID <> 2001;
      delete from CatPriceA where CatPackID <> 2001;
      delete from CatalogPack where RecID <> 2001;
      update CatPriceA set Status = 1;
      update CatalogPack set WebPub = 'Y', Market = 'RU', TargetMarket = 'RU')"_s);
  }

  // A further group: package id of holiday package PK01 with one line for hotel.
  void AddGroup(int id, const QString& hotel, const QString& market) const
  {
    Db().Exec(
        uR"(
      insert into CatalogPack (RecID, HolPack, Market, TargetMarket, Operator, SaleBegDate,
                               SaleEndDate, BegDate, EndDate, Ready, PackType, PasEBValid,
                               PLSpoExists, WebPub, WebPubDate)
        values (%1, 'PK01', '%3', '%3', 'OP1', '2019-01-01', '2019-12-31', '2019-05-01',
                '2019-10-31', 'Y', 'P', 'N', 0, 'Y', '2019-01-01');
      insert into CatPriceA (CatPackID, RecNo, Hotel, Room, Accom, Board, Adl, SaleCur, Status)
        values (%1, 1, '%2', 'DBL', 'STD', 'AI', 2, 'EUR', 1);
      insert into CatPriceP (CatPackID, PriceAID, RecNo, CheckIn, Night, SalePrice)
        values (%1, 1, 1, '2019-06-01', 7, 1000.00))"_s.arg(id)
            .arg(hotel, market));
  }

  void QueueAttempts(const std::vector<std::tuple<QByteArray, int, int>>& attempts) const
  {
    for (const auto& [doc, hasEB, hasPrice] : attempts)
      Db().Exec(u"insert into WorkerQueue (Doc, HasEB, HasPrice) values (%1, %2, %3)"_s
                    .arg(doc.isNull() ? u"null"_s : u'\'' + QString::fromUtf8(doc) + u'\'')
                    .arg(hasEB)
                    .arg(hasPrice));
  }
  void SetPresentations(const QByteArray& doc, const QString& hotel = u"ABC1"_s) const
  {
    Db().Exec(
        u"insert into WorkerPres values ('%1', 'RU', '%2')"_s.arg(hotel, QString::fromUtf8(doc)));
  }

  // Style 7's run settings with the image folder and URL as the launcher copies them.
  RunSettings Style7(bool earlyBooking = false) const
  {
    RunSettings s = Snapshot(7, earlyBooking);
    s.XmlImageFilesPath = FImages.Path() + u'/';
    s.XmlImageFilesUrl = u"http://img/"_s;
    return s;
  }

  // The group bookings as "Hotel/HolPack/Market/Operator Style FileName URL".
  QStringList GroupBookings() const
  {
    const QString all = Db().Scalar(
        uR"(
      select string_agg(Hotel || '/' || HolPack || '/' || Market || '/' || Operator || ' ' ||
                        StyleNo || ' ' || replace(coalesce(FileName, '-'), '%1/', '') || ' ' ||
                        coalesce(URL, '-'), '|' order by Hotel, Market, Operator, StyleNo)
      from CatXMLExp where CatPackID = 0)"_s.arg(FOut.Path()));
    return all.split(u'|', Qt::SkipEmptyParts);
  }

  // The photo files of hotel 12.
  void AddPhotos(const QStringList& names, const QString& hotel = u"12"_s) const
  {
    QDir().mkpath(FImages.File(hotel));
    for (const QString& name : names)
      FImages.Write(hotel + u'/' + name, "jpeg");
  }

  // The first Hotel reference of the written file, as saved.
  QByteArray FirstHotel(const QString& file) const
  {
    IXMLDocument document;
    EXPECT_TRUE(IXMLDocument::LoadFromBytes(FOut.Read(file), document));
    const IXMLNode hotel =
        document.DocumentElement().FindNode(u"References").FindNode(u"Hotels").FindNode(u"Hotel");
    IXMLDocument alone = IXMLDocument::Create();
    alone.Node().AppendChild(hotel);
    return alone.SaveToBytes().mid(38);  // without the declaration
  }

  TempFolder FImages;
};

// One group, photos and presentations: the file's name, its start, the first hotel reference
// with the presentations before the large photo and no placeholder left, the booking; zipped,
// only the archive is left, holding the XML.
TEST_F(TPriceListXMLStyle7Test, WritesTheMergedDocumentAndBooksIt)
{
  for (const int zip : {0, 1}) {
    SetUp();
    Clean();
    AddPhotos({u"a_L.JPG"_s, u"b_S.JPG"_s});
    QueueAttempts({{PriceDocument(kHotel), 0, 1}});
    SetPresentations(kPresentations);
    RunSettings settings = Style7();
    settings.Fields.XMLZip = qint16(zip);
    ScriptedStyle7 worker(settings);
    worker.Execute();
    const QString name = u"ABC1_PK01_RU_OP1_S7_20190304_101500"_s;
    const QString file = name + (zip ? u".Zip"_s : u".XML"_s);
    ASSERT_EQ(Files(), QStringList{file}) << FLog.Text();
    EXPECT_EQ(GroupBookings(), QStringList{u"ABC1/PK01/RU/OP1 7 %1 http://h/x/%1"_s.arg(file)});
    EXPECT_EQ(Db().Scalar(u"select CatPackID || ' ' || WithEB from CatXMLExp"_s), u"0 0"_s);
    QByteArray document = FOut.Read(file);
    if (zip) {
      int error = 0;
      zip_t* archive = zip_open(QFile::encodeName(FOut.File(file)).constData(), ZIP_RDONLY, &error);
      ASSERT_NE(archive, nullptr);
      ASSERT_EQ(zip_get_num_entries(archive, 0), 1);
      EXPECT_EQ(QString::fromUtf8(zip_get_name(archive, 0, 0)), name + u".XML"_s);
      zip_stat_t info;
      ASSERT_EQ(zip_stat_index(archive, 0, 0, &info), 0);
      document.resize(qsizetype(info.size));
      zip_file_t* entry = zip_fopen_index(archive, 0, 0);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(zip_fread(entry, document.data(), info.size), zip_int64_t(info.size));
      zip_fclose(entry);
      zip_close(archive);
    }
    EXPECT_TRUE(
        document.startsWith(R"(<?xml version="1.0" encoding="utf-8"?><PriceLists><References>)"))
        << document.left(100).toStdString();
    EXPECT_FALSE(document.contains("ReplaceStr"));
    // Character references of the template arrive as UTF-8; the split CDATA reads "a]]>b".
    EXPECT_TRUE(document.contains(
        "<Hotel ID=\"12\" Name=\"Sun &amp; Sea\"><Presentations><![CDATA[Pool;Spa]]>"
        "<Presentation ID=\"7\" name=\"\xD0\x9D\xD0\xBE\xD0\xBC\"><![CDATA[a]]]]><![CDATA[>b]]>"
        "</Presentation></Presentations><Photos><Photo Photo=\"http://img/12/a_L.JPG\"/></Photos>"
        "</Hotel>"))
        << document.toStdString();
  }
}

// The merge in the cases that move it: a placeholder or none (no facility), presentations or
// none, no Countries before the hotels, two references of the hotel (one per local name).
TEST_F(TPriceListXMLStyle7Test, MergeFindsTheFirstHotelByName)
{
  const QByteArray photos = R"(<Photos><Photo Photo="http://img/12/a_L.JPG"/></Photos>)";
  const QByteArray pres = "<Presentations><![CDATA[Pool]]></Presentations>";
  struct Case
  {
    const char* name;
    QByteArray hotels;
    bool countries;
    bool presentations;
    QByteArray first;   // the first Hotel reference afterwards
    QByteArray second;  // the second's children, when there is one
  };
  const QByteArray second = R"(<Hotel ID="12" Name="Sonne">)" + kPlaceholder + "</Hotel>";
  const std::vector<Case> cases = {
      {"placeholder",
       kHotel,
       true,
       true,
       R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + pres + photos + "</Hotel>",
       {}},
      {"no facility: no placeholder",
       R"(<Hotel ID="12" Name="Sun &amp; Sea"><PHOTOS/></Hotel>)",
       true,
       true,
       R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + pres + photos + "</Hotel>",
       {}},
      {"no presentations",
       kHotel,
       true,
       false,
       R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + photos + "</Hotel>",
       {}},
      {"no Countries",
       kHotel,
       false,
       true,
       R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + pres + photos + "</Hotel>",
       {}},
      {"two references", kHotel + second, true, true,
       R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + pres + photos + "</Hotel>",
       R"(<Hotel ID="12" Name="Sonne"/>)"},
  };
  AddPhotos({u"a_L.JPG"_s});
  for (const Case& c : cases) {
    SetUp();
    Clean();
    QueueAttempts({{PriceDocument(c.hotels, c.countries), 0, 1}});
    if (c.presentations)
      SetPresentations(pres);
    ScriptedStyle7 worker(Style7());
    worker.Execute();
    ASSERT_EQ(Files().size(), 1) << c.name << FLog.Text();
    EXPECT_EQ(FirstHotel(Files()[0]), c.first) << c.name;
    const QByteArray document = FOut.Read(Files()[0]);
    EXPECT_FALSE(document.contains("ReplaceStr")) << c.name;
    if (!c.second.isEmpty()) {
      EXPECT_TRUE(document.contains(c.first + c.second)) << c.name << document.toStdString();
    }
  }
}

// A document that cannot be merged fails its group: the normal run logs why, the early-booking
// run only counts it; nothing is written, booked or marked, and the next group exports.
TEST_F(TPriceListXMLStyle7Test, UnmergeableDocumentFailsOnlyItsGroup)
{
  struct Case
  {
    const char* name;
    QByteArray document;
    QByteArray presentations;
    QString reason;
  };
  const std::vector<Case> cases = {
      {"unparsable",
       "<PriceLists><References>" + QByteArray(500, 'x'),
       {},
       u"ABC1/PK01/RU/OP1: "_s},
      {"no hotel reference",
       "<PriceLists><References><Countries/></References>" + QByteArray(400, ' ') + "</PriceLists>",
       {},
       u"ABC1/PK01/RU/OP1: the document has no References/Hotels/Hotel"_s},
      {"unparsable presentations", PriceDocument(kHotel), "<Presentations>",
       u"ABC1/PK01/RU/OP1: presentations: "_s},
  };
  for (const bool early : {false, true}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (early ? " (early booking)" : "");
      SetUp();
      Clean();
      AddGroup(2002, u"A/B"_s, u"UA"_s);
      Db().Exec(
          u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, "
          "ExpDate, FileName) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, 'old')"_s);
      // Groups in list order: A/B/PK01/UA/OP1, then ABC1's (failing).
      QueueAttempts({{PriceDocument(kHotel), 0, 1}, {c.document, 0, 1}});
      if (!c.presentations.isEmpty())
        SetPresentations(c.presentations);
      const int logged = FLog.Count(u"INVIA merge failed for "_s + c.reason);
      ScriptedStyle7 worker(Style7(early));
      worker.Execute();
      EXPECT_EQ(Files(), QStringList{u"Err_77_PK01_UA_OP1_S7_20190304_101500.XML"_s}) << name;
      EXPECT_EQ(GroupBookings(),
                (QStringList{u"A/B/PK01/UA/OP1 7 Err_77_PK01_UA_OP1_S7_20190304_101500.XML "
                             "http://h/x/Err_77_PK01_UA_OP1_S7_20190304_101500.XML"_s,
                             u"ABC1/PK01/RU/OP1 7 old -"_s}))
          << name;
      EXPECT_EQ(worker.RowsCreated(), 1) << name;
      // The normal run logs the reason (and the run's warning quotes it); early booking neither.
      const int entries = FLog.Count(u"INVIA merge failed for "_s + c.reason) - logged;
      if (early) {
        EXPECT_EQ(entries, 1) << name << FLog.Text();  // the run's warning only
      } else {
        EXPECT_EQ(entries, 2) << name << FLog.Text();
      }
    }
  }
}
