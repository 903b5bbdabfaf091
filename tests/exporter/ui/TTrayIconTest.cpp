/*
 * Checks the tray icon at two levels: TTrayIcon alone over a back end that writes down its calls,
 * and the main window with its icon, run against a throwaway database. The recording back end is
 * owned by the icon, so a test keeps a shared list of strings and compares it with the exact
 * calls, in order. Activations go the other way: a test raises one on the back end, the icon sorts
 * it into click or double click, and the main window shows or hides itself. The tests supply the
 * time through an injected clock and answer modal dialogs from a timer.
 */
#include "applib/AppMessage.h"
#include "applib/ui/TAppMessageDlg.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TConSetForm.h"
#include "exporter/ui/TConSetSQLPage.h"
#include "exporter/ui/TMainFormWindow.h"
#include "exporter/ui/TTrayIcon.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/ManualTime.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A back end that records every call as a line ("Add <tip>", "Delete", "Tip <tip>", "Icon",
// "Menu <name>"); the shell it reports has a notification area when Available.
class RecordingTrayBackend : public TTrayIconBackend
{
public:
  // The list is shared because the icon owns and destroys this object; the test's own pointer
  // keeps the lines readable afterwards, among them the Delete caused by the icon's destructor.
  explicit RecordingTrayBackend(std::shared_ptr<QStringList> calls, bool available = false)
      : FCalls(std::move(calls)), FAvailable(available)
  {
  }
  bool IsAvailable() const override { return FAvailable; }
  void Add(const QIcon& icon, const QString& tip) override
  {
    // A null icon changes the recorded line, so an expected plain "Add b" also proves that an icon
    // was handed over.
    FCalls->push_back(u"Add "_s + tip + (icon.isNull() ? u" (no icon)"_s : QString()));
  }
  void Delete() override { FCalls->push_back(u"Delete"_s); }
  void ModifyTip(const QString& tip) override { FCalls->push_back(u"Tip "_s + tip); }
  void ModifyIcon(const QIcon& icon) override
  {
    FCalls->push_back(icon.isNull() ? u"Icon (none)"_s : u"Icon"_s);
  }
  void SetContextMenu(QMenu* menu) override
  {
    FCalls->push_back(u"Menu "_s + (menu ? menu->objectName() : u"none"_s));
  }

private:
  std::shared_ptr<QStringList> FCalls;
  // The main window tests pass true where the window has to stay hidden after the start.
  bool FAvailable;
};

}  // namespace

