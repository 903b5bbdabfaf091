/*
 * Follows the job table from its SQLite file into memory and back: loading old, new and damaged
 * files, filling in default rows, checked posts, and a save that replaces the file by a rename.
 * MakeFile and Query go to sqlite3 directly, so input and output are judged without the table's
 * own reading and writing. FaultyFiles stands between the table and the disk, where it counts the
 * steps or makes one of them fail. A save is accepted only after a successful load, so the tests
 * load first.
 */
#include "data/TJobTable.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/ProcessZone.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The name must exist in the source tree: a file that does not open reads as empty, and an empty
// text means "no file" in the cases of the first test.
QByteArray Fixture(const QString& name)
{
  QFile file(QStringLiteral(HB_SOURCE_DIR "/tests/data/jobtable/") + name);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// Writes a job-table file the way another program would: an SQLite database file made by the
// SQL text.
void MakeFile(const QString& path, const QByteArray& sql)
{
  sqlite3* db = nullptr;
  // Opening creates the file when it is missing. A failed ASSERT leaves only this helper, not the
  // test that called it.
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_close(db);
}

// Returns the result as one text, with | between columns, a line break between rows and the word
// NULL for a null, so that NULL and an empty text stay apart. The file is opened read-only, so a
// check can neither create nor change it. A statement that does not prepare gives no rows and
// therefore an empty text.
QString Query(const QString& path, const char* sql)
{
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  QStringList rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    QStringList columns;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
      columns.push_back(
          sqlite3_column_type(stmt, c) == SQLITE_NULL
              ? u"NULL"_s
              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
    rows.push_back(columns.join(u'|'));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows.join(u'\n');
}

// Keeps the table's own order, so a comparison also checks where each row stands.
std::vector<int> Styles(const TJobTable& table)
{
  std::vector<int> styles;
  for (const TJobRow& row : table.Rows())
    styles.push_back(row.Style());
  return styles;
}

}  // namespace

class TJobTableTest : public ::testing::Test
{
protected:
  // Only names the file. Until a test makes it, a load of this path takes the "no file" way and
  // yields the default rows.
  QString Path() const { return FHome.File(u"XMLExport.qmf"_s); }
  TempFolder FHome;
};

TEST_F(TJobTableTest, LoadsMigratesAndCompletesWithoutTouchingTheFile)
{
  struct Case
  {
    const char* name;
    QByteArray sql;  // empty: no file
    std::vector<int> styles;
  };
  // Missing styles are not always added: a file with 1-7 gains 8 to 11, but one with 1-7, 10 and
  // 11 stays without 8 and 9, and the 16-field file stays without 3 and keeps 5 before 4. No file,
  // or a table without rows, gives all eleven. A table with nothing but the Style column is
  // accepted too.
  const std::vector<Case> cases = {
      {"no file", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"16 fields", Fixture(u"jobtable-16fields.sql"_s), {1, 2, 5, 4, 6, 7, 8, 9, 10, 11}},
      {"18 fields", Fixture(u"jobtable-18fields.sql"_s), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"reordered", Fixture(u"jobtable-reordered.sql"_s), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"older layout, no rows",
       Fixture(u"jobtable-empty-old.sql"_s),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"styles 1-7",
       "CREATE TABLE TblXMLExport (Style SMALLINT);"
       "INSERT INTO TblXMLExport VALUES (1),(2),(3),(4),(5),(6),(7);",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"styles 1-7, 10, 11",
       "CREATE TABLE TblXMLExport (Style SMALLINT);"
       "INSERT INTO TblXMLExport VALUES (1),(2),(3),(4),(5),(6),(7),(10),(11);",
       {1, 2, 3, 4, 5, 6, 7, 10, 11}},
  };
  for (const Case& c : cases) {
    TempFolder home;
    const QString path = home.File(u"XMLExport.qmf"_s);
    if (!c.sql.isEmpty())
      MakeFile(path, c.sql);
    const QByteArray before = home.Read(u"XMLExport.qmf"_s);
    const QStringList entries = home.Entries();
    FaultyFiles files;
    TJobTable table(files);
    const Status loaded = table.Load(path);
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.Message().toStdString();
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_EQ(Styles(table), c.styles) << c.name;
    EXPECT_EQ(home.Read(u"XMLExport.qmf"_s), before) << c.name;
    EXPECT_EQ(home.Entries(), entries) << c.name;
    // The sum is 0 only if none of the three steps ran: migrated fields and added rows stay in
    // memory until a save.
    EXPECT_EQ(files.Opens + files.Writes + files.Renames, 0) << c.name;
    // The load reads through the same file access, so the count above watches it.
    if (!c.sql.isEmpty()) {
      EXPECT_GT(files.Reads, 0) << c.name;
    }
  }
}

TEST_F(TJobTableTest, TheLoadReadsThroughItsFileAccessAndRemovesAKilledSavesTemporaries)
{
  MakeFile(Path(), Fixture(u"jobtable-16fields.sql"_s));
  FaultyFiles failing;
  failing.Fail = FaultyFiles::read;
  TJobTable unreadable(failing);
  // The injected error comes back with the path and the system's text, which shows that the load
  // does not go round its file access.
  EXPECT_EQ(unreadable.Load(Path()).Message(),
            u"Cannot read job table file \"%1\": Input/output error"_s.arg(Path()));

  // The load removes only the first of these. A temporary file of this table is named by a dot,
  // the table's file name, a middle part and .tmp; the second name has no middle part and the
  // third belongs to another file.
  FHome.Write(u".XMLExport.qmf.3kq0v1.tmp"_s, "half a save");
  FHome.Write(u".XMLExport.qmf.tmp"_s, "not the writer's name");
  FHome.Write(u".HbDataProvider.INI.3kq0v1.tmp"_s, "the settings file's");
  TJobTable table;
  ASSERT_TRUE(table.Load(Path()));
  EXPECT_EQ(FHome.Entries(), (QStringList{u".HbDataProvider.INI.3kq0v1.tmp"_s,
                                          u".XMLExport.qmf.tmp"_s, u"XMLExport.qmf"_s}));
}

TEST_F(TJobTableTest, DefaultRowsAndTheOlderFilesValues)
{
  TJobTable table;
  ASSERT_TRUE(table.Load(Path()));
  const TJobRow row = *table.RowOfStyle(4);
  EXPECT_EQ(row.Int(fiActive), 0);
  EXPECT_EQ(row.Int(fiTimePeriod), 10);
  EXPECT_EQ(row.Int(fiZip), 1);
  // A valid but empty value and an invalid one are different things here: the default FilePath is
  // an empty text, while the fields in the loop below have no value and would be saved as NULL.
  EXPECT_TRUE(row.Values[fiFilePath].isValid());
  EXPECT_EQ(row.Text(fiFilePath), QString());
  EXPECT_EQ(row.Text(fiErrMail), QString());
  for (TJobFieldIndex field : {fiHotelBase, fiIncPEB, fiPEBExportTime, fiLastRun, fiURL, fiB2B,
                               fiB2C, fiMarket, fiImageFilesPath, fiImageFilesUrl, fiThreadCount})
    EXPECT_FALSE(row.Values[field].isValid()) << JobFields()[field].Name;
  EXPECT_FALSE(FHome.Exists(u"XMLExport.qmf"_s));

  MakeFile(Path(), Fixture(u"jobtable-16fields.sql"_s));
  // The same object is loaded again, so the rows of the file have to replace the default rows from
  // above.
  ASSERT_TRUE(table.Load(Path()));
  const TJobRow old = *table.RowOfStyle(1);
  EXPECT_EQ(old.Text(fiFilePath), u"/srv/export/Köln"_s);
  EXPECT_EQ(old.PEBExportTime(), QTime(6, 30));
  EXPECT_EQ(old.LastRun(), QDateTime(QDate(2019, 3, 4), QTime(10, 15)));
  EXPECT_EQ(old.Text(fiImageFilesUrl), u"http://h/img"_s);
  // The older layout has no ThreadCount, so the field stays without a value instead of getting a
  // number.
  EXPECT_FALSE(old.Values[fiThreadCount].isValid());
  ASSERT_TRUE(table.Save());
  // The save brings the older file to the current layout of 17 columns, in this fixed order.
  EXPECT_EQ(
      Query(Path(), "select name from pragma_table_info('TblXMLExport')"),
      u"Style\nActive\nTimePeriod\nHotelBase\nIncPEB\nZip\nPEBExportTime\nLastRun\n"
      "FilePath\nErrMail\nURL\nB2B\nB2C\nMarket\nImageFilesPath\nImageFilesUrl\nThreadCount"_s);
  // Times are written as hours, minutes and seconds, and the last run as date, space and time. The
  // new ThreadCount column is NULL in the old rows.
  EXPECT_EQ(Query(Path(),
                  "select Style, FilePath, PEBExportTime, LastRun, ThreadCount from "
                  "TblXMLExport where Style in (1, 5) order by rowid"),
            u"1|/srv/export/Köln|06:30:00|2019-03-04 10:15:00|NULL\n"
            "5|/srv/export/ex|23:59:00|2019-03-06 12:30:45|NULL"_s);
  // ThreadCount is never narrowed to 16 bits.
  MakeFile(FHome.File(u"newer.qmf"_s), Fixture(u"jobtable-18fields.sql"_s));
  ASSERT_TRUE(table.Load(FHome.File(u"newer.qmf"_s)));
  // 70000 is above 32767; cut to 16 bits it would come back as 70000 - 65536 = 4464.
  EXPECT_EQ(table.RowOfStyle(1)->Int(fiThreadCount), 70000);
}

TEST_F(TJobTableTest, UnreadableFilesAreReportedAndNeverReplaced)
{
  struct Case
  {
    const char* name;
    std::function<void(const QString&)> make;
    QString reason;
  };
  const std::vector<Case> cases = {
      {"random bytes",
       [](const QString& path) {
         // Computed, so each run gets the same bytes: i = 0 gives 13 and i = 1 gives 7932 % 251 =
         // 151, which is not how the header of an SQLite file begins.
         QByteArray bytes(4096, 0);
         for (int i = 0; i < bytes.size(); ++i)
           bytes[i] = char((i * 7919 + 13) % 251);
         QFile f(path);
         f.open(QIODevice::WriteOnly);
         f.write(bytes);
       },
       u"file is not a database"_s},
      {"empty",
       [](const QString& path) {
         // Opening for writing is enough to leave a file of 0 bytes. SQLite itself takes such a
         // file for a new, empty database, and a missing file gives default rows, so this state
         // needs its own refusal.
         QFile f(path);
         f.open(QIODevice::WriteOnly);
       },
       u"the file is empty"_s},
      {"cut in half",
       [](const QString& path) {
         // 400 rows with a note of 900 characters make about 360,000 bytes, spread over many
         // pages. Cutting the file in half keeps the header intact but loses pages that the table
         // still refers to, so the damage shows only while reading.
         MakeFile(path,
                  "CREATE TABLE TblXMLExport (Style SMALLINT, Note VARCHAR(1000));"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                  " INSERT INTO TblXMLExport SELECT i, printf('%.900c', 'x') FROM n;");
         QFile f(path);
         f.open(QIODevice::ReadWrite);
         f.resize(f.size() / 2);
       },
       u"database disk image is malformed"_s},
      {"no table", [](const QString& path) { MakeFile(path, "CREATE TABLE Other (x INTEGER);"); },
       u"no table TblXMLExport"_s},
      {"a directory", [](const QString& path) { QDir().mkdir(path); }, u"Is a directory"_s},
      {"bad value",
       [](const QString& path) { MakeFile(path, Fixture(u"jobtable-badvalue.sql"_s)); },
       u"row 2, field Active: \"abc\" is not an integer"_s},
  };
  for (const Case& c : cases) {
    TempFolder home;
    const QString path = home.File(u"XMLExport.qmf"_s);
    c.make(path);
    const QByteArray before = home.Read(u"XMLExport.qmf"_s);
    const QStringList entries = home.Entries();
    FaultyFiles files;
    TJobTable table(files);
    const Status loaded = table.Load(path);
    EXPECT_EQ(loaded.Message(), u"Cannot read job table file \"%1\": %2"_s.arg(path, c.reason))
        << c.name;
    EXPECT_FALSE(table.IsLoaded());
    // Nothing of a partly read file is kept: the "bad value" case fails at row 2, and even then no
    // row remains.
    EXPECT_EQ(table.RowCount(), 0) << c.name;
    // Saving now would put a table without rows in place of a file that may still be repaired, so
    // the save is refused until a load succeeds.
    EXPECT_EQ(table.Save().Message(),
              u"Job table not saved: \"%1\" was not loaded at start-up"_s.arg(path));
    EXPECT_EQ(home.Read(u"XMLExport.qmf"_s), before) << c.name;
    EXPECT_EQ(home.Entries(), entries) << c.name;
    EXPECT_EQ(files.Opens + files.Writes + files.Renames, 0) << c.name;
  }
}

TEST_F(TJobTableTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
  for (FaultyFiles::Step step : {FaultyFiles::write, FaultyFiles::fsync, FaultyFiles::rename}) {
    TempFolder home;
    const QString path = home.File(u"XMLExport.qmf"_s);
    MakeFile(path, Fixture(u"jobtable-16fields.sql"_s));
    const QByteArray before = home.Read(u"XMLExport.qmf"_s);
    FaultyFiles files;
    TJobTable table(files);
    ASSERT_TRUE(table.Load(path));
    // Set after the load, so that only the save meets the failure.
    files.Fail = step;
    const Status saved = table.Save();
    EXPECT_TRUE(saved.Message().startsWith(u"Cannot save job table file \""_s + path + u"\": "_s))
        << saved.Message().toStdString();
    // The new content goes to a temporary file first, and only the rename puts it in place. A
    // failure in any of the three steps therefore leaves the old bytes, and the temporary file is
    // removed again.
    EXPECT_EQ(home.Read(u"XMLExport.qmf"_s), before) << step;
    EXPECT_EQ(home.Entries(), QStringList{u"XMLExport.qmf"_s}) << step;
    // The next good save writes the table.
    files.Fail = FaultyFiles::none;
    EXPECT_TRUE(table.Save());
    // The current layout has 17 columns, so the count shows that this save really replaced the
    // older file.
    EXPECT_EQ(Query(path, "select count(*) from pragma_table_info('TblXMLExport')"), u"17"_s);
  }
}

TEST_F(TJobTableTest, WritesAreCheckedNamedAndRoundTrip)
{
  TJobTable table;
  ASSERT_TRUE(table.Load(Path()));
  int changes = 0;
  QObject::connect(&table, &TJobTable::Changed, [&](int) { ++changes; });

  ASSERT_TRUE(table.SetLastRun(2, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))));
  // Covers the values that are easily mixed up: a time given as text, a 0 that must not become the
  // default 10, an invalid variant for NULL next to an empty text, and a negative number.
  ASSERT_TRUE(table.PostFields(2, {{fiActive, 1},
                                   {fiTimePeriod, 0},
                                   {fiPEBExportTime, u"06:30"_s},
                                   {fiFilePath, u"/srv/Ölmühle/Москва"_s},
                                   {fiURL, QVariant()},
                                   {fiErrMail, u""_s},
                                   {fiThreadCount, -1},
                                   {fiMarket, QString(150, u'M')}}));
  // One signal for SetLastRun and one for the whole post of eight fields, not one for each field.
  EXPECT_EQ(changes, 2);

  struct Refused
  {
    TJobFieldIndex field;
    QVariant value;
    QString message;
  };
  // The limits are those of the columns: 40000 is above the largest 16-bit number, and 201
  // characters are one too many for FilePath. LastRun is changed through SetLastRun only, and
  // Style is the key by which the row is found, so a post takes neither.
  const std::vector<Refused> refused = {
      {fiActive, 40000, u"style 2, field Active: 40000 is out of range -32768..32767"_s},
      {fiTimePeriod, u"ten"_s, u"style 2, field TimePeriod: \"ten\" is not an integer"_s},
      {fiFilePath, QString(201, u'x'), u"style 2, field FilePath: 201 characters, more than 200"_s},
      {fiPEBExportTime, u"25:99"_s,
       u"style 2, field PEBExportTime: \"25:99\" is not a date-time"_s},
      {fiLastRun, QDateTime::currentDateTime(), u"style 2, field LastRun is not posted"_s},
      {fiStyle, 3, u"style 2, field Style is not posted"_s},
  };
  // A refused post leaves the row as it was: the reload below still finds Active 1, TimePeriod 0
  // and 06:30.
  for (const Refused& r : refused)
    EXPECT_EQ(table.PostFields(2, {{r.field, r.value}}).Message(), r.message);
  // The table has rows for styles 1 to 11, and a post to a style without a row fails instead of
  // adding one.
  EXPECT_FALSE(table.PostFields(12, {{fiActive, 1}}));

  ASSERT_TRUE(table.Save());
  TJobTable again;
  ASSERT_TRUE(again.Load(Path()));
  const TJobRow row = *again.RowOfStyle(2);
  EXPECT_EQ(row.Int(fiActive), 1);
  // A stored 0 is a value, so the 10 passed here must not take its place.
  EXPECT_EQ(row.Int(fiTimePeriod, 10), 0);
  EXPECT_EQ(row.PEBExportTime(), QTime(6, 30));
  EXPECT_EQ(row.LastRun(), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));  // survives the post
  EXPECT_EQ(row.Text(fiFilePath), u"/srv/Ölmühle/Москва"_s);
  // NULL and the empty text are still two different values after the way through the file.
  EXPECT_FALSE(row.Values[fiURL].isValid());
  EXPECT_TRUE(row.Values[fiErrMail].isValid());
  EXPECT_EQ(row.Int(fiThreadCount), -1);
  EXPECT_EQ(row.Text(fiMarket).size(), 150);
  EXPECT_EQ(Query(Path(), "select PEBExportTime, LastRun from TblXMLExport where Style = 2"),
            u"06:30:00|2030-01-02 03:04:05"_s);
}

