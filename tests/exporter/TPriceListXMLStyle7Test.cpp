// Style 7's workers (TPriceListXMLStyle7, TPriceListXMLStyleEB7) over real image folders: the
// image list before each attempt, the presentations merged into the first hotel reference, names,
// bookings and the mark, the early-booking notice, a refused connection and lost sessions. The
// group list is MerlinNewQry's with the hotel's record id; the price list and the presentations
// are stand-ins through the real layer, so that each case chooses its documents.

#include "common/XMLNode.h"
#include "exporter/styles/TPriceListXMLStyle7.h"
#include "tests/applib/SmtpSink.h"
#include "tests/common/QtPrinters.h"
#include "tests/exporter/StyleLaunchFixture.h"
#include "tests/exporter/WorkerFixture.h"

#include <QDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>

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
// list dropped, as the price template does. A queued "RAISE" or a market starting with "X" makes
// the attempt fail (a failed attempt takes no queued row); a market starting with "Y" makes it fail
// before the list is dropped, as the price template's failure leaves it.
const QString kPriceListSql =
    u"-- session: Common\n"
    "drop table if exists pg_temp.ListedPhotos;\n"
    "create temporary table pg_temp.ListedPhotos as\n"
    "  select cast(:ImageFilesUrl as text) || cast(:HotelRecId as integer) || '/' || Line as Url\n"
    "  from pg_temp.FileList where cast(:Market as text) not like 'Y%' or 1 / (length(Line) - "
    "length(Line)) = 1;\n"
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
    "select case when (select Doc from next) = 'RAISE' or cast(:Market as text) like 'X%'\n"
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
    db.ExecFixture(QStringLiteral("worker/groups.sql"));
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
  void SetPresentations(const QByteArray& doc, const QString& hotel = u"ABC1"_s,
                        const QString& market = u"RU"_s) const
  {
    Db().Exec(u"insert into WorkerPres values ('%1', '%2', '%3')"_s.arg(hotel, market,
                                                                        QString::fromUtf8(doc)));
  }
  // A file named by raw bytes (not necessarily UTF-8).
  static void CreateRaw(const QByteArray& path)
  {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::close(fd);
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
    EXPECT_EQ(FirstHotel(Files()[0]).toStdString(), c.first.toStdString()) << c.name;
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

// The listing rules on a real folder: regular files and links to them whose names end in
// "_L.JPG" in any case, sorted byte-wise; names that are not UTF-8 or hold a control character
// are counted, not listed; a missing folder is no error, a folder that is a file is.
TEST_F(TPriceListXMLStyle7Test, ImageListTakesLargePhotosOnly)
{
  AddPhotos({u"a_L.JPG"_s, u"b_S.JPG"_s, u"c_l.jpg"_s, u"B_L.JPG"_s, u"x_L.JPG.bak"_s});
  const QByteArray folder = QFile::encodeName(FImages.File(u"12/"_s));
  QDir().mkpath(FImages.File(u"12/d_L.JPG"_s));
  ASSERT_EQ(::symlink("a_L.JPG", (folder + "e_L.JPG").constData()), 0);
  ASSERT_EQ(::symlink("nowhere", (folder + "f_L.JPG").constData()), 0);
  for (const char* bad : {"g\xFF_L.JPG", "h\x01_L.JPG"})
    CreateRaw(folder + bad);
  FImages.Write(u"13"_s, "a file");

  struct Case
  {
    QString folder;
    QStringList files;
    int skipped;
    QString error;
  };
  const Case cases[] = {
      {FImages.File(u"12/"_s), {u"B_L.JPG"_s, u"a_L.JPG"_s, u"c_l.jpg"_s, u"e_L.JPG"_s}, 2, {}},
      {FImages.File(u"99/"_s), {}, 0, {}},
      {FImages.File(u"13/"_s), {}, 0, u"Not a directory"_s},
  };
  for (const Case& c : cases) {
    QString error;
    int skipped = -1;
    EXPECT_EQ(TPriceListXMLStyle7::ListImageFiles(c.folder, error, skipped), c.files)
        << c.folder.toStdString();
    EXPECT_EQ(skipped, c.skipped) << c.folder.toStdString();
    EXPECT_EQ(error, c.error) << c.folder.toStdString();
  }
}

// Through a run: the list is made before each attempt (the price list drops it, so a second
// attempt after a small document still has its photos); warnings come once per folder and run;
// a missing folder gives no Photos silently; an empty setting lists nothing, even where the
// working directory holds the hotel's folder.
TEST_F(TPriceListXMLStyle7Test, ImageListBeforeEachAttempt)
{
  const QString folder = FImages.File(u"12"_s);
  struct Case
  {
    const char* name;
    std::function<void()> prepare;
    bool emptySetting;
    QByteArray photos;
    QString warning;
  };
  const std::vector<Case> cases = {
      {"second attempt",
       [&] { AddPhotos({u"a_L.JPG"_s}); },
       false,
       R"(<Photos><Photo Photo="http://img/12/a_L.JPG"/></Photos>)",
       {}},
      {"bad names",
       [&] {
         AddPhotos({u"a_L.JPG"_s});
         CreateRaw(QFile::encodeName(FImages.File(u"12/"_s)) + "g\xFF_L.JPG");
       },
       false, R"(<Photos><Photo Photo="http://img/12/a_L.JPG"/></Photos>)",
       u"Image file name skipped in \"%1\": not valid UTF-8 or holds control characters"_s.arg(
           folder)},
      {"folder is a file",
       [&] { FImages.Write(u"12"_s, "x"); },
       false,
       {},
       u"Image folder \"%1\" cannot be read: Not a directory"_s.arg(folder)},
      {"missing folder", [] {}, false, {}, {}},
      {"empty setting", [&] { AddPhotos({u"a_L.JPG"_s}); }, true, {}, {}},
  };
  const QString cwd = QDir::currentPath();
  for (const Case& c : cases) {
    SetUp();
    Clean();
    // By bytes: a name that is not UTF-8 is beyond QDir.
    std::filesystem::remove_all(QFile::encodeName(folder).toStdString());
    c.prepare();
    // Two documents under 400 bytes, then the one written.
    const QByteArray small =
        R"(<PriceLists><References><Hotels><Hotel ID="12"><PHOTOS/></Hotel></Hotels></References>)"
        "</PriceLists>";
    QueueAttempts({{small, 0, 1}, {small, 0, 1}, {PriceDocument(kHotel), 0, 1}});
    RunSettings settings = Style7();
    if (c.emptySetting) {
      settings.XmlImageFilesPath.clear();
      QDir::setCurrent(FImages.Path());
    }
    const size_t logged = FLog.Entries().size();
    ScriptedStyle7 worker(settings);
    worker.Execute();
    QDir::setCurrent(cwd);
    ASSERT_EQ(Files().size(), 1) << c.name << FLog.Text();
    const QByteArray hotel = FirstHotel(Files()[0]);
    EXPECT_EQ(
        hotel.toStdString(),
        c.photos.isEmpty()
            ? std::string(R"(<Hotel ID="12" Name="Sun &amp; Sea"/>)")
            : (R"(<Hotel ID="12" Name="Sun &amp; Sea">)" + c.photos + "</Hotel>").toStdString())
        << c.name;
    std::vector<QString> warnings;
    const auto entries = FLog.Entries();
    for (size_t i = logged; i < entries.size(); ++i)
      warnings.push_back(entries[i].Message);
    EXPECT_EQ(warnings, c.warning.isEmpty() ? std::vector<QString>{} : std::vector{c.warning})
        << c.name;
  }
}

// A group without price: its style-7 booking reads 'deleted', the style-2 booking of the same
// codes keeps its file, and the next group exports; in both runs.
TEST_F(TPriceListXMLStyle7Test, GroupWithoutPriceIsMarkedUnderStyle7Only)
{
  for (const bool early : {false, true}) {
    SetUp();
    Clean();
    AddGroup(2002, u"A/B"_s, u"UA"_s);
    Db().Exec(
        u"insert into CatXMLExp (CatPackID, Hotel, HolPack, Market, Operator, StyleNo, ExpDate, "
        "FileName, URL) values (0, 'ABC1', 'PK01', 'RU', 'OP1', 7, null, 'old', 'u'), "
        "(0, 'ABC1', 'PK01', 'RU', 'OP1', 2, '2019-03-01', 'two', 'u')"_s);
    QueueAttempts({{PriceDocument(kHotel), 0, 1}, {QByteArray(), 0, 0}});
    ScriptedStyle7 worker(Style7(early));
    worker.Execute();
    EXPECT_EQ(Files(), QStringList{u"Err_77_PK01_UA_OP1_S7_20190304_101500.XML"_s}) << early;
    EXPECT_EQ(GroupBookings(),
              (QStringList{u"A/B/PK01/UA/OP1 7 Err_77_PK01_UA_OP1_S7_20190304_101500.XML "
                           "http://h/x/Err_77_PK01_UA_OP1_S7_20190304_101500.XML"_s,
                           u"ABC1/PK01/RU/OP1 2 two u"_s, u"ABC1/PK01/RU/OP1 7 deleted u"_s}))
        << early;
  }
}

// The early-booking run's notice: 10 groups, 7 written, 2 without price, 1 raising.
TEST_F(TPriceListXMLStyle7Test, EarlyBookingShortfallSendsOneNotice)
{
  SmtpSink sink;
  // Groups in list order: M02, M03, X04 (raising), M05 .. M10, RU.
  for (int i = 2; i <= 10; ++i)
    AddGroup(2000 + i, u"ABC1"_s, (i == 4 ? u"X%1"_s : u"M%1"_s).arg(i, 2, 10, QChar(u'0')));
  const QByteArray big = PriceDocument(kHotel);
  QueueAttempts({{big, 0, 1},
                 {big, 0, 0},
                 {big, 0, 0},
                 {big, 0, 1},
                 {big, 0, 1},
                 {big, 0, 1},
                 {big, 0, 1},
                 {big, 0, 1},
                 {big, 0, 1}});
  RunSettings settings = Style7(true);
  settings.Fields.XMLErrMail = u"ops@t.test"_s;
  settings.Mail.SMTPServer = u"127.0.0.1"_s;
  settings.Mail.SMTPPort = sink.Port();
  ScriptedStyle7 worker(settings);
  worker.Execute();
  EXPECT_EQ(Files().size(), 7) << FLog.Text();
  const auto messages = sink.Records(u"message"_s, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s),
            u"An Error Occured While XML Files are Created. (INVIAX)"_s);
  EXPECT_TRUE(messages[0][u"body"_s].toString().contains(
      u"Style = INVIA ----- Total Price List Number of XML to be Created : 10 ----- Total "
      "Price List number of XML that is Created : 9 "_s))
      << messages[0][u"body"_s].toString().toStdString();
}