// Each case works on a fresh icon, which begins inactive with an empty hint, and compares the
// whole list, so a superfluous call fails the test just as a missing one does.
TEST(TTrayIcon, SettersCallTheShellOnlyOnAChange)
{
  const QString x200(200, u'x');
  // 126 units, then a surrogate pair that the cut at 127 would split.
  const QString pairAtCut = QString(126, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + u"b"_s;
  // Calls holds what the steps themselves must cause; the Delete that comes from the destructor is
  // checked apart from it.
  struct Case
  {
    const char* What;
    std::function<void(TTrayIcon&)> Steps;
    QStringList Calls;
  };
  const Case cases[] = {
      {"Active to its value", [](TTrayIcon& t) { t.SetActive(false); }, {}},
      {"a hint set while inactive rides the next add",
       [](TTrayIcon& t) {
         // While inactive the hint is only stored. The first activation carries it, and the second
         // finds the icon already active and makes no call.
         t.SetHint(u"Harbora XML Export"_s);
         t.SetActive(true);
         t.SetActive(true);
       },
       {u"Add Harbora XML Export"_s}},
      {"a hint changed while active, then set again",
       [](TTrayIcon& t) {
         t.SetActive(true);
         // The first call sends "Tip b"; the second finds the same text and sends nothing.
         t.SetHint(u"b"_s);
         t.SetHint(u"b"_s);
         t.SetActive(false);
       },
       {u"Add "_s, u"Tip b"_s, u"Delete"_s}},
      {"ShowHint false gives an empty tip",
       [](TTrayIcon& t) {
         // The hint is kept while ShowHint is false: the icon is added with an empty tip, the
         // repeated false is no change, and true then brings the stored text out as "Tip a".
         t.SetHint(u"a"_s);
         t.SetShowHint(false);
         t.SetActive(true);
         t.SetShowHint(false);
         t.SetShowHint(true);
       },
       {u"Add "_s, u"Tip a"_s}},
      {"200 characters give 127",
       [&](TTrayIcon& t) {
         t.SetHint(x200);
         t.SetActive(true);
       },
       {u"Add "_s + QString(127, u'x')}},
      {"a surrogate pair is never split",
       [&](TTrayIcon& t) {
         // The pair takes the units at index 126 and 127. Keeping 127 units would leave its first
         // half alone at the end, so the whole pair goes, and the b after it, and 126 units
         // remain.
         t.SetHint(pairAtCut);
         t.SetActive(true);
       },
       {u"Add "_s + QString(126, u'a')}},
      {"a null icon takes the program's icon",
       [](TTrayIcon& t) {
         // Set while inactive, so no call follows. The one below comes while active and must be
         // recorded as "Icon", not "Icon (none)", which shows that a replacement was passed on.
         t.SetIcon(QIcon());
         t.SetActive(true);
         t.SetIcon(QIcon());
       },
       {u"Add "_s, u"Icon"_s}},
      {"the owner leaves and rejoins the task bar",
       [](TTrayIcon& t) {
         // Leaving and rejoining costs one tip update, here with the empty hint; the icon is not
         // deleted and added again.
         t.SetActive(true);
         t.HideAppIcon();
         t.ShowAppIcon();
       },
       {u"Add "_s, u"Tip "_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto calls = std::make_shared<QStringList>();
    QWidget owner;
    {
      // The inner block ends the icon's life before the last check, while the owner and the list
      // live on.
      TTrayIcon icon(&owner, std::make_unique<RecordingTrayBackend>(calls));
      c.Steps(icon);
      EXPECT_EQ(*calls, c.Calls);
      EXPECT_FALSE(icon.Icon().isNull());
      // The owner was never shown, so the steps that change its window type must not bring it up.
      EXPECT_FALSE(owner.isVisible());
      EXPECT_EQ(owner.windowType(), Qt::Window);
      // Emptied so that only the destructor's calls are left to compare: one Delete for an icon
      // still shown, none for a case without calls or one that already ended in Delete.
      calls->clear();
    }
    // Destruction takes a shown icon away.
    EXPECT_EQ(*calls, c.Calls.isEmpty() || c.Calls.back() == u"Delete"_s
                          ? QStringList()
                          : QStringList{u"Delete"_s});
  }
}

TEST(TTrayIcon, TheProgramsIconAndADestroyedMenu)
{
  const QIcon icon = TTrayIcon::DefaultIcon();
  ASSERT_FALSE(icon.isNull());
  // With no sizes at all, value(0) gives an invalid QSize of -1 by -1, which fails the range check
  // below instead of reading past the list.
  const QSize size = icon.availableSizes().value(0);
  EXPECT_TRUE(size.width() >= 16 && size.width() <= 64) << size.width();

  // The owner leaves the task bar as a tool window and comes back; its visibility stays.
  auto calls = std::make_shared<QStringList>();
  QWidget owner;
  // Qt hides a widget when its window flags are changed, so the owner has to be shown again after
  // each change of type; a hidden owner could not reveal a forgotten show.
  owner.show();
  TTrayIcon tray(&owner, std::make_unique<RecordingTrayBackend>(calls));
  tray.HideAppIcon();
  EXPECT_EQ(owner.windowType(), Qt::Tool);
  EXPECT_TRUE(owner.isVisible());
  tray.ShowAppIcon();
  EXPECT_EQ(owner.windowType(), Qt::Window);
  EXPECT_TRUE(owner.isVisible());

  // The menu has no parent, so the test can delete it while the icon still refers to it.
  auto* menu = new QMenu;
  menu->setObjectName(u"TrayMenu"_s);
  tray.SetPopupMenu(menu);
  EXPECT_EQ(tray.PopupMenu(), menu);
  // The icon must notice the deletion by itself: its pointer becomes null and the back end is told
  // to drop the menu, or both would keep a dangling one.
  delete menu;
  EXPECT_EQ(tray.PopupMenu(), nullptr);
  // The menu reaches the back end although the icon was never activated, hence no Add in the list.
  EXPECT_EQ(*calls, (QStringList{u"Menu TrayMenu"_s, u"Menu none"_s}));
}

TEST(TTrayIcon, ADoubleClickIsOneClickAndOneDoubleClick)
{
  using R = QSystemTrayIcon::ActivationReason;
  constexpr R T = QSystemTrayIcon::Trigger, D = QSystemTrayIcon::DoubleClick,
              C = QSystemTrayIcon::Context;
  struct Case
  {
    const char* What;
    std::vector<std::pair<R, qint64>> Activations;  // reason, at ms
    QString Events;                                 // c: OnClick, d: OnDblClick
  };
  // The interval is 400 ms. Triggers at 0 and 120 make a double click, while those at 0 and 400
  // are two clicks, so the bound itself is outside. The Trigger at 240 after a double click at 120
  // is swallowed; one at 900, 780 ms after it, counts as a new click.
  const Case cases[] = {
      {"a click", {{T, 0}}, u"c"_s},
      {"XEmbed's double click: Trigger then DoubleClick", {{T, 0}, {D, 120}}, u"cd"_s},
      {"two Triggers within the interval", {{T, 0}, {T, 120}}, u"cd"_s},
      {"two Triggers beyond the interval", {{T, 0}, {T, 400}}, u"cc"_s},
      {"a third activation within the interval", {{T, 0}, {D, 120}, {T, 240}}, u"cd"_s},
      {"a click after a double click", {{T, 0}, {D, 120}, {T, 900}}, u"cdc"_s},
      {"a DoubleClick alone", {{D, 0}}, u"d"_s},
      {"the menu's click is no click", {{T, 0}, {C, 100}, {T, 1000}}, u"cc"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    qint64 now = 0;
    auto calls = std::make_shared<QStringList>();
    auto backend = std::make_unique<RecordingTrayBackend>(calls);
    // Taken before the move: ownership passes to the icon but the object stays where it is, so the
    // reference is good as long as the icon lives.
    TTrayIconBackend& shell = *backend;
    // The clock reads now by reference, so the loop sets the time of an activation just before
    // raising it.
    TTrayIcon tray(nullptr, std::move(backend), [&now] { return now; });
    tray.DoubleClickIntervalMs = 400;
    QString events;
    tray.OnClick = [&] { events += u'c'; };
    tray.OnDblClick = [&] { events += u'd'; };
    for (const auto& [reason, at] : c.Activations) {
      now = at;
      shell.Activated(reason);
    }
    EXPECT_EQ(events, c.Events);
  }
}

// The main window's icon over the real back end offscreen (no notification area there) and over
// the recording one, with the core on the throwaway database.
class TMainFormTrayTest : public DatabaseTest<TMainFormTrayTest>
{
protected:
  // Set before Make() builds the form, and removed in TearDown so that it does not reach later
  // tests in the same process.
  void SetUp() override { qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8()); }
  void TearDown() override
  {
    // The window was built on a reference to the form, so it has to go first.
    FWindow.reset();
    FForm.reset();
    SetAppMessagePresenter(nullptr);
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }
  // Only the server varies; the database is the throwaway one. Call it before AppInitialize, which
  // connects with these values.
  void WriteSettings(const QString& server)
  {
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + server + u"\nDataBaseName="_s + Db().Name() +
                 u"\nAuthentication=1\n"_s)
                    .toUtf8());
  }
  // Without a back end the window builds the Qt one. The order is fixed: the window needs the
  // form, and the form then gets the window's WindowInitUi, which must be in place before
  // AppInitialize.
  void Make(std::unique_ptr<TTrayIconBackend> backend = {})
  {
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers);
    // An exit request from the form would otherwise end the whole test process.
    FForm->SetExitProcess([](int) {});
    FForm->SetHasWindow(true);
    FWindow = std::make_unique<TMainFormWindow>(*FForm, std::move(backend));
    FForm->SetInitUi(&FWindow->WindowInitUi());
    // Clicks in these tests come one at a time: none is half of a double click.
    FWindow->TrayIcon().DoubleClickIntervalMs = 0;
  }

  TempFolder FHome;
  ManualClock FClock{QDateTime(QDate(2030, 1, 15), QTime(6, 0))};
  // Built on FClock, so it has to be declared after it.
  ManualTimerService FTimers{FClock};
  std::unique_ptr<TMainForm> FForm;
  std::unique_ptr<TMainFormWindow> FWindow;
};

