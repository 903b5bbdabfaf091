/*
 * Runs TCorvidXML end to end on a seeded database and a temporary home folder, then checks the
 * reported history, the files written and what the run leaves behind. A test puts zipped fixtures
 * in the source folder with Archive, calls Run, and compares the (message, market) pairs in order.
 * The fixture's fixed clock ties things together: it decides which archives belong to the day and
 * how the output is named. FOnReport lets a test inspect or change files in the middle of a run.
 * The table tests push many cases through one fixture, so they call Fresh before arranging a case.
 */
#include "common/ScopeExit.h"
#include "common/SystemError.h"
#include "tests/common/QtPrinters.h"
#include "tests/corvid/FeedFixture.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The Case lambdas of the tables work on a TCorvidXMLTest&, which reaches the public fixture
// members they use; Fresh is protected and is called by the test body on itself.
class TCorvidXMLTest : public FeedFixture<TCorvidXMLTest>
{
protected:
  // Empty source and target folders, a docs folder and no report hook: the start of a table's
  // next case.
  void Fresh()
  {
    // The cases share one clock date, so an archive left by the previous case would be read again
    // by the next run.
    for (const QString& name : QDir(Source()).entryList(QDir::Files))
      QFile::remove(Source() + u'/' + name);
    // Removed as a whole because some cases put folders here, which deleting files would leave in
    // place. The folder may already be gone, so the result is not checked.
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    // Needed after the case that deletes docs; where the folder exists this changes nothing. Its
    // content is not cleared, as the cases themselves check that it ends up empty.
    QDir().mkpath(FHome.File(u"docs"_s));
    FOnReport = {};
  }
};

// The output name puts the day before the month: 21 March 2019 gives 2019-21-03, whereas the
// archives carry 20190321. It follows FNow, so moving the fixture's clock means changing this too.
const QString kFile = u"CZLUMOMAR_2019-21-03.xml"_s;

// True when Text is Pattern, in which each '*' stands for any text.
bool Matches(const QString& Pattern, const QString& Text)
{
  // Empty pieces are kept, so a star at either end counts: "*hotelroom*" splits into "",
  // "hotelroom", "" and joins to ".*hotelroom.*".
  QStringList pieces = Pattern.split(u'*');
  // The messages contain brackets and dots; unescaped, "[H2]" would be a character class matching
  // a single H or 2.
  for (QString& piece : pieces)
    piece = QRegularExpression::escape(piece);
  // Anchoring makes a pattern without a star a plain equality test, down to the trailing space of
  // the general errors. The option lets a star run across line breaks, which database messages can
  // contain.
  const QRegularExpression pattern(QRegularExpression::anchoredPattern(pieces.join(u".*"_s)),
                                   QRegularExpression::DotMatchesEverythingOption);
  return pattern.match(Text).hasMatch();
}

// Got with each message that matches its expected pattern replaced by the pattern, so that
// EXPECT_EQ(Matched(got, want), want) shows only the entries that differ.
std::vector<TCorvidXMLTest::Entry> Matched(std::vector<TCorvidXMLTest::Entry> got,
                                           const std::vector<TCorvidXMLTest::Entry>& want)
{
  // Entries are paired by position, so order matters. Surplus or absent entries are left alone and
  // make the caller's comparison fail by length. A message under the wrong market keeps its real
  // text.
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i].second == want[i].second && Matches(want[i].first, got[i].first))
      got[i].first = want[i].first;
  return got;
}