// A refused connection: the normal run announces the halt, the early-booking run writes the
// line every worker writes; then the reason.
TEST_F(TPriceListXMLStyle7Test, RefusedConnectionIsLoggedPerRun)
{
  for (const bool early : {false, true}) {
    RunSettings refused = Style7(early);
    refused.MainConnection.DataBaseName = u"no_such_database_s7"_s;
    const size_t before = FLog.Entries().size();
    if (early)
      TPriceListXMLStyleEB7(refused).Execute();
    else
      TPriceListXMLStyle7(refused).Execute();
    const auto entries = FLog.Entries();
    ASSERT_EQ(entries.size() - before, 2u) << FLog.Text();
    EXPECT_EQ(entries[before].Message,
              early ? u"Connection error for TPriceListXMLStyleEB7."_s
                    : u"Program is halting...Connection error for TPriceListXMLStyle7."_s);
    EXPECT_EQ(entries[before].Type, EventType::etError);
    EXPECT_TRUE(entries[before + 1].Message.contains(u"no_such_database_s7"_s))
        << entries[before + 1].Message.toStdString();
  }
}

// The backend killed before each statement of the image list, of a price-list attempt and of
// the presentations: each group still ends with one file holding all its photos and one booking.
TEST_F(TPriceListXMLStyle7Test, LostSessionAtEachStep)
{
  struct Case
  {
    QString component;
    int index;
    int group;  // the group (1 or 2) whose statement loses its session
  };
  // The image list is one statement; in the first group it is the first of the run's session.
  const std::vector<Case> cases = {{u"FileList"_s, 0, 1},
                                   {u"FileList"_s, 0, 2},
                                   {u"INVIAQry"_s, 0, 2},
                                   {u"INVIAQry"_s, 3, 2},
                                   {u"INVIAFacPresQry"_s, 0, 2}};
  for (const Case& c : cases) {
    const std::string name = c.component.toStdString() + ' ' + std::to_string(c.index) + " group " +
                             std::to_string(c.group);
    SetUp();
    Clean();
    AddGroup(2002, u"A/B"_s, u"UA"_s);
    AddPhotos({u"a_L.JPG"_s, u"b_L.JPG"_s});
    AddPhotos({u"s_L.JPG"_s}, u"77"_s);
    SetPresentations(kPresentations);
    SetPresentations(kPresentations, u"A/B"_s, u"UA"_s);
    QueueAttempts({{PriceDocument(kHotel), 0, 1}, {PriceDocument(kHotel), 0, 1}});
    ScriptedStyle7 worker(Style7());
    // In the case's group, once.
    int seen = 0;
    bool killed = false;
    worker.Observer = [&](const db::StatementEvent& e) {
      if (killed || !e.Before || e.Index != c.index || e.Component != c.component ||
          ++seen < c.group)
        return;
      killed = true;
      Db().Exec(u"select pg_terminate_backend(%1, 10000)"_s.arg(e.BackendPid));
    };
    worker.Execute();
    EXPECT_TRUE(killed) << name;
    ASSERT_EQ(Files(), (QStringList{u"ABC1_PK01_RU_OP1_S7_20190304_101500.XML"_s,
                                    u"Err_77_PK01_UA_OP1_S7_20190304_101500.XML"_s}))
        << name << FLog.Text();
    EXPECT_TRUE(
        FirstHotel(Files()[0])
            .contains(
                R"(<Photos><Photo Photo="http://img/12/a_L.JPG"/><Photo Photo="http://img/12/b_L.JPG"/></Photos>)"))
        << name << FirstHotel(Files()[0]).toStdString();
    EXPECT_TRUE(FirstHotel(Files()[0]).contains("<Presentations>")) << name;
    EXPECT_TRUE(FirstHotel(Files()[1]).contains(R"(<Presentations><![CDATA[Pool;Spa]])")) << name;
    EXPECT_TRUE(FirstHotel(Files()[1])
                    .contains(R"(<Photos><Photo Photo="http://img/77/s_L.JPG"/></Photos>)"))
        << name << FirstHotel(Files()[1]).toStdString();
    EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp where StyleNo = 7"_s), u"2"_s) << name;
  }
}

// Style 7's own classes with the real templates: the group's file holds its price, the
// facilities and the large photo in its first hotel reference and no placeholder, and is booked;
// requested again with the facilities gone, the presentations still come before the photos.
TEST_F(TPriceListXMLStyle7Test, RealTemplatesMergeAndBook)
{
  Db().Exec(
      u"insert into Facility (RecId, Name) values (1, 'Pool'), (2, 'Spa');\n"
      "insert into HotelFacility (Hotel, FacNo) values ('ABC1', 1), ('ABC1', 2);"_s);
  AddPhotos({u"a_L.JPG"_s, u"b_S.JPG"_s});
  TPriceListXMLStyle7 first(Style7());
  first.Execute();
  const QString name = u"ABC1_PK01_RU_OP1_S7_20190304_101500.XML"_s;
  ASSERT_EQ(Files(), QStringList{name}) << FLog.Text();
  const QByteArray document = FOut.Read(name);
  EXPECT_TRUE(
      document.startsWith(R"(<?xml version="1.0" encoding="utf-8"?><PriceLists><References>)"))
      << document.left(100).toStdString();
  EXPECT_FALSE(document.contains("ReplaceStr")) << document.toStdString();
  EXPECT_TRUE(document.contains(R"(SalePrice="1000.00")")) << document.toStdString();
  const QByteArray photos = R"(<Photos><Photo Photo="http://img/12/a_L.JPG"/></Photos>)";
  EXPECT_TRUE(
      FirstHotel(name).contains("<Presentations><![CDATA[Pool;Spa]]></Presentations>" + photos))
      << FirstHotel(name).toStdString();
  EXPECT_EQ(GroupBookings(), QStringList{u"ABC1/PK01/RU/OP1 7 %1 http://h/x/%1"_s.arg(name)});

  Db().Exec(u"truncate HotelFacility; update CatXMLExp set ExpDate = null"_s);
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(11, 0)));
  TPriceListXMLStyle7 second(Style7());
  second.Execute();
  const QString again = u"ABC1_PK01_RU_OP1_S7_20190304_110000.XML"_s;
  ASSERT_EQ(Files(), (QStringList{name, again})) << FLog.Text();
  EXPECT_TRUE(FirstHotel(again).contains("<Presentations><![CDATA[]]></Presentations>" + photos))
      << FirstHotel(again).toStdString();
  EXPECT_FALSE(FOut.Read(again).contains("ReplaceStr"));
}

// A list that a failed attempt left in the session is replaced, not added to: the next group's
// file has its own photos only.
TEST_F(TPriceListXMLStyle7Test, ListLeftByAFailedAttemptIsReplaced)
{
  AddGroup(2002, u"A/B"_s, u"YU"_s);
  AddPhotos({u"s_L.JPG"_s}, u"77"_s);
  AddPhotos({u"a_L.JPG"_s});
  QueueAttempts({{PriceDocument(kHotel), 0, 1}});
  ScriptedStyle7 worker(Style7());
  worker.Execute();
  ASSERT_EQ(Files(), QStringList{u"ABC1_PK01_RU_OP1_S7_20190304_101500.XML"_s}) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"division by zero"_s), 2) << FLog.Text();  // the group, the run
  EXPECT_EQ(FirstHotel(Files()[0]).toStdString(),
            R"(<Hotel ID="12" Name="Sun &amp; Sea"><Photos><Photo Photo="http://img/12/a_L.JPG"/>)"
            "</Photos></Hotel>");
}