TEST_F(TMainFormTrayTest, ATriggerTogglesTheWindowOnceTheStartAllowsIt)
{
  WriteSettings(TestDatabase::ServerName());
  Make();
  // The unchecked cast holds only because Make() was called without a back end of its own.
  auto& backend = static_cast<TQtTrayIconBackend&>(FWindow->TrayIcon().Backend());
  // Before the initialisation has ended a click does nothing.
  Q_EMIT backend.Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(FWindow->isVisible());

  FForm->AppInitialize(false);
  FWindow->ShowAtStart();  // offscreen has no notification area: the window shows
  EXPECT_TRUE(FWindow->isVisible());
  QCoreApplication::processEvents();  // the first idle check
  EXPECT_TRUE(FWindow->TrayIcon().Active());
  EXPECT_TRUE(backend.Icon().isVisible());
  EXPECT_EQ(backend.Icon().toolTip(), u"Harbora XML Export"_s);
  EXPECT_FALSE(backend.Icon().icon().isNull());
  EXPECT_FALSE(FWindow->windowIcon().isNull());

  // Two Triggers in a row are two clicks here even within the same millisecond, as the interval is
  // 0 and its bound is outside.
  Q_EMIT backend.Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(FWindow->isVisible());
  Q_EMIT backend.Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(FWindow->isVisible());
  FWindow->TrayIcon().SetActive(false);
  EXPECT_FALSE(backend.Icon().isVisible());
}

