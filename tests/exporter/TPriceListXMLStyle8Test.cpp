/*
 * Checks the eighth price list style from the bytes it blanks to the archive it leaves in the
 * output folder. One plain test feeds byte windows straight to the blanking function; the fixture
 * tests queue documents in a database table, from which a procedure hands them to the style under
 * a set clock. They then compare the output folder, the scratch folder under TMPDIR, the event log
 * and the logged procedure calls. Database, log and clock are shared by the steps of a test, so
 * loops over cases clear or offset what an earlier pass left.
 */
#include "exporter/styles/TPriceListXMLStyle8.h"
#include "tests/exporter/StyleLaunchFixture.h"
#include "tests/support/ProcessLocale.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// The one entry of an archive: name, bytes and compression method; empty name when unreadable
// or not exactly one entry.
struct TEntry
{
  QString Name;
  QByteArray Data;
  zip_uint16_t Method = 0;
};
// Opens read-only and returns the default entry when the open fails or the count is not one, so a
// caller comparing the name fails instead of crashing.
TEntry ReadOnlyEntry(const QString& path)
{
  TEntry entry;
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!archive)
    return entry;
  zip_stat_t st;
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &st) == 0) {
    // The name points into memory owned by the archive, so it is copied before the archive is
    // released below.
    entry.Name = QString::fromUtf8(st.name);
    entry.Method = st.comp_method;
    entry.Data = QByteArray(qsizetype(st.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, 0, 0);
    zip_fread(file, entry.Data.data(), st.size);
    zip_fclose(file);
  }
  // Frees the archive without writing anything back, which suits a read-only check.
  zip_discard(archive);
  return entry;
}

// A document of size bytes: <Root><Hotels>, filler, </Hotels></Root>.
QByteArray Wrapped(int size)
{
  const QByteArray head = "<Root><Hotels>", tail = "</Hotels></Root>";
  QByteArray body;
  for (int i = 0; body.size() < size - head.size() - tail.size(); ++i)
    body += "<Hotel Code=\"H" + QByteArray::number(i % 10) + "\"/>";
  body.truncate(size - head.size() - tail.size());
  return head + body + tail;
}

}  // namespace

// Each case cuts the first and last 40 bytes from a document, lets the style blank them in place
// and builds the expected windows from the counts in the table. In the second case the opening
// tags take 10 + 8 = 18 bytes and the closing ones 4 + 4 = 8. In the last case byte 40 is the
// first half of a two-byte character; it is blanked as well, because the work goes by bytes and
// not by characters.
TEST(BlankXMLWrapperTest, BlanksUpToTheSecondTagFromEachEndAndAllFortyWithoutIt)
{
  struct Case
  {
    const char* What;
    QByteArray Document;
    int HeadBlanks;  // 40: all, with the warning
    int TailBlanks;
  } cases[] = {
      {"two wrapper tags", Wrapped(1030), 14, 16},
      {"tags of 10 and 8 bytes", "<ABCDEFGH><ABCDEF>" + QByteArray(100, 'y') + "</B></A>", 18, 8},
      {"one > in the first 40 bytes",
       "<A" + QByteArray(50, 'x') + ">" + QByteArray(60, 'y') + "</B></A>", 40, 8},
      {"one < in the last 40 bytes", "<A><B>" + QByteArray(100, 'y') + "<B" + QByteArray(45, 'z'),
       6, 40},
      {"a character of two bytes across byte 40",
       "<A" + QByteArray(37, 'x') + "\xC3\xA9" + QByteArray(60, 'y') + "</B></A>", 40, 8},
  };
  for (const Case& c : cases) {
    QByteArray head = c.Document.left(40), tail = c.Document.right(40);
    const TPriceListXMLStyle8::TBlanking blanking =
        TPriceListXMLStyle8::BlankXMLWrapper(head, tail);
    QByteArray expectedHead = c.Document.left(40), expectedTail = c.Document.right(40);
    // Replacing n bytes by n blanks keeps each window at 40 bytes, so the comparison also proves
    // that blanking never moves or shortens the text.
    expectedHead.replace(0, c.HeadBlanks, QByteArray(c.HeadBlanks, ' '));
    expectedTail.replace(40 - c.TailBlanks, c.TailBlanks, QByteArray(c.TailBlanks, ' '));
    EXPECT_EQ(head, expectedHead) << c.What;
    EXPECT_EQ(tail, expectedTail) << c.What;
    EXPECT_EQ(blanking.HeadAllBlank, c.HeadBlanks == 40) << c.What;
    EXPECT_EQ(blanking.TailAllBlank, c.TailBlanks == 40) << c.What;
  }
}

