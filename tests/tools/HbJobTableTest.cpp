/*
 * Runs the job-table tool as a separate process and checks its exit status, its standard error and
 * the file it leaves. RowOf loads that file through TJobTable, so the tests compare parsed fields
 * and not raw bytes. The first test writes twice to one home, and its second half relies on what
 * the first write stored. The second test gives each refused call a fresh folder.
 */
#include "data/TJobTable.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tool as the demo and the tests run it, in a home folder of the test's.
struct ToolRun
{
  int Status = -1;
  QString Error;
};

ToolRun HbJobTable(const QStringList& arguments)
{
  ProgramRun run(QString{});
  run.SetProgram(QStringLiteral(HB_BINARY_DIR "/tools/HbJobTable"));
  EXPECT_TRUE(run.Run(arguments));
  // A crash becomes -1, which matches none of the statuses 0, 1 and 2 that the tests expect.
  return {run.Crashed() ? -1 : run.ExitCode(), run.Error()};
}

TJobRow RowOf(const TempFolder& home, int style)
{
  TJobTable table;
  // ASSERT_TRUE would not compile here, as it returns without a value; the checks record the
  // failure and value_or lets the caller go on with a default row.
  EXPECT_TRUE(table.Load(home.File(QString::fromLatin1(TJobTable::kFileName))));
  const std::optional<TJobRow> row = table.RowOfStyle(style);
  EXPECT_TRUE(row.has_value()) << style;
  return row.value_or(TJobRow{});
}

}  // namespace

TEST(HbJobTableTest, WriteSetsTheStylesFieldsAndLeavesTheOtherRows)
{
  TempFolder home;
  const ToolRun first = HbJobTable(
      {u"write"_s, home.Path(), u"3"_s, u"Active=1"_s, u"TimePeriod=5"_s, u"PEBExportTime=06:30"_s,
       u"Zip=0"_s, u"FilePath="_s + home.File(u"out"_s), u"url=http://localhost/x?a=b"_s,
       u"ErrMail=ops@example.org"_s, u"ThreadCount=4"_s});
  ASSERT_EQ(first.Status, 0) << first.Error.toStdString();
  TJobRow row = RowOf(home, 3);
  EXPECT_EQ(row.Int(fiActive), 1);
  EXPECT_EQ(row.Int(fiTimePeriod), 5);
  EXPECT_EQ(row.PEBExportTime(), QTime(6, 30));
  EXPECT_EQ(row.Int(fiZip, -1), 0);
  EXPECT_EQ(row.Text(fiFilePath), home.File(u"out"_s));
  EXPECT_EQ(row.Text(fiURL), u"http://localhost/x?a=b"_s);  // only the first "=" splits
  EXPECT_EQ(row.Text(fiErrMail), u"ops@example.org"_s);
  EXPECT_EQ(row.Int(fiThreadCount), 4);
  // Style 1 was not named in the write, and the home had no file before, so its row shows the
  // default table's values.
  const TJobRow other = RowOf(home, 1);
  EXPECT_EQ(other.Int(fiActive), 0);
  EXPECT_EQ(other.Int(fiZip), 1);

  // A second write changes only what it names; an empty value makes a time NULL.
  const ToolRun second = HbJobTable({u"write"_s, home.Path(), u"3"_s, u"PEBExportTime="_s});
  ASSERT_EQ(second.Status, 0) << second.Error.toStdString();
  row = RowOf(home, 3);
  EXPECT_FALSE(row.PEBExportTime().isValid());
  EXPECT_EQ(row.Int(fiTimePeriod), 5);
  EXPECT_EQ(row.Text(fiFilePath), home.File(u"out"_s));
}

TEST(HbJobTableTest, RefusedWritesNameTheReasonAndWriteNothing)
{
  struct Case
  {
    QStringList Arguments;  // after "write <home>"
    int Status;
    QString Reason;
  };
  // Zip=yes follows a valid Active=1, so one bad value has to hold back the good one as well.
  // Style 99 parses as a number and is refused only at the table, while "one" already fails to
  // parse. The empty case leaves only "write" and the home, too few arguments, hence the usage
  // text and status 2.
  const Case cases[] = {
      {{u"1"_s, u"Colour=red"_s}, 1, u"there is no field \"Colour\""_s},
      {{u"1"_s, u"Style=2"_s}, 1, u"Style is not written"_s},
      {{u"1"_s, u"LastRun=2030-01-01 10:00"_s}, 1, u"LastRun is not written"_s},
      {{u"1"_s, u"Active"_s}, 1, u"\"Active\" is no <Field>=<value>"_s},
      {{u"1"_s, u"Active=1"_s, u"Zip=yes"_s}, 1, u"field Zip: "_s},
      {{u"1"_s, u"PEBExportTime=25:00"_s}, 1, u"PEBExportTime"_s},
      {{u"1"_s, u"ThreadCount=99999999999"_s}, 1, u"ThreadCount"_s},
      {{u"99"_s, u"Active=1"_s}, 1, u"style 99: there is no such row"_s},
      {{u"one"_s, u"Active=1"_s}, 1, u"\"one\" is no style number"_s},
      {{}, 2, u"usage: HbJobTable write"_s},
  };
  for (const Case& c : cases) {
    TempFolder home;
    const ToolRun run = HbJobTable(QStringList{u"write"_s, home.Path()} + c.Arguments);
    const std::string trial = c.Arguments.join(u' ').toStdString();
    EXPECT_EQ(run.Status, c.Status) << trial;
    EXPECT_TRUE(run.Error.contains(c.Reason)) << trial << ": " << run.Error.toStdString();
    // Entries lists hidden files too, so the refused call may not even leave the default table or
    // a stray temporary file.
    EXPECT_TRUE(home.Entries().isEmpty()) << trial;
  }
}