TEST_F(TMainFormTrayTest, ServiceModeShowsTheIconOnlyWhileRunningWithATray)
{
  WriteSettings(TestDatabase::ServerName());
  auto calls = std::make_shared<QStringList>();
  Make(std::make_unique<RecordingTrayBackend>(calls, /*available=*/true));
  bool running = false;
  // Read at each idle check, so changing the variable below is enough to play the service's start
  // and stop.
  FWindow->SetServiceRunning([&running] { return running; });
  FForm->SetFromService(true);
  FForm->AppInitialize(true);
  FWindow->ShowAtStart();
  EXPECT_FALSE(FWindow->isVisible());
  FWindow->AppOnIdle();
  // A tray alone is not enough: the service is not running yet, so the idle check leaves the icon
  // off.
  EXPECT_FALSE(FWindow->TrayIcon().Active());
  running = true;
  FWindow->AppOnIdle();
  EXPECT_TRUE(FWindow->TrayIcon().Active());
  running = false;  // the stop request
  FWindow->AppOnIdle();
  // The hint is already set when the icon is added, so there is no separate Tip line between the
  // two.
  EXPECT_EQ(*calls, (QStringList{u"Add Harbora XML Export"_s, u"Delete"_s}));
}

// The start stops in modal dialogs, so nothing after AppInitialize could answer them. A timer set
// going beforehand runs inside their event loops, confirms the message, then fills in and saves
// the connection dialog, after which the start goes on.
TEST_F(TMainFormTrayTest, AFailedFirstConnectionOpensTheDialogAndTheStartGoesOnHidden)
{
  // A tray is reported; the server named in the file cannot be reached.
  WriteSettings(u"127.0.0.1:%1"_s.arg(SilentPeer::UnusedPort()));
  auto calls = std::make_shared<QStringList>();
  Make(std::make_unique<RecordingTrayBackend>(calls, /*available=*/true));
  SetAppMessagePresenter(&TAppMessageDlg::Execute);
  QStringList messages;
  bool clickedMeanwhile = false;
  bool dialogSeen = false;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* message = qobject_cast<TAppMessageDlg*>(modal)) {
      // The timer can fire again while the same message is still open; it is recorded and answered
      // once.
      if (messages.size() > 0 && messages.back() == message->MessageText())
        return;
      messages.push_back(message->MessageText());
      QTest::keyClick(message->focusWidget() ? message->focusWidget() : message, Qt::Key_Return);
    } else if (auto* dialog = qobject_cast<TConSetForm*>(modal); dialog && !dialogSeen) {
      // Raised before the clicks below, so that a tick arriving during them does not fill in the
      // dialog a second time.
      dialogSeen = true;
      // An icon click while the start runs does nothing.
      FWindow->TrayIcon().Backend().Activated(QSystemTrayIcon::Trigger);
      // Read here, inside the dialog, because the state after the start would not tell whether the
      // window had been shown in between.
      clickedMeanwhile = FWindow->isVisible();
      TConSetSQLPage& page = *dialog->SQLPage();
      page.ServerName->setCurrentText(TestDatabase::ServerName());
      page.ServerName2->setCurrentText(QString());
      page.TestBut->click();
      page.SaveBut->click();
    }
  });
  answer.start();
  FForm->AppInitialize(false);
  FWindow->ShowAtStart();
  // One message in all: testing and saving the reachable server brought up no other.
  EXPECT_EQ(messages, QStringList{u"Connection error for general."_s});
  EXPECT_TRUE(dialogSeen);
  EXPECT_FALSE(clickedMeanwhile);
  EXPECT_FALSE(FWindow->isVisible());
  EXPECT_FALSE(FForm->SQLChk());
  EXPECT_FALSE(FForm->SQLTimer().Enabled());
  EXPECT_TRUE(FForm->EnableTry());
  // The name saved in the dialog has replaced the unreachable address from the settings file.
  EXPECT_EQ(FForm->DM->ServerName, TestDatabase::ServerName());
}