TEST_F(TCorvidXMLTest, WithoutArchivesEachMarketGetsAnEmptyFile)
{
  Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s, {}, u"20190320"_s);  // yesterday's: not read
  // The leading space and the empty item between the commas are part of the test: the list still
  // yields exactly two markets.
  const auto history = Run(u" CZLUMOMAR,,SKTAVIMAR"_s);
  const std::vector<Entry> expected = {{u"Bitti"_s, u"CZLUMOMAR"_s}, {u"Bitti"_s, u"SKTAVIMAR"_s}};
  EXPECT_EQ(history, expected);
  // The declaration is checked on the raw bytes, because Tree loads and saves the document again
  // and would show the saver's declaration instead of the file's.
  const QByteArray bytes = FHome.Read(u"out/"_s + kFile);
  EXPECT_TRUE(bytes.startsWith(R"(<?xml version="1.0" encoding="utf-8"?>)")) << bytes.constData();
  EXPECT_EQ(
      Tree(Out() + u'/' + kFile),
      R"(<?xml version="1.0" encoding="utf-8"?><tour_operator name="Demo Tours" id="CZLUMOMAR"><accommodations/></tour_operator>)");
  EXPECT_EQ(ZipEntries(Out() + u'/' + kFile + u".zip"_s), QStringList{kFile});
  EXPECT_TRUE(FHome.Exists(u"out/SKTAVIMAR_2019-21-03.xml.zip"_s));
  EXPECT_EQ(Sessions().Count(), 0);
}

TEST_F(TCorvidXMLTest, ArchivesOfOneHotelMergeIntoOneAccommodation)
{
  const QString pk1 = Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
  const QString pk2 = Archive(u"h1-pk2.xml"_s, u"CZLUMOMAR"_s);
  // While the second archive is read, the first one's document lies in a private folder of the
  // run, private itself, and nothing else does (no temporary file of its writing is left).
  std::optional<QStringList> scratch;
  // The optional tells a hook that did not get this far from a folder that was empty: without a
  // value, the comparison after the run fails.
  FOnReport = [&](const THistory& h) {
    if (h.Message != u"[%1] File in progress"_s.arg(pk2))
      return;
    const QDir docs(FHome.File(u"docs"_s));
    const QStringList folders = docs.entryList({u"corvid.*"_s}, QDir::Dirs);
    // ASSERT leaves just this lambda, not the test. The run then goes on, and scratch stays
    // without a value.
    ASSERT_EQ(folders.size(), 1);
    const QDir folder(docs.filePath(folders[0]));
    // Hidden entries are listed too, so that a temporary file with a leading dot would show up.
    scratch = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(folder.path()).constData(), &info), 0);
    // The mask drops the file type bits: a folder's 040700 becomes 0700, a regular file's 0100600
    // becomes 0600.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(folder.filePath(u"1.xml"_s)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  };
  const auto history = Run(u"CZLUMOMAR"_s);
  // The hook refers to locals of this test, while the member holding it lives longer than they do.
  FOnReport = {};
  EXPECT_EQ(scratch, QStringList{u"1.xml"_s});

  EXPECT_EQ(Tree(Out() + u'/' + kFile),
            Tree(QStringLiteral(HB_SOURCE_DIR "/tests/data/corvid/h1-merged.xml")));
  const std::vector<Entry> expected = {
      {u"[%1] File in progress"_s.arg(pk1), u"CZLUMOMAR"_s},
      {u"[%1] File in progress"_s.arg(pk2), u"CZLUMOMAR"_s},
      {u"[%1] 2 prices without a room left out"_s.arg(pk2), u"CZLUMOMAR"_s},
      {u"Bitti"_s, u"CZLUMOMAR"_s}};
  EXPECT_EQ(history, expected);
  EXPECT_TRUE(Docs().isEmpty()) << Docs().join(u' ').toStdString();
  EXPECT_EQ(Sessions().Count(), 0) << "every session the run opened is gone";
}

