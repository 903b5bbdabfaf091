/*
 * Runs the main window offscreen over the core and a throwaway database, and checks grid editing,
 * closing, service mode and the log memo. Start writes an INI file naming the fixture's database,
 * builds the core, puts the window on it and initializes both. Tests edit through the grid model
 * and read the result back from the model, the saved job file, the timers or the event log. The
 * program's exit is replaced by a list of exit codes, so a confirmed close can be checked without
 * ending the run. The main function prepares the application object the widgets need.
 */
#include "applib/AppMessage.h"
#include "applib/ui/GuardedApplication.h"
#include "common/ScopeExit.h"
#include "data/SqlTemplates.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TJobGridModel.h"
#include "exporter/ui/TMainFormWindow.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/SuiteGuard.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The real window offscreen over the core, on the throwaway database. No message presenter is
// registered, so a question the window asks goes to the event log and takes its default answer.
class TMainFormWindowTest : public DatabaseTest<TMainFormWindowTest>
{
protected:
  void Start(bool fromService)
  {
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + Db().Name() + u"\nAuthentication=1\n"_s)
                    .toUtf8());
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers);
    // Set before AppInitialize, so that no exit request can reach the real process; FExits keeps
    // the codes in order.
    FForm->SetExitProcess([this](int code) { FExits.push_back(code); });
    FForm->SetHasWindow(true);
    FWindow = std::make_unique<TMainFormWindow>(*FForm);
    FForm->AppInitialize(fromService);
    FWindow->show();
  }
  void TearDown() override
  {
    // The window was built on a reference to the form, so it has to go first.
    FWindow.reset();
    FForm.reset();
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }
  QModelIndex Cell(int row, TJobFieldIndex field) const
  {
    // Grid columns follow JobGridColumns and not the field enum, so tests name the field and look
    // up its column here. A field without a column gives an invalid index.
    const auto& columns = JobGridColumns();
    for (int c = 0; c < int(columns.size()); ++c)
      if (columns[c].Field == field)
        return FWindow->GridModel()->index(row, c);
    return {};
  }

  TempFolder FHome, FOut;
  ManualClock FClock{QDateTime(QDate(2030, 1, 15), QTime(6, 0))};
  ManualTimerService FTimers{FClock};
  std::unique_ptr<TMainForm> FForm;
  std::unique_ptr<TMainFormWindow> FWindow;
  std::vector<int> FExits;
};