// Style 7's runs launched by the scheduler with their real classes while the database refuses
// them.
class Style7LaunchTest : public StyleLaunchFixture<Style7LaunchTest>
{
protected:
  // The connection errors logged so far, each checked to be followed by the reason.
  QStringList ConnectionErrors() const
  {
    QStringList lines;
    const auto entries = FLog.Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].Message.contains(u"Connection error for"_s))
        continue;
      lines.push_back(entries[i].Message);
      EXPECT_EQ(entries[i].Type, EventType::etError) << entries[i].Message.toStdString();
      EXPECT_TRUE(i + 1 < entries.size() &&
                  entries[i + 1].Message.contains(u"no_such_database_l7"_s))
          << FLog.Text();
    }
    return lines;
  }
};

// Each launch of either run logs exactly its line, then the reason; the failed run leaves its
// timer armed, so the next tick launches it again: the normal run every minute, the
// early-booking run at its time on the next day.
TEST_F(Style7LaunchTest, RefusedDatabaseLogsEachRunsLineAndTheNextTickLaunchesAgain)
{
  const QString normal = u"Program is halting...Connection error for TPriceListXMLStyle7."_s;
  const QString early = u"Connection error for TPriceListXMLStyleEB7."_s;
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(6, 20, 30)));
  Start();
  PostRow(7, {{fiActive, 1}, {fiTimePeriod, 1}});
  FForm->DM->DataBaseName = u"no_such_database_l7"_s;
  AdvanceMinutes(3, 7);  // 06:21:30 .. 06:23:30
  EXPECT_EQ(ConnectionErrors(), QStringList(3, normal)) << FLog.Text();

  // The normal run off, the early-booking run at 06:30: once that day, again the next.
  PostRow(7, {{fiTimePeriod, 0}, {fiPEBExportTime, QTime(6, 30)}});
  FClock.SetWall(QDateTime(QDate(2019, 3, 4), QTime(6, 28, 30)));
  AdvanceMinutes(4, 7);  // 06:29:30 .. 06:32:30
  EXPECT_EQ(ConnectionErrors(), QStringList(3, normal) << early) << FLog.Text();
  FClock.SetWall(QDateTime(QDate(2019, 3, 5), QTime(6, 28, 30)));
  AdvanceMinutes(4, 7);
  EXPECT_EQ(ConnectionErrors(), QStringList(3, normal) << early << early) << FLog.Text();
}