TEST_F(TCorvidXMLTest, ALaterArchiveOfTheSamePairReplacesTheEarlierAndAPathMayServeTwoMarkets)
{
  // In name order: the CZLUMOMAR archive, then the one that names both markets.
  Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
  // After the common part of the names '.' comes before '_', so this archive is the later of the
  // two. Its changed price tells which one won.
  Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR_ILEXCZ"_s,
          [](QString s) { return s.replace(u"SalePrice=\"500\""_s, u"SalePrice=\"555\""_s); });
  const auto history = WithoutProgress(Run(u"CZLUMOMAR,ILEXCZ"_s));
  EXPECT_EQ(history, (std::vector<Entry>{{u"Bitti"_s, u"CZLUMOMAR"_s}, {u"Bitti"_s, u"ILEXCZ"_s}}));
  const QString cz = QString::fromUtf8(Tree(Out() + u'/' + kFile));
  // One trip means that the later archive replaced the pair instead of adding to it. The space in
  // the search text keeps out elements whose names merely begin with "trip".
  EXPECT_EQ(cz.count(u"<trip "_s), 1);
  EXPECT_TRUE(cz.contains(u"price=\"555\""_s));
  EXPECT_FALSE(cz.contains(u"price=\"500\""_s));
  const QString ilex = QString::fromUtf8(Tree(Out() + u"/ILEXCZ_2019-21-03.xml"_s));
  // The same archive gives a translated label here, while CZLUMOMAR keeps the occupancy text as it
  // stands.
  EXPECT_TRUE(ilex.contains(u"name=\"Cena za 2 dospělé osoby + 1 dítě\""_s)) << ilex.toStdString();
  EXPECT_TRUE(ilex.contains(u"validity_to=\"\""_s)) << "PK1 is not on sale in ILEXCZ";
  EXPECT_TRUE(Docs().isEmpty());
}

