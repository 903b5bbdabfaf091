/*
 * Runs the real program on a private X server and watches it from outside with X tools, to check
 * the tray icon and window as a user would see them. XDisplay owns the server and tray processes
 * and wraps the tools; the fixture supplies a throwaway database and a home folder with settings
 * that point to it. Both tests create the display before the program, so the program is destroyed
 * first. Windows and icons appear some time after their cause, so the tests poll through WaitFor.
 */
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A virtual X server of its own (the first free display, told through -displayfd) and, when
// asked, an XEmbed tray on it.
class XDisplay
{
public:
  XDisplay()
  {
    FServer.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                              u"-nolisten"_s, u"tcp"_s});
    // The server prints its number on standard output, descriptor 1. The text may come in pieces,
    // so reading goes on to the newline.
    QByteArray number;
    while (!number.contains('\n') && FServer.waitForReadyRead(20000))
      number += FServer.readAllStandardOutput();
    // Empty when the server did not start or stayed silent for 20 seconds; without a display no
    // test can run. A reply of "99" and a newline becomes ":99" below.
    if (number.trimmed().isEmpty())
      throw std::runtime_error("Xvfb printed no display");
    FName = u":"_s + QString::fromLatin1(number.trimmed());
  }
  ~XDisplay()
  {
    // The tray is a client of the server, so it is stopped first. Each process gets 5 seconds to
    // end by itself before it is killed.
    for (QProcess* process : {&FTray, &FServer})
      if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
          process->kill();
          process->waitForFinished(5000);
        }
      }
  }
  const QString& Name() const { return FName; }

  void StartTray()
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, FName);
    FTray.setProcessEnvironment(environment);
    FTray.start(u"trayer"_s, {u"--edge"_s, u"top"_s, u"--align"_s, u"right"_s, u"--widthtype"_s,
                              u"pixel"_s, u"--width"_s, u"120"_s, u"--height"_s, u"32"_s});
    // Returns when the process has started, not when its panel exists; the caller has to wait for
    // the panel.
    FTray.waitForStarted(10000);
  }

  // Runs an X tool on the display and returns its standard output ("" when it fails).
  QString Tool(const QString& program, const QStringList& arguments) const
  {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, FName);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
  }

  // The mapped windows whose name matches.
  QStringList Visible(const QString& name) const
  {
    return Tool(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--name"_s, name})
        .split(u'\n', Qt::SkipEmptyParts);
  }
  // The windows of the program's class inside the tray's panel.
  QStringList IconsInTray() const
  {
    // The tray program can own several windows of its class, so each of them is searched.
    const QStringList panels = Tool(u"xdotool"_s, {u"search"_s, u"--class"_s, u"trayer"_s})
                                   .split(u'\n', Qt::SkipEmptyParts);
    QStringList icons;
    // Matches a line of the window tree such as 0x1200005 "x": ("HbXMLExport" "HbXMLExport")
    // 24x24+0+0 and captures 0x1200005. The multiline option lets the anchor match at every line,
    // not just at the start of the output.
    static const QRegularExpression line(u"^\\s*(0x[0-9a-f]+) .*\\(\"HbXMLExport\" "_s,
                                         QRegularExpression::MultilineOption);
    for (const QString& panel : panels) {
      const QString tree = Tool(u"xwininfo"_s, {u"-tree"_s, u"-id"_s, panel});
      for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QString id = it.next().captured(1);
        // One icon window can turn up in the tree of more than one panel window; it counts once.
        if (!icons.contains(id))
          icons.push_back(id);
      }
    }
    return icons;
  }
  void Click(const QString& window, int repeat = 1) const
  {
    // Moves the pointer to 8,8 inside the window, then clicks wherever the pointer is. With 60 ms
    // between repeats, two clicks fall well within the 400 ms of a double click.
    Tool(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, window, u"8"_s, u"8"_s});
    Tool(u"xdotool"_s,
         {u"click"_s, u"--repeat"_s, QString::number(repeat), u"--delay"_s, u"60"_s, u"1"_s});
  }

private:
  QProcess FServer;
  QProcess FTray;
  QString FName;
};