TEST_F(TMainFormWindowTest, CaptionColumnsAndEditorLimits)
{
  Start(false);
  EXPECT_EQ(FWindow->windowTitle(), u"Harbora XML Export v 2.0.0.2"_s);
  QStringList captions;
  for (int c = 0; c < FWindow->GridModel()->columnCount(); ++c)
    captions.push_back(
        FWindow->GridModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  EXPECT_EQ(captions, (QStringList{u"Style "_s, u"Active "_s, u"Time Period"_s,
                                   u"PEB / PL SPO Export Time"_s, u"Thread Count"_s, u"Zip "_s,
                                   u"File Path"_s, u"URL "_s, u"Error Mail"_s, u"Last Run"_s}));
  TJobGridModel& model = *FWindow->GridModel();
  EXPECT_EQ(model.rowCount(), 9);  // the client is not listed: rows 8 and 9 are removed
  EXPECT_EQ(model.data(Cell(0, fiStyle), Qt::DisplayRole).toString(), u"TourIndex"_s);
  // A period of 4 is refused and 5 accepted, so 5 is the lowest allowed. The 201-character path
  // and the negative thread count are out of range, while Last Run and Style refuse plausible
  // values because those cells are not editable.
  EXPECT_FALSE(model.setData(Cell(0, fiTimePeriod), 4, Qt::EditRole));
  EXPECT_TRUE(model.setData(Cell(0, fiTimePeriod), 5, Qt::EditRole));
  EXPECT_FALSE(model.setData(Cell(0, fiThreadCount), -1, Qt::EditRole));
  EXPECT_FALSE(model.setData(Cell(0, fiFilePath), QString(201, u'x'), Qt::EditRole));
  EXPECT_FALSE(model.setData(Cell(0, fiLastRun), u"01.01.2030 00:00"_s, Qt::EditRole));
  EXPECT_FALSE(model.setData(Cell(0, fiStyle), 2, Qt::EditRole));
  EXPECT_TRUE(model.setData(Cell(0, fiPEBExportTime), u"6:30"_s, Qt::EditRole));
  EXPECT_EQ(model.data(Cell(0, fiPEBExportTime), Qt::DisplayRole).toString(), u"06:30"_s);
  // Escape drops the pending edits.
  QTest::keyClick(FWindow.get(), Qt::Key_Escape);
  EXPECT_FALSE(model.HasPendingEdits());
  // The accepted 5 was only pending, so after Escape the cell shows the stored 10 again.
  EXPECT_EQ(model.data(Cell(0, fiTimePeriod), Qt::DisplayRole).toInt(), 10);
}

TEST_F(TMainFormWindowTest, EditIsPostedWhenTheCurrentRowChangesAndLastRunSurvives)
{
  Start(false);
  QTableView* grid = FWindow->Grid();
  TJobGridModel& model = *FWindow->GridModel();
  grid->setCurrentIndex(Cell(0, fiFilePath));
  ASSERT_TRUE(model.setData(Cell(0, fiFilePath), FOut.Path() + u"//"_s, Qt::EditRole));
  ASSERT_TRUE(model.setData(Cell(0, fiActive), Qt::Checked, Qt::CheckStateRole));
  ASSERT_TRUE(model.setData(Cell(0, fiTimePeriod), 15, Qt::EditRole));
  // A launch of style 1 records LastRun while the edit is pending; the edit stays pending.
  FForm->SaveLastRun(1);
  EXPECT_TRUE(model.HasPendingEdits());
  EXPECT_FALSE(model.data(Cell(0, fiLastRun), Qt::DisplayRole).toString().isEmpty());
  EXPECT_FALSE(FHome.Read(u"XMLExport.qmf"_s).isEmpty());
  // Moving to another row is what posts the edits; nothing saves them explicitly.
  grid->setCurrentIndex(Cell(2, fiFilePath));
  EXPECT_FALSE(model.HasPendingEdits());
  TJobTable file;
  ASSERT_TRUE(file.Load(FHome.File(u"XMLExport.qmf"_s)));
  const TJobRow row = *file.RowOfStyle(1);
  // Entered with "//" at the end and stored without it.
  EXPECT_EQ(row.Text(fiFilePath), FOut.Path());
  EXPECT_EQ(row.Int(fiActive), 1);
  EXPECT_EQ(row.Int(fiTimePeriod), 15);
  // Exactly the manual clock's time, which proves that the recorded launch survived the post.
  EXPECT_EQ(row.LastRun(), QDateTime(QDate(2030, 1, 15), QTime(6, 0)));
  // isVisibleTo tells whether the button would show along with the window. Posting the now active
  // row has to reveal it and also start the style's timer.
  EXPECT_TRUE(FWindow->RunNowButton(u"PEB TourIndex"_s)->isVisibleTo(FWindow.get()));
  EXPECT_TRUE(FForm->Timer(1, TRunVariant::rvNormal).Enabled());
}

TEST_F(TMainFormWindowTest, TurnOffAsksAndSaysNoByDefault)
{
  EventLogCapture log;
  Start(false);
  EXPECT_EQ(FWindow->CloseButton()->text(), u"Turn Off"_s);
  EXPECT_TRUE(FWindow->SetupButton()->isEnabled());
  FWindow->close();  // a window-manager close asks the same question
  FWindow->CloseButton()->click();
  EXPECT_EQ(log.Count(u"Harbora XML Export will be shut down!\rAre you sure?"_s), 2) << log.Text();
  EXPECT_TRUE(FExits.empty());
  EXPECT_TRUE(FWindow->isVisible());
}

// A person who answers every question with Yes; the messages shown, in order.
struct Answers
{
  static qint16 Yes(const QString& text, TMsgDlgType type, TMsgDlgButtons, qint16)
  {
    Shown.push_back({text, type});
    return mrYes;
  }
  // Static because the presenter is a plain function with no object behind it. The list outlives a
  // test, so a test has to clear it before use.
  static inline std::vector<std::pair<QString, TMsgDlgType>> Shown;
};

TEST_F(TMainFormWindowTest, ConfirmedCloseWhoseSaveFailsShowsTheErrorAndKeepsTheWindow)
{
  EventLogCapture log;
  Start(false);
  Answers::Shown.clear();
  SetAppMessagePresenter(&Answers::Yes);
  // Also runs when an ASSERT leaves the test early; otherwise later tests would have their
  // questions answered with Yes.
  const ScopeExit noPresenter([] { SetAppMessagePresenter(nullptr); });
  TJobGridModel& model = *FWindow->GridModel();
  FWindow->Grid()->setCurrentIndex(Cell(0, fiTimePeriod));
  ASSERT_TRUE(model.setData(Cell(0, fiTimePeriod), 15, Qt::EditRole));
  // The job table cannot be saved: a folder stands where its file is.
  QFile::remove(FHome.File(u"XMLExport.qmf"_s));
  // The inner folder x keeps XMLExport.qmf from being empty, so it cannot simply be removed or
  // replaced as an empty folder could.
  ASSERT_TRUE(QDir(FHome.Path()).mkpath(u"XMLExport.qmf/x"_s));

  FWindow->CloseButton()->click();
  // The question comes first and the error second: the pending edit is saved after the Yes but
  // before the shutdown, so a failure can still stop the exit.
  ASSERT_EQ(Answers::Shown.size(), 2u);
  EXPECT_EQ(Answers::Shown[0].second, mtConfirmation);
  EXPECT_EQ(Answers::Shown[1].second, mtError);
  EXPECT_FALSE(Answers::Shown[1].first.isEmpty());
  EXPECT_TRUE(FExits.empty());
  EXPECT_FALSE(FForm->IsShutDown());
  EXPECT_TRUE(FWindow->isVisible());
  // Once the file can be written again, the next confirmed close ends the program.
  ASSERT_TRUE(QDir(FHome.File(u"XMLExport.qmf"_s)).removeRecursively());
  FWindow->CloseButton()->click();
  EXPECT_EQ(FExits, std::vector<int>{0});
}

// An edit of another row posts the row left first; when that save fails, the failure is an
// error entry, never a silent loss.
TEST_F(TMainFormWindowTest, EditOfAnotherRowReportsTheFailedPostOfTheRowLeft)
{
  EventLogCapture log;
  Start(false);
  TJobGridModel& model = *FWindow->GridModel();
  ASSERT_TRUE(model.setData(Cell(0, fiTimePeriod), 15, Qt::EditRole));
  QFile::remove(FHome.File(u"XMLExport.qmf"_s));
  ASSERT_TRUE(QDir(FHome.Path()).mkpath(u"XMLExport.qmf/x"_s));
  // Accepted although posting row 0 fails on the way: the new edit goes through and the failure is
  // reported by the single log entry checked below.
  ASSERT_TRUE(model.setData(Cell(1, fiTimePeriod), 20, Qt::EditRole));
  ASSERT_EQ(log.Entries().size(), 1u) << log.Text();
  EXPECT_EQ(log.Entries()[0].Type, EventType::etError);
  EXPECT_TRUE(log.Entries()[0].Message.contains(u"XMLExport.qmf"_s)) << log.Text();
}

TEST_F(TMainFormWindowTest, ServiceModeMinimizesAndACloseOnlyHides)
{
  Start(true);
  EXPECT_EQ(FWindow->CloseButton()->text(), u"Minimize"_s);
  FWindow->close();
  EXPECT_FALSE(FWindow->isVisible());
  // In service mode the button minimizes instead of asking. Qt counts a minimized window as
  // visible, so the window hidden by close() is expected to be visible again here.
  FWindow->CloseButton()->click();
  EXPECT_TRUE(FWindow->isVisible());
  EXPECT_TRUE(FExits.empty());
  EXPECT_FALSE(FForm->IsShutDown());
}

TEST_F(TMainFormWindowTest, LogLinesReachTheMemoAsPlainText)
{
  Start(false);
  // The tags must come out literally. Taken as rich text, the line would read "Style 8 file
  // written" and the comparison would fail.
  FForm->AddLogLine(u"<b>Style 8</b> file written"_s);
  EXPECT_EQ(FWindow->Memo()->toPlainText(), u"<b>Style 8</b> file written"_s);
  FForm->ClearLog();
  EXPECT_TRUE(FWindow->Memo()->toPlainText().isEmpty());
}

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  InstallSuiteSetUpGuard();
  // Widgets without a display, also when the build lists the tests.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform plugin while the application object is built, so the variable must be
  // set before this line. A value already in the environment is kept, which allows a run on a real
  // display.
  GuardedApplication app(argc, argv);
  UseEmbeddedSessionScripts();
  return RUN_ALL_TESTS();
}

// Style 7's hidden buttons are built with the others but never shown, not even once its row is
// active and "PEB INVIA" shows.
TEST_F(TMainFormWindowTest, HiddenStyle7ButtonsAreBuiltButNeverShown)
{
  Start(false);
  // Makes the row active with a file path, the state in which its button may show; the hidden ones
  // must stay hidden even then.
  ASSERT_TRUE(FForm->DM->PostJobRow(7, {{fiActive, 1}, {fiFilePath, FOut.Path()}}));
  FForm->SetRunNowButtonVisible(7, true);
  EXPECT_TRUE(FWindow->RunNowButton(u"PEB INVIA"_s)->isVisibleTo(FWindow.get()));
  for (const QString& caption : {u"Normal INVIA"_s, u"RUN !!"_s}) {
    // Checked with ASSERT because the next line uses the pointer, and because a button that was
    // never built would be a different result from one that is hidden.
    ASSERT_NE(FWindow->RunNowButton(caption), nullptr) << caption.toStdString();
    EXPECT_FALSE(FWindow->RunNowButton(caption)->isVisibleTo(FWindow.get()))
        << caption.toStdString();
  }
}