TEST_F(TCorvidXMLTest, BadInputIsReportedAndTheRunGoesOn)
{
  struct Case
  {
    const char* Name;
    std::function<QStringList(TCorvidXMLTest&)> Arrange;  // the expected entries but "Bitti"
    // Whether the market's XML exists as a regular file after the run. A skipped archive or hotel
    // still leaves a file, whereas an error that ends the market's archives or its merge leaves
    // none.
    bool FileWritten;
  };
  const Case cases[] = {
      {"malformed",
       [](TCorvidXMLTest& t) {
         return QStringList{
             u"[%1] xml couldnt open"_s.arg(t.Archive(u"broken.xml"_s, u"CZLUMOMAR"_s))};
       },
       true},
      {"an archive without its XML",
       [](TCorvidXMLTest& t) {
         // The entry is called other.xml, not x_20190321_CZLUMOMAR.xml after the zip's stem as
         // Archive would name it; the report is the same as for malformed XML.
         const QString zip = t.Source() + u"/x_20190321_CZLUMOMAR.zip"_s;
         EXPECT_TRUE(WriteZipArchiveFromBytes(zip, u"other.xml"_s, "<PriceLists/>").IsOk());
         return QStringList{u"[%1] xml couldnt open"_s.arg(zip)};
       },
       true},
      {"an unsafe archive",
       [](TCorvidXMLTest& t) {
         // The entry's path climbs out of its folder, and the checks after the run look for
         // evil.xml in the home folder and its parent. The upper-case suffix also shows that such
         // a name is picked up, since a report is expected.
         const QString zip = t.Source() + u"/e_20190321_CZLUMOMAR.ZIP"_s;
         EXPECT_TRUE(WriteZipArchiveFromBytes(zip, u"../evil.xml"_s, "<PriceLists/>").IsOk());
         return QStringList{u"[%1] xml couldnt open"_s.arg(zip)};
       },
       true},
      {"no pictures",
       [](TCorvidXMLTest& t) {
         t.Archive(u"h2.xml"_s, u"CZLUMOMAR"_s);
         return QStringList{u"[H2] Images or descriptions not completed."_s};
       },
       true},
      {"empty hotel code",
       [](TCorvidXMLTest& t) {
         t.Archive(u"nohotel.xml"_s, u"CZLUMOMAR"_s);
         return QStringList{u"[] Images or descriptions not completed."_s};
       },
       true},
      {"a city not in the location list",
       [](TCorvidXMLTest& t) {
         // This report carries "RWDestination Error" in place of the market, hence the '|' in the
         // expected text. Its message ends like a progress line, which is why WithoutProgress
         // makes an exception for it. chopped(4) swaps ".zip" for ".xml" in the path.
         const QString zip = t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s, [](QString s) {
           return s.replace(u"City=\"20\""_s, u"City=\"99\""_s);
         });
         return QStringList{
             u"[%1] File in progress|RWDestination Error"_s.arg(zip.chopped(4) + u".xml"_s)};
       },
       true},
      {"a Night that is no integer",
       [](TCorvidXMLTest& t) {
         // badnight sorts before h1-pk2, so the error ends the reading before the second archive.
         // Otherwise that archive's "2 prices without a room left out" would appear in the
         // history.
         t.Archive(u"h1-pk2.xml"_s, u"CZLUMOMAR"_s);
         t.Archive(u"badnight.xml"_s, u"CZLUMOMAR"_s);
         return QStringList{u"General Error : [Night \"7a\" is not an integer (hotel H1)] "_s};
       },
       false},
      {"a PriceRecID that is no integer",
       [](TCorvidXMLTest& t) {
         // "1e2" is 100 to a floating-point parser, but it has to be refused as an integer.
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s, [](QString s) {
           return s.replace(u"PriceRecID=\"121\""_s, u"PriceRecID=\"1e2\""_s);
         });
         return QStringList{
             u"General Error : [PriceRecID \"1e2\" is not an integer (hotel H1)] "_s};
       },
       false},
      {"a CheckIn that is no date",
       [](TCorvidXMLTest& t) {
         // 30 February is well formed but not in the calendar. Including the Night in the search
         // text limits the edit to check-ins with that pair of values.
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s, [](QString s) {
           return s.replace(u"2019-06-01T00:00:00\" Night=\"14\""_s,
                            u"2019-02-30T00:00:00\" Night=\"14\""_s);
         });
         return QStringList{
             u"General Error : [CheckIn \"2019-02-30T00:00:00\" is not a date (hotel H1)] "_s};
       },
       false},
      {"docs missing",
       [](TCorvidXMLTest& t) {
         QDir(t.FHome.File(u"docs"_s)).removeRecursively();
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
         return QStringList{
             u"General Error : [%1/docs: %2] "_s.arg(t.FHome.Path(), SystemReason(ENOENT))};
       },
       false},
      {"a scratch document unreadable at the merge",
       [](TCorvidXMLTest& t) {
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
         const QString pk2 = t.Archive(u"h1-pk2.xml"_s, u"CZLUMOMAR"_s);
         const QString docs = t.FHome.File(u"docs"_s);
         // While the second archive is read, the first one's document is spoilt: the merge
         // skips its pair and still takes the second.
         t.FOnReport = [&t, pk2, docs](const THistory& h) {
           if (h.Message == u"[%1] File in progress"_s.arg(pk2)) {
             // value(0) gives an empty string when no folder is found, so the ASSERT on opening
             // reports the problem instead of an index running out of range.
             const QStringList folders = QDir(docs).entryList({u"corvid.*"_s}, QDir::Dirs);
             QFile doc(docs + u'/' + folders.value(0) + u"/1.xml"_s);
             ASSERT_TRUE(doc.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 << doc.fileName().toStdString();
             doc.write("no document");
           } else if (h.Message == u"Bitti") {
             // "Bitti" comes after the market's file is written, so the merged result can already
             // be read inside the hook.
             const QString merged = QString::fromUtf8(Tree(t.Out() + u'/' + kFile));
             EXPECT_FALSE(merged.contains(u"<trip code=\"PK1\""_s)) << merged.toStdString();
             EXPECT_TRUE(merged.contains(u"<trip code=\"PK2\""_s)) << merged.toStdString();
           }
         };
         // The star stands for the part of the scratch folder's name that the test cannot know
         // beforehand.
         return QStringList{u"[%1] 2 prices without a room left out"_s.arg(pk2),
                            u"[%1/corvid.*/1.xml] file not found in docs"_s.arg(docs)};
       },
       true},
      {"the target folder missing",
       [](TCorvidXMLTest& t) {
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
         QDir(t.Out()).removeRecursively();
         return QStringList{
             u"General Error : [%1/%2: %3] "_s.arg(t.Out(), kFile, SystemReason(ENOENT))};
       },
       false},
      {"a folder where the market's file goes",
       [](TCorvidXMLTest& t) {
         t.Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
         // The inner folder x keeps the blocking folder from being empty, so it cannot simply be
         // replaced by a file.
         QDir().mkpath(t.Out() + u'/' + kFile + u"/x"_s);
         return QStringList{
             u"General Error : [%1/%2: %3] "_s.arg(t.Out(), kFile, SystemReason(EISDIR))};
       },
       false},
      {"a folder where the archive goes",
       [](TCorvidXMLTest& t) {
         // Without archives the market still gets its empty XML, which is written before the zip
         // step fails; therefore the file is expected along with the error.
         QDir().mkpath(t.Out() + u'/' + kFile + u".zip/x"_s);
         return QStringList{u"General Error : [*] "_s};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Has to come before Arrange, which may delete folders or set the report hook for its case.
    Fresh();
    const QStringList expected = c.Arrange(*this);
    std::vector<Entry> want;
    // "message|market" names its own market; an entry without '|' belongs to CZLUMOMAR.
    for (const QString& e : expected)
      want.emplace_back(e.section(u'|', 0, 0),
                        e.contains(u'|') ? e.section(u'|', 1) : u"CZLUMOMAR"_s);
    want.emplace_back(u"Bitti"_s, u"CZLUMOMAR"_s);
    EXPECT_EQ(Matched(WithoutProgress(Run(u"CZLUMOMAR"_s)), want), want);
    FOnReport = {};
    // isFile is false for a folder of that name, so the case that blocks the file with a folder
    // can expect false.
    EXPECT_EQ(QFileInfo(Out() + u'/' + kFile).isFile(), c.FileWritten);
    EXPECT_TRUE(Docs().isEmpty()) << Docs().join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(FHome.File(u"evil.xml"_s)));
    EXPECT_FALSE(QFile::exists(FHome.Path() + u"/../evil.xml"_s));
    EXPECT_EQ(Sessions().Count(), 0);
  }
}