bool WaitFor(const std::function<bool()>& condition, int boundMs = 30000)
{
  // The condition is tried before the deadline is looked at, so it runs at least once even with a
  // bound of 0.
  QDeadlineTimer deadline(boundMs);
  while (!condition()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// Also used as a search pattern by xdotool, where a dot matches itself as well as other
// characters.
const QString kWindowName = u"Harbora XML Export v 2.0.0.2"_s;

class TrayUnderXvfbTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The database comes first because its name goes into the settings file.
    FDb = std::make_unique<TestDatabase>(u"conset_tray"_s);
    FHome.Write(u"HbDataProvider.INI"_s,
                (u"[DB Settings]\nServerName="_s + TestDatabase::ServerName() +
                 u"\nDataBaseName="_s + FDb->Name() + u"\nAuthentication=1\n"_s)
                    .toUtf8());
  }
  std::unique_ptr<TestDatabase> FDb;
  TempFolder FHome;
};

}  // namespace

// Tried as a new user would: the desktop program under an X server with an XEmbed tray.
TEST_F(TrayUnderXvfbTest, TheProgramLivesInTheTrayAndAClickTogglesItsWindow)
{
  XDisplay display;
  display.StartTray();
  // The panel must exist before the program starts: with no tray the program shows its window at
  // once, as the second test checks.
  ASSERT_TRUE(WaitFor([&] {
    return !display.Tool(u"xdotool"_s, {u"search"_s, u"--class"_s, u"trayer"_s}).isEmpty();
  }));
  ProgramRun program(FHome.Path());
  program.KeepDisplay(display.Name());
  program.Start();
  ASSERT_TRUE(WaitFor([&] { return display.IconsInTray().size() == 1; }))
      << program.Error().toStdString();
  const QString icon = display.IconsInTray().front();
  // With a tray the start leaves the window hidden, so the first click must show it.
  EXPECT_TRUE(display.Visible(kWindowName).isEmpty());

  // A click maps the window; the next one, later than a double click, unmaps it.
  const int doubleClickMs = 400;  // Qt's default on a bare X server
  QElapsedTimer sinceClick;
  display.Click(icon);
  // Started after the click has been sent, so the pause below is not cut short by the time the
  // tools take.
  sinceClick.start();
  EXPECT_TRUE(WaitFor([&] { return display.Visible(kWindowName).size() == 1; }))
      << program.Error().toStdString();
  // A plain pause of 800 ms, with no result to check. A click sooner than 400 ms after the last
  // would count as the second half of a double click and leave the window as it is.
  WaitFor([&] { return sinceClick.elapsed() > 2 * doubleClickMs; }, 5000);
  display.Click(icon);
  sinceClick.start();
  EXPECT_TRUE(WaitFor([&] { return display.Visible(kWindowName).isEmpty(); }));
  WaitFor([&] { return sinceClick.elapsed() > 2 * doubleClickMs; }, 5000);
  // A double click toggles it once.
  display.Click(icon, 2);
  EXPECT_TRUE(WaitFor([&] { return display.Visible(kWindowName).size() == 1; }));
  WaitFor([&] { return sinceClick.elapsed() > 4 * doubleClickMs; }, 5000);
  // Looked at again after a pause, because a second toggle would hide the window only after it had
  // once been seen.
  EXPECT_EQ(display.Visible(kWindowName).size(), 1);

  program.Signal(SIGTERM);
  EXPECT_TRUE(program.Finish(30000));
  EXPECT_EQ(program.ExitCode(), 0) << program.Error().toStdString();
  // The icon has to leave the panel with the program, not stay behind as an empty place.
  EXPECT_TRUE(display.IconsInTray().isEmpty());
  EXPECT_TRUE(display.Visible(kWindowName).isEmpty());
}

TEST_F(TrayUnderXvfbTest, WithoutATrayTheWindowShowsAtStart)
{
  // StartTray is not called, so no notification area exists on this display.
  XDisplay display;
  ProgramRun program(FHome.Path());
  program.KeepDisplay(display.Name());
  program.Start();
  EXPECT_TRUE(WaitFor([&] { return display.Visible(kWindowName).size() == 1; }))
      << program.Error().toStdString();
  program.Signal(SIGTERM);
  EXPECT_TRUE(program.Finish(30000));
}