// Style 8 over a stand-in G7 procedure that returns the next queued document (NULL when none)
// and logs its calls like the back office's.
class TPriceListXMLStyle8Test : public StyleLaunchFixture<TPriceListXMLStyle8Test>
{
public:
  // The procedure logs its arguments first, then deletes the row with the lowest Seq, so documents
  // come back in the order they were queued. With an empty queue the delete returns no row, v_Doc
  // stays null and the result is NULL, which lets a test look at the arguments alone without
  // queueing anything.
  static void PrepareDatabase(TestDatabase& db)
  {
    db.Exec(
        u"create table G7Queue (Seq serial primary key, Doc text);"
        "create or replace function dbo.usp_PriceListForG7(p_Hotel text, p_HolPack text, "
        "p_Location text, p_Category text, p_BegDate timestamp, p_EndDate timestamp, "
        "p_Operator text, p_Market text) returns text language plpgsql as $$ "
        "declare v_Doc text; begin "
        "perform demo.LogCall('usp_PriceListForG7', jsonb_build_array(p_Hotel, p_HolPack, "
        "p_Location, p_Category, p_BegDate, p_EndDate, p_Operator, p_Market)); "
        "delete from G7Queue where Seq = (select min(Seq) from G7Queue) returning Doc into v_Doc; "
        "return v_Doc; end $$"_s);
  }

protected:
  void SetUp() override
  {
    StyleLaunchFixture::SetUp();
    // Rows left by an earlier test would be handed out before this test's own.
    Db().Exec(u"truncate G7Queue"_s);
    // The style makes its scratch folder under TMPDIR, named after the effective user id. Pointing
    // the variable at FTmp keeps runs away from the machine's real temporary folder and lets
    // FScratch predict the path.
    qputenv("TMPDIR", FTmp.Path().toUtf8());
    FScratch = FTmp.Path() + u"/hbxmlexport-%1"_s.arg(::geteuid());
  }
  void TearDown() override
  {
    // The variable belongs to the whole process, so it must not go on naming this test's folder
    // once the test is over.
    qunsetenv("TMPDIR");
    StyleLaunchFixture::TearDown();
  }
  // A null QByteArray becomes SQL NULL, while an empty but non-null one becomes an empty string;
  // the two are separate cases below. The text goes between single quotes unescaped, so a document
  // must not contain one; Wrapped uses double quotes.
  void Queue(const QByteArray& document) const
  {
    Db().Exec(document.isNull()
                  ? u"insert into G7Queue (Doc) values (null)"_s
                  : u"insert into G7Queue (Doc) values ('%1')"_s.arg(QString::fromUtf8(document)));
  }
  // Executes the style directly in the calling thread, so files, log and calls can be checked as
  // soon as this returns. The clock reading also names the archive: 2019-03-04 02:00:00 gives
  // S8_20190304_020000.zip.
  void RunAt(const QDateTime& now)
  {
    FClock.SetWall(now);
    RunSettings settings = Snapshot(u"TPriceListXMLStyle8"_s, 8);
    settings.Fields.XMLFilePath = FOut.Path();
    TPriceListXMLStyle8(settings).Execute();
  }
  // What the style folder holds, hidden files too.
  QStringList Published() const
  {
    return QDir(FOut.Path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  // A missing folder gives an empty list too, so an empty result alone does not prove that the
  // folder was made; ScratchMode tells the two apart.
  QStringList ScratchEntries() const
  {
    return QDir(FScratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
  }
  // Permission bits of the scratch path, or -1 when nothing is there. lstat looks at a link itself
  // and not at its target, so a link cannot pass for a private folder.
  int ScratchMode() const
  {
    struct stat info;
    return ::lstat(QFile::encodeName(FScratch).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                        : -1;
  }

  TempFolder FTmp;
  QString FScratch;
  const QDateTime kMorning{QDate(2019, 3, 4), QTime(2, 0)};
};

TEST_F(TPriceListXMLStyle8Test,
       ResultsArePublishedOnlyWholeCleanAndLargeEnoughAndLeaveNothingBehind)
{
  const QByteArray wrapped = Wrapped(1030);
  QByteArray withControl = wrapped;
  // Makes the input 1,031 bytes; the expected entry is the 1,030 bytes without the control
  // character.
  withControl.insert(500, '\x01');
  struct Case
  {
    const char* What;
    QByteArray Document;  // null: NULL
    bool Raise;
    QByteArray Entry;  // empty: no archive
    QString Message;   // an event-log entry the run writes
  } cases[] = {
      {"1,030 bytes", wrapped, false, wrapped, {}},
      {"U+0001 dropped", withControl, false, wrapped, {}},
      {"399 bytes", Wrapped(399), false, {}, u"G7: the result has 399 bytes; nothing published."_s},
      {"400 bytes", Wrapped(400), false, Wrapped(400), {}},
      {"NULL", QByteArray(), false, {}, u"G7: the result has 0 bytes; nothing published."_s},
      {"empty", QByteArray(""), false, {}, u"G7: the result has 0 bytes; nothing published."_s},
      {"a refusal",
       wrapped,
       true,
       {},
       u"G7: export failed: demo back office: usp_PriceListForG7 refused "_s},
  };
  for (const Case& c : cases) {
    // All cases run at the same clock time and so share one archive name; a file left by the case
    // before would look like this one's result.
    for (const QString& file : Published())
      QFile::remove(FOut.File(file));
    Db().Exec(u"truncate G7Queue; truncate demo.CallFault"_s);
    Queue(c.Document);
    if (c.Raise)
      Db().Exec(u"insert into demo.CallFault values ('usp_PriceListForG7', null, 'raise')"_s);
    // The NULL and empty cases expect the same message. Looking only at entries after this count
    // keeps the second from passing on the line logged by the first.
    const int entries = int(FLog.Entries().size());
    RunAt(kMorning);

    if (c.Entry.isEmpty()) {
      EXPECT_EQ(Published(), QStringList()) << c.What;
    } else {
      ASSERT_EQ(Published(), QStringList{u"S8_20190304_020000.zip"_s}) << c.What << FLog.Text();
      const TEntry entry = ReadOnlyEntry(FOut.File(u"S8_20190304_020000.zip"_s));
      EXPECT_EQ(entry.Name, u"S8_20190304_020000.XML"_s) << c.What;
      EXPECT_EQ(entry.Method, ZIP_CM_DEFLATE) << c.What;
      QByteArray expected = c.Entry;
      // The 14 bytes of opening tags and 16 bytes of closing tags become blanks, so the entry
      // keeps the length of the document.
      expected.replace(0, 14, QByteArray(14, ' '));
      expected.replace(expected.size() - 16, 16, QByteArray(16, ' '));
      EXPECT_EQ(entry.Data, expected) << c.What;
    }
    // A case without a message starts as satisfied. The others need a new entry that begins with
    // the text; a prefix is enough because the refusal goes on after it.
    bool logged = c.Message.isEmpty();
    const std::vector<EventLogCapture::Entry> all = FLog.Entries();
    for (size_t i = size_t(entries); i < all.size(); ++i)
      if (all[i].Message.startsWith(c.Message) && !c.Message.isEmpty())
        logged = true;
    EXPECT_TRUE(logged) << c.What << FLog.Text();
    EXPECT_EQ(ScratchEntries(), QStringList()) << c.What;
    // The scratch folder itself outlives the run with mode 0700; just its contents are removed.
    EXPECT_EQ(ScratchMode(), 0700) << c.What;
  }
  // The next day's run publishes after a refusal.
  Db().Exec(u"truncate demo.CallFault"_s);
  Queue(wrapped);
  RunAt(kMorning.addDays(1));
  EXPECT_EQ(Published(), QStringList{u"S8_20190305_020000.zip"_s});
}

// The end is the start plus 365 days by the calendar. From 2019-03-04 the span includes
// 2020-02-29, so it ends on 2020-03-03 and not on 03-04; from 2020-02-29 it ends on 2021-02-28. No
// document is queued, since the logged arguments are all that is compared.
TEST_F(TPriceListXMLStyle8Test, TheRangeIsTodayToThreeHundredSixtyFiveCalendarDaysLater)
{
  struct Case
  {
    QDate Today;
    const char* Args;
  } cases[] = {
      {QDate(2019, 3, 4),
       R"([null, null, null, null, "2019-03-04T00:00:00", "2020-03-03T00:00:00", null, "HOLLAND"])"},
      {QDate(2019, 10, 27),
       R"([null, null, null, null, "2019-10-27T00:00:00", "2020-10-26T00:00:00", null, "HOLLAND"])"},
      {QDate(2020, 2, 29),
       R"([null, null, null, null, "2020-02-29T00:00:00", "2021-02-28T00:00:00", null, "HOLLAND"])"},
  };
  for (const Case& c : cases) {
    Db().Exec(u"truncate demo.CallLog"_s);
    // One second before midnight shows that the time of day is dropped: both bounds must still be
    // 00:00:00 and the date must not roll over.
    RunAt(QDateTime(c.Today, QTime(23, 59, 59)));
    EXPECT_EQ(Calls(u"usp_PriceListForG7"_s), QStringList{QString::fromUtf8(c.Args)});
  }
}

TEST_F(TPriceListXMLStyle8Test, AScratchFolderThatIsNotPrivateIsRefusedAndLeftAlone)
{
  TempFolder target;
  struct Case
  {
    const char* What;
    // A failed ASSERT in here leaves the lambda, not the test, which then goes on to run the style
    // and reports further failures.
    std::function<void()> Plant;
    QString Reason;
  } cases[] = {
      {"a link",
       [&] {
         ASSERT_EQ(::symlink(QFile::encodeName(target.Path()).constData(),
                             QFile::encodeName(FScratch).constData()),
                   0);
       },
       u"a symbolic link"_s},
      {"mode 0755",
       [&] {
         // The umask can take bits away from the mode given to mkdir, so chmod sets exactly 0755
         // afterwards.
         ASSERT_EQ(::mkdir(QFile::encodeName(FScratch).constData(), 0755), 0);
         ::chmod(QFile::encodeName(FScratch).constData(), 0755);
       },
       u"mode 0755"_s},
      {"another owner",
       [&] {
         ASSERT_EQ(::mkdir(QFile::encodeName(FScratch).constData(), 0700), 0);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(QFile::encodeName(FScratch).constData(), 65534, 65534), 0);
         }
       },
       u"owned by user 65534"_s},
  };
  for (const Case& c : cases) {
    if (QString(c.Reason).contains(u"65534"_s) && ::geteuid() != 0)
      continue;  // only root can plant a folder of another user
    ::unlink(QFile::encodeName(FScratch).constData());
    // The unlink above removes a planted link and fails on a real folder, which is removed here.
    // In the other order the recursive removal could reach through the link into target.
    QDir(FScratch).removeRecursively();
    c.Plant();
    Queue(Wrapped(1030));
    RunAt(kMorning);
    // Each case has its own reason text, so a count of one cannot come from an earlier case.
    EXPECT_EQ(FLog.Count(u"G7: export failed: scratch folder \"%1\" is not private (%2)"_s.arg(
                  FScratch, c.Reason)),
              1)
        << c.What << FLog.Text();
    EXPECT_EQ(Published(), QStringList()) << c.What;
    // Nothing may have been written through the link into the folder it points to.
    EXPECT_TRUE(target.Entries().isEmpty()) << c.What;
  }
}

// The system's reasons in the log read the same on every machine, whatever the process locale.
TEST_F(TPriceListXMLStyle8Test, ASystemReasonIsEnglishInAnyLocale)
{
  const QString missing = FTmp.Path() + u"/missing"_s;
  // The parent of the scratch folder does not exist, so making the folder fails with a system
  // error whose text the log has to carry.
  qputenv("TMPDIR", missing.toUtf8());
  ProcessLocale locale("de_DE.UTF-8");
  // Without the locale the reason would be English anyway and the test would prove nothing.
  ASSERT_TRUE(locale.Active()) << "the locale de_DE.UTF-8 is missing (scripts/setup makes it)";
  Queue(Wrapped(1030));
  RunAt(kMorning);
  EXPECT_EQ(FLog.Count(u"G7: export failed: scratch folder \"%1/hbxmlexport-%2\" cannot be made: "
                       "No such file or directory"_s.arg(missing)
                           .arg(::geteuid())),
            1)
      << FLog.Text();
  EXPECT_EQ(Published(), QStringList());
}

TEST_F(TPriceListXMLStyle8Test, AKilledRunsLeftoversGoAndAMissingFolderPublishesNothing)
{
  // The planted folder must have mode 0700, or the run would refuse it as not private instead of
  // clearing it.
  ASSERT_EQ(::mkdir(QFile::encodeName(FScratch).constData(), 0700), 0);
  FTmp.Write(u"hbxmlexport-%1/S8_20190303_020000.XML"_s.arg(::geteuid()), "<old/>");
  // The output folder gets a hidden partial archive, which the next run must remove, and a
  // finished one of the same day, which it must keep.
  FOut.Write(u".S8_20190303_020000.zip.k3x9.tmp"_s, "partial");
  FOut.Write(u"S8_20190303_020000.zip"_s, "published earlier");
  Queue(Wrapped(1030));
  RunAt(kMorning);
  EXPECT_EQ(ScratchEntries(), QStringList());
  EXPECT_EQ(Published(), QStringList({u"S8_20190303_020000.zip"_s, u"S8_20190304_020000.zip"_s}));

  // The style's folder gone: the archive cannot be written, nothing is left.
  RunSettings settings = Snapshot(u"TPriceListXMLStyle8"_s, 8);
  settings.Fields.XMLFilePath = FOut.Path() + u"/gone"_s;
  Queue(Wrapped(1030));
  TPriceListXMLStyle8(settings).Execute();
  EXPECT_EQ(FLog.Count(u"G7: export failed: "_s + FOut.Path() + u"/gone/S8_"_s), 1) << FLog.Text();
  EXPECT_EQ(ScratchEntries(), QStringList());
}

// Goes through the form and its timers instead of calling Execute. The clock starts at 01:59:00
// with the export time at 02:00, so advancing 60,000 ms reaches the launch. The row has fiZip 0,
// yet a zip is expected.
TEST_F(TPriceListXMLStyle8Test, TheDailyLaunchPublishesOnceAndARefusedDatabaseStillEndsTheRun)
{
  FClock.SetWall(kMorning.addSecs(-60));
  Start();
  PostRow(8, {{fiActive, 1}, {fiZip, 0}, {fiPEBExportTime, QTime(2, 0)}});
  Queue(Wrapped(1030));
  int changes = 0;
  QObject::connect(FForm.get(), &TMainForm::RunNowButtonsChanged, [&] { ++changes; });
  EXPECT_TRUE(FForm->IsRunNowEnabled(u"G7"_s));
  FTimers.Advance(60000);  // 02:00:00: the run starts, its button goes off until it ends
  EXPECT_FALSE(FForm->IsRunNowEnabled(u"G7"_s));
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(WaitUntilIdle(8));
  EXPECT_TRUE(FForm->IsRunNowEnabled(u"G7"_s));
  EXPECT_GE(changes, 2);
  // A further minute shows that the launch does not repeat: there is still one archive and one
  // procedure call.
  AdvanceMinutes(1, 8);  // 02:01:00
  EXPECT_EQ(Published(), QStringList{u"S8_20190304_020000.zip"_s}) << FLog.Text();
  EXPECT_EQ(Calls(u"usp_PriceListForG7"_s).size(), 1);
  EXPECT_EQ(FLog.Count(u"G7 Started At :04.03.2019 02:00"_s), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"G7 Finished At :04.03.2019 02:00"_s), 1) << FLog.Text();

  // The second run is started by hand and cannot connect. It logs the connection error and its
  // finish but no start, so the start count stays at 1 while the finish count rises to 2, and
  // WaitUntilIdle still sees it end.
  FForm->DM->DataBaseName = u"no_such_database_s8"_s;
  FForm->RunNow(u"G7"_s);
  ASSERT_TRUE(WaitUntilIdle(8));
  EXPECT_EQ(FLog.Count(u"Connection error for TPriceListXMLStyle8."_s), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"G7 Started At :"_s), 1) << FLog.Text();
  EXPECT_EQ(FLog.Count(u"G7 Finished At :"_s), 2) << FLog.Text();
}