// A step that cannot read the back office ends the market with the general error and the step's
// message. At the market's start (the login, the static lists, a server that cannot be reached)
// the market ends there, without "Bitti"; while an archive is written the archives and the merge
// end, and the market still reports "Bitti". No file, scratch document or session stays.
TEST_F(TCorvidXMLTest, AReadThatFailsEndsTheMarketWithItsMessage)
{
  struct Case
  {
    const char* Name;
    // SQL that breaks the step and SQL that mends it; none: the server cannot be reached.
    std::pair<QString, QString> Fault;
    QString Message;  // of the general error; '*' stands for any text
    bool Bitti;
  };
  // Both statements take the table name twice: HotelRoom is renamed to HotelRoomGone and back.
  const auto renamed = [](const char* table) {
    const QString name = QString::fromLatin1(table);
    return std::pair{u"alter table %1 rename to %1Gone"_s.arg(name),
                     u"alter table %1Gone rename to %1"_s.arg(name)};
  };
  // PostgreSQL folds unquoted names to lower case, hence "*hotelroom*" for HotelRoom. For the
  // hotel's id the column is first widened to bigint, as 5000000000 exceeds the 32-bit maximum of
  // 2147483647; the mending SQL restores the value 500 before narrowing the type, since the
  // conversion would fail with the large value still there.
  const Case cases[] = {
      {"the login", renamed("AgencyUser"), u"*agencyuser*"_s, false},
      {"the room list", renamed("HotelRoom"), u"*hotelroom*"_s, false},
      {"the board list", renamed("HotelBoard"), u"*hotelboard*"_s, false},
      {"the location list",
       {u"alter table Location rename column Village to VillageGone"_s,
        u"alter table Location rename column VillageGone to Village"_s},
       u"*village*"_s,
       false},
      {"the server", {}, u"*%1*"_s.arg(FHome.Path()), false},
      {"the text categories", renamed("HotelTextCat"), u"Hotel text categories could not be read"_s,
       true},
      {"the presentations", renamed("HotelPres"), u"*hotelpres*"_s, true},
      {"the hotel's id",
       {u"alter table Hotel alter column RecID type bigint; "
        "update Hotel set RecID = 5000000000 where Code = 'H1'"_s,
        u"update Hotel set RecID = 500 where Code = 'H1'; "
        "alter table Hotel alter column RecID type integer"_s},
       u"\"5000000000\" is not a valid 32-bit integer"_s,
       true},
      {"the pictures", renamed("HotelPict"), u"*hotelpict*"_s, true},
      {"the rooms' beds", renamed("HotelAccom"), u"*hotelaccom*"_s, true},
      {"the catalogue", renamed("CatPackMarket"), u"*catpackmarket*"_s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
    if (c.Fault.first.isEmpty()) {
      // A socket folder without a server.
      db::ConnectionSettings down = Db().Settings();
      down.ServerName = FHome.Path();
      // The connection may still be open from the case before; closing it makes the run connect
      // anew with the changed settings.
      FConnection->Close();
      FConnection->SetSettings(down);
    } else {
      Db().Exec(c.Fault.first);
    }
    // Runs at the end of the loop's pass, even if Run throws, so that the next case starts from an
    // intact schema and a reachable server.
    const ScopeExit mend([&] {
      if (c.Fault.first.isEmpty())
        FConnection->SetSettings(Db().Settings());
      else
        Db().Exec(c.Fault.second);
    });

    std::vector<Entry> want = {{u"General Error : [%1] "_s.arg(c.Message), u"CZLUMOMAR"_s}};
    if (c.Bitti)
      want.emplace_back(u"Bitti"_s, u"CZLUMOMAR"_s);
    EXPECT_EQ(Matched(WithoutProgress(Run(u"CZLUMOMAR"_s)), want), want);
    // Holds for the cases that report "Bitti" as well: that message alone does not mean a file was
    // written.
    EXPECT_FALSE(FHome.Exists(u"out/"_s + kFile));
    EXPECT_FALSE(FHome.Exists(u"out/"_s + kFile + u".zip"_s));
    EXPECT_TRUE(Docs().isEmpty()) << Docs().join(u' ').toStdString();
    EXPECT_EQ(Sessions().Count(), 0);
  }
}

TEST_F(TCorvidXMLTest, AMarketWithoutALoginEndsAloneWithoutBitti)
{
  Archive(u"h1-pk1.xml"_s, u"CZLUMOMAR"_s);
  Archive(u"h1-pk1.xml"_s, u"SKTAVIMAR"_s);
  FSettings.Logins.erase(u"SKTAVIMAR"_s);
  // Differs from the stored "Secret" in the case of one letter, so this also pins down that
  // passwords are compared case-sensitively.
  FSettings.Logins[u"ILEXSK"_s].Password = u"secret"_s;
  QDir().mkpath(FHome.File(u"docs/corvid.x1"_s));  // a killed run's folder
  // The failing markets stand first and last, so CZLUMOMAR has to succeed after an error in the
  // same run.
  const auto history = WithoutProgress(Run(u"SKTAVIMAR,CZLUMOMAR,ILEXSK"_s));
  const std::vector<Entry> expected = {
      {u"General Error : [No section \"Corvid Login SKTAVIMAR\" in the settings file] "_s,
       u"SKTAVIMAR"_s},
      {u"Bitti"_s, u"CZLUMOMAR"_s},
      {u"General Error : [Wrong password is entered!] "_s, u"ILEXSK"_s}};
  EXPECT_EQ(history, expected);
  EXPECT_FALSE(FHome.Exists(u"out/SKTAVIMAR_2019-21-03.xml"_s));
  EXPECT_FALSE(FHome.Exists(u"out/ILEXSK_2019-21-03.xml"_s));
  EXPECT_TRUE(FHome.Exists(u"out/CZLUMOMAR_2019-21-03.xml.zip"_s));
  EXPECT_TRUE(Tree(Out() + u'/' + kFile).contains(R"(<accommodation code="H1")"));
  // This covers the corvid.x1 folder planted above too: a run also clears away what an earlier one
  // left.
  EXPECT_TRUE(Docs().isEmpty()) << Docs().join(u' ').toStdString();
}

TEST_F(TCorvidXMLTest, PriceLabelsFollowTheMarketsLanguage)
{
  struct Case
  {
    const char* Market;
    const char* Occupancy;
    const char* Label;
  };
  // The word forms change with the number: in ILEXSK one adult is "dospelá osoba" and two are
  // "dospelé osoby". CZLUMOMAR and ILEXHR pass the text through, and so does ILEXCZ for "2 adl",
  // because the lower-case unit is not recognised.
  const Case cases[] = {
      {"ILEXSK", "2 Adl + 1 Chd", "Cena za 2 dospelé osoby + 1 dieťa"},
      {"ILEXSK", "1 Adl + 2 Chd", "Cena za 1 dospelá osoba + 2 deti"},
      {"ILEXCZ", "2 Adl + 2 Chd", "Cena za 2 dospělé osoby + 2 děti"},
      {"ILEXCZ", "2 Adl + 1 Chd", "Cena za 2 dospělé osoby + 1 dítě"},
      {"SKTAVIMAR", "1 Adl", "Cena za 1 dospělou osobu"},
      {"SKTAVIMAR", "9 Adl", "Cena za 9 dospělé osoby"},
      {"CZLUMOMAR", "2 Adl + 1 Chd", "2 Adl + 1 Chd"},
      {"ILEXHR", "2 Adl", "2 Adl"},
      {"ILEXCZ", "2 adl", "2 adl"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TCorvidXML::PriceLabel(QString::fromUtf8(c.Occupancy), QString::fromUtf8(c.Market))
                  .toUtf8(),
              QByteArray(c.Label))
        << c.Market << " " << c.Occupancy;
}

TEST_F(TCorvidXMLTest, DatesAndBoardsAsThePriceListGivesThem)
{
  // A check-in over the new year; a price list without board references; an occupancy in ILEXSK.
  Archive(u"h1-pk1.xml"_s, u"ILEXSK"_s, [](QString s) {
    // Seven nights from 28 December end on 4 January, so date_to must move into 2020.
    s.replace(u"2019-06-01T00:00:00\" Night=\"14\""_s, u"2019-12-28T00:00:00\" Night=\"7\""_s);
    // The option lets the expression span the lines between the opening and closing tags.
    return s.replace(QRegularExpression(u"<Boards>.*</Boards>"_s,
                                        QRegularExpression::DotMatchesEverythingOption),
                     u"<Boards/>"_s);
  });
  const auto history = WithoutProgress(Run(u"ILEXSK"_s));
  EXPECT_EQ(history, (std::vector<Entry>{{u"Bitti"_s, u"ILEXSK"_s}}));
  const QString text = QString::fromUtf8(Tree(Out() + u"/ILEXSK_2019-21-03.xml"_s));
  EXPECT_TRUE(text.contains(u"<boarding id=\"1\"/>"_s)) << "no board reference: empty trip board";
  EXPECT_TRUE(text.contains(
      u"<date code=\"2\" board=\"AI\" validity_to=\"\" date_from=\"2019-12-28\" date_to=\"2020-01-04\"><offer_type id=\"1\">Katalog</offer_type></date>"_s))
      << text.toStdString();
  EXPECT_FALSE(text.contains(u"<price "_s)) << "dates without a board reference get no prices";
  // The ILEXSK login has no homepage host of its own, so the link uses DefaultHomepageHost; 500 is
  // the RecID of hotel H1.
  EXPECT_TRUE(text.contains(
      u"<homepage>http://www.example/themes/Lumo/HotelResult.aspx?HotelId=500</homepage>"_s));
}

}  // namespace