TEST_F(TJobTableTest, ClientSwitchesRemoveRowsInMemoryUntilTheNextSave)
{
  struct Case
  {
    bool keep8, keep9;
    std::vector<int> styles;
  };
  const std::vector<Case> cases = {
      {false, false, {1, 2, 3, 4, 5, 6, 7, 10, 11}},
      {true, false, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}},
      {true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    TempFolder home;
    const QString path = home.File(u"XMLExport.qmf"_s);
    TJobTable table;
    ASSERT_TRUE(table.Load(path));
    // Puts all eleven rows on disk first, so that the count after the switches can show whether
    // the file was touched.
    ASSERT_TRUE(table.Save());
    table.ApplyClientSwitches(c.keep8, c.keep9);
    EXPECT_EQ(Styles(table), c.styles);
    // Still 11, although the table in memory may have only 9 by now; the next save brings the file
    // to the same number.
    EXPECT_EQ(Query(path, "select count(*) from TblXMLExport"), u"11"_s);
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(Query(path, "select count(*) from TblXMLExport"), QString::number(c.styles.size()));
  }
}

// A file the sqlite3 client left in WAL mode is read when its log holds nothing more; while the
// log still holds changes the load is refused with the way to mend it. Neither touches the file.
TEST_F(TJobTableTest, AFileInWalModeIsReadOrRefusedWithTheMend)
{
  const QByteArray sql =
      "PRAGMA journal_mode=wal;"
      "CREATE TABLE TblXMLExport (Style SMALLINT, FilePath VARCHAR(200));"
      "INSERT INTO TblXMLExport VALUES (1, '/out/1'), (2, '/out/2');";
  MakeFile(Path(), sql);  // closed: the log is checkpointed and removed, the mode stays
  const QByteArray closed = FHome.Read(u"XMLExport.qmf"_s);
  // Byte 18 of an SQLite header is 2 for WAL mode and 1 for a rollback journal. Without this check
  // the test could pass on an ordinary file.
  ASSERT_EQ(closed[18], 2) << "not a WAL-mode file";
  {
    TJobTable table;
    const Status loaded = table.Load(Path());
    ASSERT_TRUE(loaded) << loaded.Message().toStdString();
    ASSERT_GE(table.Rows().size(), 2u);
    EXPECT_EQ(table.Rows()[1].Text(fiFilePath), u"/out/2"_s);
    EXPECT_EQ(FHome.Read(u"XMLExport.qmf"_s), closed);
  }

  // Another program holds it open with a change in its log.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(Path()).constData(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "UPDATE TblXMLExport SET FilePath = '/new' WHERE Style = 2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(FHome.Exists(u"XMLExport.qmf-wal"_s));
  // The update is only in the log so far, so the main file has its old bytes. Reading it alone
  // would give /out/2 for style 2 instead of /new, which is why the load has to refuse it.
  const QByteArray open = FHome.Read(u"XMLExport.qmf"_s);
  TJobTable table;
  const Status refused = table.Load(Path());
  // Closed only after the load: closing the last connection moves the log into the file and
  // removes it, and the load would then have nothing to refuse.
  sqlite3_close(writer);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(table.IsLoaded());
  EXPECT_TRUE(refused.Message().contains(u"WAL mode"_s)) << refused.Message().toStdString();
  EXPECT_TRUE(refused.Message().contains(u"pragma journal_mode=delete"_s))
      << refused.Message().toStdString();
  EXPECT_EQ(open, closed);
}

// A last run at a local midnight that the zone skips (America/Santiago, 2024-09-08) keeps its
// date: it moves to 01:00, not to the date that stands for "no date".
TEST_F(TJobTableTest, ALastRunInASkippedHourKeepsItsDate)
{
  // Set before the load and kept until the end, because both the loaded times and the expected
  // ones are local times.
  ProcessZone zone("America/Santiago");
  MakeFile(Path(),
           "CREATE TABLE TblXMLExport (Style SMALLINT, LastRun DATETIME);"
           "INSERT INTO TblXMLExport VALUES (1, '2024-09-08 00:00:00'),"
           "(2, '2024-09-07 00:00:00');");
  TJobTable table;
  const Status loaded = table.Load(Path());
  ASSERT_TRUE(loaded) << loaded.Message().toStdString();
  ASSERT_GE(table.Rows().size(), 2u);
  EXPECT_EQ(table.Rows()[0].LastRun(), QDateTime(QDate(2024, 9, 8), QTime(1, 0)));
  // Midnight exists on the day before, so this row must stay at 00:00; it shows that only the
  // skipped hour is moved.
  EXPECT_EQ(table.Rows()[1].LastRun(), QDateTime(QDate(2024, 9, 7), QTime(0, 0)));
}
