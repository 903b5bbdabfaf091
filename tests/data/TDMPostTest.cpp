/*
 * Posts job rows through a TDM that is bound to a recording host and a temporary folder, and
 * checks what a post leaves behind: the row in memory, the calls made on the host and the saved
 * XMLExport.qmf. The fixture loads the table from a folder without that file, so the tests start
 * from the default rows. Loading puts the host into the state in which a post only writes the row,
 * so it has to be set before the post.
 */
#include "data/TDM.h"
#include "data/TDMHost.h"
#include "tests/support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The main window's side of a post, recorded.
class PostHost : public TDMHost
{
public:
  void SetCustomRecID(const QString&) override {}
  bool isLoad() const override { return Loading; }
  void SetRunNowButtonVisible(int style, bool visible) override { Buttons[style] = visible; }
  void SetParams(const QString& taskType, int style) override
  {
    // Kept as type:style, so a post of style 1 appears as XML:1, and comparing the whole list also
    // catches a second call.
    Params.push_back(taskType + u':' + QString::number(style));
  }

  bool Loading = false;
  // A style the host was never told about has no key, which is different from a button set to
  // false.
  std::map<int, bool> Buttons;
  QStringList Params;
};

}  // namespace

class TDMPostTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    FDM = std::make_unique<TDM>(&FHost, FHome.Path());
    ASSERT_TRUE(FDM->MemXMLExport.Load(FHome.File(u"XMLExport.qmf"_s)));
    QDir(FHome.Path()).mkdir(u"out"_s);
  }
  void TearDown() override { qunsetenv("HBXMLEXPORT_KEYDIR"); }

  TJobRow Row(int style) const { return *FDM->MemXMLExport.RowOfStyle(style); }

  TempFolder FHome;
  PostHost FHost;
  // Declared last and so destroyed first, while the host it points to and its folder still exist.
  std::unique_ptr<TDM> FDM;
};

TEST_F(TDMPostTest, FolderAndUrlAreNormalisedAndAMissingFolderDeactivates)
{
  struct Case
  {
    QString filePath, url;
    QString storedPath, storedUrl;
    int active;
  };
  const QString out = FHome.File(u"out"_s);
  // When the folder exists, trailing slashes are cut from path and URL, so x/// ends as x, but a
  // lone / stays, as cutting it would leave no path. When the folder is missing or empty, both
  // texts stay as typed and the posted Active 1 is stored as 0.
  const std::vector<Case> cases = {
      {out + u"//"_s, u"http://h/x///"_s, out, u"http://h/x"_s, 1},
      {u"/"_s, u"http://h/"_s, u"/"_s, u"http://h"_s, 1},
      {out + u"/missing"_s, u"http://h/x/"_s, out + u"/missing"_s, u"http://h/x/"_s, 0},
      {QString(), QString(), QString(), QString(), 0},
      {out + u"\\"_s, QString(), out + u"\\"_s, QString(), 0},  // "\" is an ordinary character
  };
  for (const Case& c : cases) {
    FHost.Params.clear();
    ASSERT_TRUE(FDM->PostJobRow(1, {{fiActive, 1}, {fiFilePath, c.filePath}, {fiURL, c.url}}));
    EXPECT_EQ(Row(1).Text(fiFilePath), c.storedPath) << c.filePath.toStdString();
    EXPECT_EQ(Row(1).Text(fiURL), c.storedUrl) << c.filePath.toStdString();
    EXPECT_EQ(Row(1).Int(fiActive), c.active) << c.filePath.toStdString();
    EXPECT_EQ(FHost.Buttons[1], c.active == 1);
    EXPECT_EQ(FHost.Params, QStringList{u"XML:1"_s});
  }
  // Each post saved the table.
  TJobTable saved;
  ASSERT_TRUE(saved.Load(FHome.File(u"XMLExport.qmf"_s)));
  EXPECT_EQ(saved.RowOfStyle(1)->Int(fiActive), 0);
}

TEST_F(TDMPostTest, StyleThreeKeepsNoEarlyBookingTimeAndLastRunSurvives)
{
  const QDateTime launched(QDate(2030, 5, 6), QTime(7, 8, 9));
  ASSERT_TRUE(FDM->MemXMLExport.SetLastRun(3, launched));
  ASSERT_TRUE(
      FDM->PostJobRow(3, {{fiPEBExportTime, QTime(6, 30)}, {fiFilePath, FHome.File(u"out"_s)}}));
  // Style 3 drops the posted time, while style 4 below keeps the same 06:30.
  EXPECT_FALSE(Row(3).Values[fiPEBExportTime].isValid());
  EXPECT_EQ(Row(3).LastRun(), launched);
  ASSERT_TRUE(FDM->PostJobRow(4, {{fiPEBExportTime, QTime(6, 30)}}));
  EXPECT_EQ(Row(4).PEBExportTime(), QTime(6, 30));
  // The buttons follow the rows of their styles: the host hears of every row (it knows which
  // styles have buttons); a style without a row keeps its button.
  FDM->MemXMLExport.DeleteStyle(8);
  FHost.Buttons.clear();
  ASSERT_TRUE(FDM->PostJobRow(2, {{fiActive, 1}, {fiFilePath, FHome.File(u"out"_s)}}));
  EXPECT_EQ(FHost.Buttons, (std::map<int, bool>{{1, false},
                                                {2, true},
                                                {3, false},
                                                {4, false},
                                                {5, false},
                                                {6, false},
                                                {7, false},
                                                {9, false},
                                                {10, false},
                                                {11, false}}));
}

TEST_F(TDMPostTest, UnderIsLoadOnlyTheWriteRuns)
{
  FHost.Loading = true;
  ASSERT_TRUE(FDM->PostJobRow(1, {{fiActive, 1}, {fiFilePath, u"/nowhere"_s}}));
  // The folder is not judged while loading: otherwise /nowhere would have turned the 1 into 0, as
  // a missing folder does in the first test.
  EXPECT_EQ(Row(1).Int(fiActive), 1);
  EXPECT_TRUE(FHost.Params.isEmpty());
  EXPECT_TRUE(FHost.Buttons.empty());
  EXPECT_FALSE(FHome.Exists(u"XMLExport.qmf"_s));
}

TEST_F(TDMPostTest, FailedSaveStillReArmsAndReportsTheError)
{
  // A folder at the file's place makes the rename fail.
  QDir(FHome.Path()).mkdir(u"XMLExport.qmf"_s);
  // Made only after SetUp has loaded the table, because a load with a folder at that place is
  // refused.
  QDir(FHome.File(u"XMLExport.qmf"_s)).mkdir(u"x"_s);
  const Status posted = FDM->PostJobRow(1, {{fiActive, 1}, {fiFilePath, FHome.File(u"out"_s)}});
  EXPECT_TRUE(posted.Message().startsWith(u"Cannot save job table file"_s))
      << posted.Message().toStdString();
  EXPECT_EQ(FHost.Params, QStringList{u"XML:1"_s});
  EXPECT_TRUE(FHost.Buttons[1]);
  EXPECT_EQ(Row(1).Int(fiActive), 1);  // the row stays posted
}