// One killed session is made good by a repeat, and the archive appears; with two the run gives up.
// The clock is not set here, so the archive name comes from the fixture's own time, 10:15:00.
TEST_F(TPriceListXMLStyle8Test, ALostSessionIsRepeatedOnceAndASecondLossPublishesNothing)
{
  for (int kills : {1, 2}) {
    for (const QString& file : Published())
      QFile::remove(FOut.File(file));
    Db().Exec(u"truncate G7Queue"_s);
    // Two documents are queued so that the repeated call finds one even if the lost call already
    // took the first.
    Queue(Wrapped(1030));
    Queue(Wrapped(1030));
    RunSettings settings = Snapshot(u"TPriceListXMLStyle8"_s, 8);
    settings.Fields.XMLFilePath = FOut.Path();
    TPriceListXMLStyle8 worker(settings);
    // The observer has to be in place before Execute, which is why the worker is a named object
    // here and not a temporary as in RunAt.
    worker.Observer = Killer(u"StyleG7Qry"_s, kills);
    worker.Execute();
    if (kills == 1) {
      EXPECT_EQ(Published(), QStringList{u"S8_20190304_101500.zip"_s}) << FLog.Text();
    } else {
      EXPECT_EQ(Published(), QStringList()) << FLog.Text();
      // The log is not cleared between the passes, so a count of one also shows that the pass with
      // a single loss logged no failure.
      EXPECT_EQ(FLog.Count(u"G7: export failed: "_s), 1) << FLog.Text();
    }
    EXPECT_EQ(ScratchEntries(), QStringList()) << kills;
  }
}

TEST_F(TPriceListXMLStyle8Test, AcrossASummerTimeChangeTheRangeStillEndsAtMidnight)
{
  // A process of its own in Berlin time: 2019-10-27 has 25 hours there, and 8,760 hours from its
  // midnight would land at 23:00.
  QProcess run;
  // Starts from the current environment so that the child keeps whatever else it needs, then
  // replaces the time zone.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"TZ"_s, u"Europe/Berlin"_s);
  environment.insert(u"TMPDIR"_s, FTmp.Path());
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun"),
            {Db().Name(), FOut.Path(), u"8"_s, u"0"_s, u"2019-10-27 12:00:00"_s});
  // False after 60 seconds or when the program could not be started; the exit code is worth
  // reading only after this.
  ASSERT_TRUE(run.waitForFinished(60000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
  // The child worked on the same database, so its call shows up in this test's log. The span
  // crosses two autumn changes and one spring change, so it lasts 8,761 hours, one more than 365
  // times 24.
  EXPECT_EQ(Calls(u"usp_PriceListForG7"_s),
            QStringList{u"[null, null, null, null, \"2019-10-27T00:00:00\", "
                        "\"2020-10-26T00:00:00\", null, \"HOLLAND\"]"_s});
}
