/*
 * Drives the connection settings dialog offscreen through its own widgets and checks what reaches
 * the INI file, the data module, the recorded messages and the database server. Open builds a main
 * form, a data module and the dialog over one temporary folder; a test then fills fields, clicks
 * and compares. A fixture timer answers the modal messages, because a click that raises one does
 * not return until it is closed. The databases and the login role are made on first use and shared
 * between tests, while the dialog and form are rebuilt.
 */
#include "applib/AppLib.h"
#include "applib/AppMessage.h"
#include "applib/ui/TAppMessageDlg.h"
#include "data/TDM.h"
#include "exporter/TMainForm.h"
#include "exporter/ui/TConSetForm.h"
#include "exporter/ui/TConSetInviaPage.h"
#include "exporter/ui/TConSetSMTPPage.h"
#include "exporter/ui/TConSetSQLPage.h"
#include "tests/applib/SmtpSink.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

using namespace Qt::StringLiterals;

// GoogleTest finds a PrintTo through the namespace of the argument's type. QString lives in the
// global namespace, so this function must too; inside the unnamed namespace below it would not be
// found and failures would not print the text readably.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

// The databases the suite makes, each a copy of the demo back office changed to show one fault,
// made on first use and dropped with the suite.
enum class Kind { ok, noseason, dbo, dboPath, quoted, noparam };

// The map sits in a function so that it exists from the first call on, and so that
// TearDownTestSuite can empty it at a known moment instead of leaving that to static destruction.
std::map<Kind, std::unique_ptr<TestDatabase>>& Made()
{
  static std::map<Kind, std::unique_ptr<TestDatabase>> made;
  return made;
}

TestDatabase& Database(Kind kind)
{
  // operator[] inserts an empty pointer for a kind not asked for before. The reference lets the
  // assignment below fill that same slot, so a second request for the kind returns at once.
  std::unique_ptr<TestDatabase>& db = Made()[kind];
  if (db)
    return *db;
  // Indexed by the enum's value, so the order here must follow Kind: dboPath is 3 and gets
  // "conset_dbopath". A new kind needs its name at the matching position.
  static const char* const names[] = {"conset_ok",      "conset_noseason", "conset_dbo",
                                      "conset_dbopath", "conset_quoted",   "conset_noparam"};
  db = std::make_unique<TestDatabase>(QString::fromLatin1(names[int(kind)]));
  // The statements move tables into dbo but do not create that schema, so the copied back office
  // must already have it; PostgreSQL refuses the move otherwise.
  const QString sixInDbo =
      u"alter table resmain set schema dbo; alter table resservice set schema dbo; "
      "alter table catalog set schema dbo; alter table paramprice set schema dbo; "
      "alter table hotelseason set schema dbo; alter table market set schema dbo;"_s;
  switch (kind) {
    case Kind::ok:
      break;
    case Kind::noseason:
      db->Exec(u"drop table hotelseason cascade"_s);
      break;
    case Kind::dbo:
      db->Exec(sixInDbo);
      break;
    case Kind::dboPath:
      db->Exec(sixInDbo);
      // A search path set on the database applies to sessions opened afterwards, which the
      // dialog's are. This line is the only difference from Kind::dbo, and it turns the expected
      // result of the table check from failure to success.
      db->Exec(u"alter database %1 set search_path = dbo, public"_s.arg(db->Name()));
      break;
    case Kind::quoted:
      // Quotes keep the capitals in PostgreSQL, while an unquoted ResMain in a query is folded to
      // resmain. The table still exists, yet such a query no longer finds it.
      db->Exec(u"alter table resmain rename to \"ResMain\""_s);
      break;
    case Kind::noparam:
      // The dialog's Test button accepts a database without this table, but the data module's
      // check after a save does not. That makes this kind the one that passes Test and then fails
      // in Save.
      db->Exec(u"drop table paramsystem cascade"_s);
      break;
  }
  return *db;
}

QString Name(Kind kind)
{
  return Database(kind).Name();
}

// A login role of the suite's own with read rights on the demo back office.
QString LoginRole()
{
  // Runs once per process. Roles belong to the whole server and not to one database, so the
  // process id in the name keeps two runs apart, and the drop clears a role left by an earlier
  // process with the same id. The grant comes last because it needs the role and covers just the
  // tables that exist at that moment.
  static const QString role = [] {
    const QString name = u"conset_login_%1"_s.arg(::getpid());
    TestDatabase::AdminExec(u"drop role if exists %1"_s.arg(name));
    TestDatabase::AdminExec(u"create role %1 login password 'pw-1'"_s.arg(name));
    Database(Kind::ok).Exec(u"grant select on all tables in schema public to %1"_s.arg(name));
    return name;
  }();
  return role;
}

// Waits, with a bound, until the condition holds while the main loop runs.
bool WaitFor(const std::function<bool()>& condition, int boundMs = 30000)
{
  // Measures real time, not the fixture's manual clock. The condition is tested before the first
  // wait, so one that already holds returns without running any events. The bound is checked
  // between rounds, so a slow condition or event handler can overrun it.
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > boundMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace

// The real dialog offscreen over a real data module and settings file, on the throwaway server.
// Its messages are the real message dialog, answered with Enter as each becomes the active modal
// window; "<caption>: <text>" is recorded.
class TConSetFormTest : public ::testing::Test
{
protected:
  static void TearDownTestSuite()
  {
    // The databases go before the role: PostgreSQL refuses to drop a role that still holds rights
    // on tables, and LoginRole granted such rights in the ok database. The role may not exist if
    // no test asked for it, hence "if exists". A failure here is swallowed, so the role can stay
    // behind without failing the suite.
    Made().clear();
    try {
      TestDatabase::AdminExec(u"drop role if exists conset_login_%1"_s.arg(::getpid()));
    } catch (const std::exception&) {
    }
  }

  void SetUp() override
  {
    qputenv("HBXMLEXPORT_KEYDIR", FHome.Path().toUtf8());
    SetAppMessagePresenter(&TAppMessageDlg::Execute);
    FAnswer.setInterval(5);
    QObject::connect(&FAnswer, &QTimer::timeout, [this] {
      // The active modal window may be missing or some other widget; the cast then gives null and
      // the tick does nothing. The timer fires every 5 ms, so a message still closing can be met
      // twice, and FAnswered keeps it from being recorded or answered again.
      auto* message = qobject_cast<TAppMessageDlg*>(QApplication::activeModalWidget());
      if (!message || message == FAnswered)
        return;
      // Marked and recorded before the key is sent, because that key closes the message.
      FAnswered = message;
      FMessages.push_back(message->windowTitle() + u": "_s + message->MessageText());
      // A message without a focused child gets the key itself, so that its default button can take
      // the Enter.
      QWidget* target = message->focusWidget() ? message->focusWidget() : message;
      QTest::keyClick(target, Qt::Key_Return);
    });
    FAnswer.start();
  }
  void TearDown() override
  {
    // The dialog was built with references to the form and its data module, so it has to be
    // destroyed first. The loops in the tests keep the same order.
    FDialog.reset();
    FForm.reset();
    SetAppMessagePresenter(nullptr);
    qunsetenv("HBXMLEXPORT_KEYDIR");
  }

  void WriteIni(const QString& text) { FHome.Write(u"HbDataProvider.INI"_s, text.toUtf8()); }
  QByteArray Ini() const { return FHome.Read(u"HbDataProvider.INI"_s); }

  void Open(int page = 0)
  {
    // Stored values must be written with WriteIni before this call, as the dialog shows them on
    // opening. Before a second call a test must reset FDialog and then FForm; otherwise this
    // assignment would destroy the form that the old dialog still refers to.
    FForm = std::make_unique<TMainForm>(FHome.Path(), FClock, FTimers);
    FForm->DM = std::make_unique<TDM>(FForm.get(), FHome.Path());
    FDialog = std::make_unique<TConSetForm>(*FForm->DM, *FForm->DM->SettingsIni, *FForm);
    FDialog->SetPage(page);
    FDialog->show();
    FDialog->activateWindow();
    // Keyboard focus belongs to the active window, and the tests send keys to the focus widget and
    // compare it, so they cannot start until the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(FDialog.get()));
  }
  TConSetSQLPage& Sql() { return *FDialog->SQLPage(); }
  TConSetSMTPPage& Smtp() { return *FDialog->SMTPPage(); }
  TDM& DM() { return *FForm->DM; }

  struct Pair
  {
    // The defaults let a case name just what matters. An empty {} is a pair with no server and no
    // database, and {Server(), ok} uses index 1, which needs no user or password. Index 0 is the
    // login with user and password.
    Pair(QString server = {}, QString database = {}, int authentication = 1, QString user = {},
         QString password = {})
        : Server(std::move(server)),
          DataBase(std::move(database)),
          Authentication(authentication),
          User(std::move(user)),
          Password(std::move(password))
    {
    }
    QString Server, DataBase;
    int Authentication;
    QString User, Password;
  };
  // Sets all ten fields, blanks included, so values loaded from the file do not linger: with {} as
  // the second pair a stored "old" and "olddb" are cleared. The server goes in before its database
  // because the database box depends on the server box.
  void SetPairs(const Pair& main, const Pair& readOnly)
  {
    Sql().ServerName->setCurrentText(main.Server);
    Sql().DBName->setCurrentText(main.DataBase);
    Sql().Authentication->setCurrentIndex(main.Authentication);
    Sql().SQLUserName->setText(main.User);
    Sql().SQLPassword->setText(main.Password);
    Sql().ServerName2->setCurrentText(readOnly.Server);
    Sql().DBName2->setCurrentText(readOnly.DataBase);
    Sql().Authentication2->setCurrentIndex(readOnly.Authentication);
    Sql().SQLUserName2->setText(readOnly.User);
    Sql().SQLPassword2->setText(readOnly.Password);
  }
  bool Closed() const { return !FDialog->isVisible(); }

  static QString Server() { return TestDatabase::ServerName(); }
  // Nothing listens on the port, so a connection is refused quickly instead of running into a
  // timeout. Two calls may give different ports; a test that compares the address later has to
  // keep the string.
  static QString ClosedPort() { return u"127.0.0.1:%1"_s.arg(SilentPeer::UnusedPort()); }

  TempFolder FHome;
  // Members are destroyed in reverse order, so the folder and clock must stay above the timer
  // service and the form that use them.
  ManualClock FClock{QDateTime(QDate(2030, 1, 15), QTime(6, 0))};
  ManualTimerService FTimers{FClock};
  std::unique_ptr<TMainForm> FForm;
  std::unique_ptr<TConSetForm> FDialog;
  QTimer FAnswer;
  // A QPointer turns null when the message is destroyed. With a plain pointer, a later message
  // allocated at the same address would look already answered and would block its test.
  QPointer<TAppMessageDlg> FAnswered;
  QStringList FMessages;
};

TEST_F(TConSetFormTest, OpensWithoutSettingsFileOnDefaultsAndEscapeWritesNothing)
{
  Open();
  EXPECT_EQ(FDialog->windowTitle(), u"Connection Settings"_s);
  QTabWidget* pages = FDialog->PageControl();
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ((QStringList{pages->tabText(0), pages->tabText(1), pages->tabText(2)}),
            (QStringList{u"SQL Server"_s, u"SMTP Options"_s, u"Invia Settings"_s}));
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(Sql().SaveBut->text(), u"&Save"_s);
  EXPECT_FALSE(Sql().SaveBut->isEnabled());
  EXPECT_EQ(Sql().ServerName->currentText(), GetLocalComputerName());
  EXPECT_EQ(Sql().Authentication->currentText(), u"SQL Server and Windows"_s);
  EXPECT_EQ(Sql().SQLPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Smtp().SMTPPort->text(), u"25"_s);
  EXPECT_FALSE(Smtp().SMTPAuthentication->isChecked());
  // No database: nothing to test; the read-only database box waits for its server.
  EXPECT_FALSE(Sql().TestBut->isEnabled());
  // The key goes to the focused child and not to the dialog, so this also proves that the child
  // passes Escape on.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(FHome.Exists(u"HbDataProvider.INI"_s));
  EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(TConSetFormTest, OpeningReadsTheFileAsStoredAndWritesNothing)
{
  struct Case
  {
    const char* What;
    QString Ini;
    int Authentication;
    QString Port;
    bool MailLogin;
    QString Password;
  };
  // The files hold one or two keys, so the other expected values are the defaults: index 0, port
  // 25, no mail login, empty password. Both sections know an Authentication key; the case with Y
  // in the mail section expects index 0 on the SQL page, so the two must not be mixed up.
  const Case cases[] = {
      {"no Authentication key: the dialog's default 0",
       u"[DB Settings]\nServerName=h\n"_s,
       0,
       u"25"_s,
       false,
       {}},
      {"Authentication 5 shows Windows Only",
       u"[DB Settings]\nAuthentication=5\n"_s,
       1,
       u"25"_s,
       false,
       {}},
      {"port not a number",
       u"[SMTP Settings]\nPort=abc\nAuthentication=Y\n"_s,
       0,
       u"25"_s,
       true,
       {}},
      {"only exactly Y logs in",
       u"[SMTP Settings]\nPort=587\nAuthentication=y\n"_s,
       0,
       u"587"_s,
       false,
       {}},
      {"N", u"[SMTP Settings]\nAuthentication=N\n"_s, 0, u"25"_s, false, {}},
      {"a legacy plain password", u"[DB Settings]\nPassword=plain-1\n"_s, 0, u"25"_s, false,
       u"plain-1"_s},
      {"a password under another key is no password",
       u"[DB Settings]\nPassword2=plain-2\n"_s,
       0,
       u"25"_s,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteIni(c.Ini);
    Open();
    EXPECT_EQ(Sql().Authentication->currentIndex(), c.Authentication);
    EXPECT_EQ(Smtp().SMTPPort->text(), c.Port);
    EXPECT_EQ(Smtp().SMTPAuthentication->isChecked(), c.MailLogin);
    EXPECT_EQ(Sql().SQLPassword->text(), c.Password);
    FDialog->CloseButClick();
    EXPECT_TRUE(Closed());
    // Compared byte by byte, which also covers the plain password: showing it must not rewrite it
    // in another form. That happens on a save.
    EXPECT_EQ(Ini(), c.Ini.toUtf8());
    FDialog.reset();
    FForm.reset();
  }
}

TEST_F(TConSetFormTest, TestChecksBothPairsAndTheTables)
{
  struct Case
  {
    const char* What;
    Pair Main, ReadOnly;
    QStringList Messages;
    bool Save;
  };
  const QString ok = Name(Kind::ok);
  const QString notHarbora =
      u"Warning: This database is not HarBORA database or missing table. Please check."_s;
  const QString failed = u"Info: Connection Failed !"_s;
  const QString readOnlyFailed = u"Info: Connection Failed ! for read only database"_s;
  // The main pair must connect and have the tables before Save is enabled. The read-only pair is
  // treated differently: failing to connect gives a message but leaves Save enabled, while
  // connecting to a database without the tables blocks it. With both pairs unreachable two
  // messages come, so a failed main pair does not end the test early.
  const Case cases[] = {
      {"both on the back office", {Server(), ok}, {Server(), ok}, {}, true},
      {"read-only pair empty", {Server(), ok}, {}, {}, true},
      {"read-only server without database", {Server(), ok}, {Server(), {}}, {}, true},
      {"password login", {Server(), ok, 0, LoginRole(), u"pw-1"_s}, {}, {}, true},
      {"main lacks HotelSeason", {Server(), Name(Kind::noseason)}, {}, {notHarbora}, false},
      {"read-only lacks HotelSeason",
       {Server(), ok},
       {Server(), Name(Kind::noseason)},
       {notHarbora},
       false},
      {"tables in dbo off the search path", {Server(), Name(Kind::dbo)}, {}, {notHarbora}, false},
      {"tables in dbo on the search path", {Server(), Name(Kind::dboPath)}, {}, {}, true},
      {"a quoted \"ResMain\" no template sees",
       {Server(), Name(Kind::quoted)},
       {},
       {notHarbora},
       false},
      {"main on a closed port", {ClosedPort(), ok}, {}, {failed}, false},
      {"both on a closed port",
       {ClosedPort(), ok},
       {ClosedPort(), ok},
       {failed, readOnlyFailed},
       false},
      {"read-only on a closed port", {Server(), ok}, {ClosedPort(), ok}, {readOnlyFailed}, true},
      {"wrong password", {Server(), ok, 0, LoginRole(), u"pw-2"_s}, {}, {failed}, false},
      {"no such database", {Server(), u"conset_none"_s}, {}, {failed}, false},
      {"a database name is never connection text",
       {Server(), u"postgres host=127.0.0.9"_s},
       {},
       {failed},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh dialog for each case starts with Save disabled, so an enabled Save below is the
    // result of this case's test and not left from the one before.
    Open();
    SetPairs(c.Main, c.ReadOnly);
    ASSERT_TRUE(Sql().TestBut->isEnabled());
    FMessages.clear();
    Sql().TestBut->click();
    EXPECT_EQ(FMessages, c.Messages);
    EXPECT_EQ(Sql().SaveBut->isEnabled(), c.Save);
    if (c.Messages.isEmpty()) {
      EXPECT_EQ(FDialog->focusWidget(), Sql().SaveBut);
    }
    // Holds for the failing cases too: the wait cursor has to be taken off again on every way out
    // of the test.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Save stays as the test left it when a field changes afterwards.
    Sql().DBName->setCurrentText(u"other"_s);
    EXPECT_EQ(Sql().SaveBut->isEnabled(), c.Save);
    FDialog.reset();
    FForm.reset();
  }
  // Fifteen tests, several of them passing, and still no file: testing a connection must not store
  // it.
  EXPECT_FALSE(FHome.Exists(u"HbDataProvider.INI"_s));
}

TEST_F(TConSetFormTest, ATestSessionLivesUntilTheDialogCloses)
{
  // pg_stat_activity has one row per server session, and the application name picks out those the
  // test button opens.
  const QString count =
      u"select count(*) from pg_stat_activity where application_name = 'HbXMLExport_Test'"_s;
  TestDatabase& ok = Database(Kind::ok);
  Open();
  SetPairs({Server(), ok.Name()}, {Server(), ok.Name()});
  Sql().TestBut->click();
  // The read-only test reopened the one session; the server may list the closed one a moment.
  EXPECT_TRUE(WaitFor([&] { return ok.Scalar(count) == u"1"_s; }))
      << ok.Scalar(count).toStdString();
  // The count is taken after both the close and the destruction, so it does not tell which of the
  // two ends the session. The wait is needed because the server removes a closed session a little
  // later.
  FDialog->CloseButClick();
  FDialog.reset();
  EXPECT_TRUE(WaitFor([&] { return ok.Scalar(count) == u"0"_s; }));
}

TEST_F(TConSetFormTest, SaveWritesTheSectionsAndPointsTheDataModule)
{
  const QString ok = Name(Kind::ok);
  // Kept in a variable because the same address is entered in the dialog, expected in the data
  // module and compared again when the connections are checked.
  const QString closed = ClosedPort();
  struct Case
  {
    const char* What;
    QString IniBefore;
    Pair Main, ReadOnly;
    QStringList Messages;
    bool Closes;
    QString DataBaseName2InFile;  // "-": no [DB Settings2]
    QString DMServer2;
  };
  const Case cases[] = {
      {"read-only empty: the main pair everywhere, a stored read-only database emptied",
       u"[DB Settings2]\nServerName=old\nDataBaseName=olddb\n"_s,
       {Server(), ok},
       {},
       {},
       true,
       u""_s,
       Server()},
      {"read-only failing: not written, the data module takes its fields",
       {},
       {Server(), ok, 0, LoginRole(), u"pw-1"_s},
       {closed, ok},
       {},
       true,
       u"-"_s,
       closed},
      {"read-only passing", {}, {Server(), ok}, {Server(), ok}, {}, true, ok, Server()},
      {"the data module's check fails: the values stay written",
       {},
       {Server(), Name(Kind::noparam)},
       {},
       {u"Info: SQL Server does not exists or access denied."_s},
       false,
       u"-"_s,
       Server()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Cases with no text here start without a file, which relies on the removal at the end of the
    // loop.
    if (!c.IniBefore.isEmpty())
      WriteIni(c.IniBefore);
    Open();
    SetPairs(c.Main, c.ReadOnly);
    Sql().TestBut->click();
    // Holds for the failing read-only pair as well, since that failure leaves Save enabled. Its
    // message from the Test click is cleared next, so the empty list expected for that case speaks
    // of Save alone.
    ASSERT_TRUE(Sql().SaveBut->isEnabled());
    FMessages.clear();
    Sql().SaveBut->click();
    EXPECT_EQ(FMessages, c.Messages);
    EXPECT_EQ(Closed(), c.Closes);
    const QByteArray ini = Ini();
    EXPECT_FALSE(ini.contains("pw-1")) << ini.constData();
    // Reads the file from disk again, so the checks see what was stored and not what the dialog
    // still has in memory.
    TSettingsIni file(FHome.File(u"HbDataProvider.INI"_s), nullptr);
    EXPECT_EQ(file.ReadString(u"DB Settings"_s, u"DataBaseName"_s, {}), c.Main.DataBase);
    EXPECT_EQ(file.ReadString(u"DB Settings"_s, u"Authentication"_s, {}),
              QString::number(c.Main.Authentication));
    // The default "-" separates an emptied value from an absent key. In the first case the section
    // stays and DataBaseName must read as "", so getting "-" back would mean the key had been
    // removed instead of emptied.
    if (c.DataBaseName2InFile == u"-"_s)
      EXPECT_FALSE(file.SectionExists(u"DB Settings2"_s));
    else
      EXPECT_EQ(file.ReadString(u"DB Settings2"_s, u"DataBaseName"_s, u"-"_s),
                c.DataBaseName2InFile);
    // Also true when the data module's check fails: by then the values are in the file and in the
    // data module, and just the connections and the closing are missing.
    EXPECT_EQ(DM().DataBaseName, c.Main.DataBase);
    EXPECT_EQ(DM().Password, c.Main.Password);
    EXPECT_EQ(DM().ServerName2, c.DMServer2);
    EXPECT_EQ(DM().MSConnection.Connected(), c.Closes);
    // The second connection depends on its own server. For the unreachable read-only pair Closes
    // is true but DMServer2 equals closed, so true && false expects no connection, although the
    // dialog closes normally.
    EXPECT_EQ(DM().MSConnection2.Connected(), c.Closes && c.DMServer2 != closed);
    FDialog.reset();
    FForm.reset();
    // Without this the first case's [DB Settings2] would still be there in the second, which
    // expects no such section.
    QFile::remove(FHome.File(u"HbDataProvider.INI"_s));
  }
}

TEST_F(TConSetFormTest, ARefusedSettingsFileStopsTheSaveAndLeavesTheDataModule)
{
  // A file that is no settings file is never overwritten.
  WriteIni(u"not a settings file\n"_s);
  Open();
  // Taken from the data module before the save, so the later comparison does not depend on what it
  // starts with.
  const QString serverBefore = DM().ServerName;
  SetPairs({Server(), Name(Kind::ok)}, {});
  Sql().TestBut->click();
  Sql().SaveBut->click();
  // The single message comes from Save, as a passing Test shows none. The data module is unchanged
  // afterwards, so the file has to be written before the new values are handed over.
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages[0].startsWith(u"Warning: Settings not saved: "_s))
      << FMessages[0].toStdString();
  EXPECT_FALSE(Closed());
  EXPECT_EQ(DM().ServerName, serverBefore);
  EXPECT_TRUE(DM().DataBaseName.isEmpty());
  EXPECT_EQ(Ini(), QByteArray("not a settings file\n"));
}

TEST_F(TConSetFormTest, MailFieldsAreAllCheckedBeforeAnyIsWritten)
{
  // A working mail receiver stands behind the valid address and port. If a bad field slipped
  // through, the mail would arrive here and the count at the end would not be 0.
  SmtpSink sink;
  WriteIni(u"[SMTP Settings]\nServer=old\n"_s);
  const QByteArray before = Ini();
  struct Case
  {
    const char* What;
    // Names the one field a case spoils. The others are first filled with valid values and the
    // case's value is set last, so just one message can be expected.
    QLineEdit* TConSetSMTPPage::*Field;
    QString Value;
    QString Message;
  };
  const QString portMessage = u"Warning: Port must be a whole number from 1 to 65535."_s;
  // The numbers sit at the edges of 1 to 65535: 0 and 65536 are the nearest values outside. The
  // line breaks matter because such text could otherwise start a new mail header or a new INI
  // section.
  const Case cases[] = {
      {"letters", &TConSetSMTPPage::SMTPPort, u"abc"_s, portMessage},
      {"empty", &TConSetSMTPPage::SMTPPort, u""_s, portMessage},
      {"zero", &TConSetSMTPPage::SMTPPort, u"0"_s, portMessage},
      {"too large", &TConSetSMTPPage::SMTPPort, u"65536"_s, portMessage},
      {"negative", &TConSetSMTPPage::SMTPPort, u"-25"_s, portMessage},
      {"a line break in the address", &TConSetSMTPPage::SMTPAdminMailAddr,
       u"a@t.test\r\nBcc: b@t.test"_s,
       u"Warning: System Admin Mail Address must not contain a line break."_s},
      {"a line feed in the server", &TConSetSMTPPage::SMTPServer, u"127.0.0.1\n[DB Settings]"_s,
       u"Warning: Mail Server (SMTP) must not contain a line break."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Open(1);
    Smtp().SMTPServer->setText(u"127.0.0.1"_s);
    Smtp().SMTPPort->setText(QString::number(sink.Port()));
    Smtp().SMTPAdminMailAddr->setText(u"admin@t.test"_s);
    (Smtp().*c.Field)->setText(c.Value);
    // Sending a test mail also stores the settings, so both buttons must run the same check. The
    // list is cleared for each button, so each has to show the message itself.
    for (QPushButton* button : {Smtp().SendTestMail, Smtp().SMTPSave}) {
      FMessages.clear();
      button->click();
      EXPECT_EQ(FMessages, QStringList{c.Message});
      EXPECT_FALSE(Closed());
    }
    if (c.Field == &TConSetSMTPPage::SMTPPort) {
      EXPECT_EQ(FDialog->focusWidget(), Smtp().SMTPPort);
    }
    EXPECT_EQ(Ini(), before);
    // Empty although the file says Server=old: opening the dialog fills its own fields and leaves
    // the data module's mail settings alone until they are saved.
    EXPECT_TRUE(DM().SMTPServer.isEmpty());
    FDialog.reset();
    FForm.reset();
  }
  EXPECT_EQ(sink.Count(), 0u);
}

TEST_F(TConSetFormTest, TestMailGoesToTheAdminAddressAndSettingsStaySaved)
{
  // Held by pointer so that the receiver can be destroyed halfway, which turns a working port into
  // one that fails.
  auto sink = std::make_unique<SmtpSink>();
  const int port = sink->Port();
  Open(1);
  Smtp().SMTPServer->setText(u"127.0.0.1"_s);
  Smtp().SMTPPort->setText(QString::number(port));
  // Account and password are filled in while the login box stays unchecked. The checks below then
  // show that the box, and not the presence of a login, decides whether the client authenticates.
  Smtp().SMTPAccount->setText(u"hb@t.test"_s);
  Smtp().SMTPPass->setText(u"mail-pw"_s);
  Smtp().SMTPAdminMailAddr->setText(u"admin@t.test"_s);
  Smtp().SendTestMail->click();
  EXPECT_EQ(FMessages, QStringList{u"Info: Test mail sent."_s});
  EXPECT_FALSE(Closed());
  const std::vector<QJsonObject> messages = sink->Records(u"message"_s);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0][u"rcpt_tos"_s].toArray(), QJsonArray{u"admin@t.test"_s});
  EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s), u"Test Mail HbXMLExport"_s);
  EXPECT_TRUE(messages[0][u"body"_s].toString().contains(u"HbXMLExport Test Mail."_s));
  // The unchecked box: no login, written as N.
  EXPECT_TRUE(messages[0][u"auth"_s].isNull());
  // The save button was never clicked; sending the test mail has written these values and passed
  // them to the data module.
  TSettingsIni file(FHome.File(u"HbDataProvider.INI"_s), nullptr);
  EXPECT_EQ(file.ReadString(u"SMTP Settings"_s, u"Authentication"_s, {}), u"N"_s);
  EXPECT_EQ(file.ReadString(u"SMTP Settings"_s, u"Port"_s, {}), QString::number(port));
  EXPECT_FALSE(Ini().contains("mail-pw"));
  EXPECT_EQ(DM().SMTPAdminMailAddr, u"admin@t.test"_s);
  EXPECT_EQ(DM().SMTPPort, port);

  sink.reset();
  FMessages.clear();
  Smtp().SendTestMail->click();
  EXPECT_EQ(FMessages, QStringList{u"Info: An error occurred sending mail."_s});
  EXPECT_EQ(DM().SMTPServer, u"127.0.0.1"_s);
  EXPECT_FALSE(Closed());
}

TEST_F(TConSetFormTest, TheMainLoopRunsWhileATestMailWaitsOnASilentServer)
{
  SilentPeer peer;
  Open(1);
  // The limits keep the wait short, yet leave ample time for the timer below to fire at 50 ms
  // while the send is still waiting.
  Smtp().ConnectTimeoutSeconds = 2;
  Smtp().TotalTimeoutSeconds = 2;
  Smtp().SMTPServer->setText(u"127.0.0.1"_s);
  Smtp().SMTPPort->setText(QString::number(peer.Port()));
  Smtp().SMTPAdminMailAddr->setText(u"admin@t.test"_s);
  // The starting values are the opposite of what is expected, so a timer that never fires fails
  // the checks instead of passing unnoticed.
  bool fired = false, busy = false, closed = true;
  // Must be armed before the click, because the click returns only once sending has ended. The
  // lambda can therefore run just inside the event loop kept alive during the send, which is what
  // this test is about.
  QTimer::singleShot(50, [&] {
    fired = true;
    busy = FDialog->IsBusy() && !FDialog->PageControl()->isEnabled();
    FDialog->reject();  // closing is refused meanwhile
    closed = Closed();
  });
  Smtp().SendTestMail->click();
  EXPECT_TRUE(fired);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(closed);
  EXPECT_EQ(FMessages, QStringList{u"Info: An error occurred sending mail."_s});
  EXPECT_TRUE(FDialog->PageControl()->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TConSetFormTest, ALegacyPlainMailPasswordComesBackProtected)
{
  WriteIni(u"[SMTP Settings]\nServer=mail.test\nPassword=plain-mail\n"_s);
  Open(1);
  EXPECT_EQ(Smtp().SMTPPass->text(), u"plain-mail"_s);
  Smtp().SMTPSave->click();
  EXPECT_TRUE(Closed());
  // Saving replaces the plain text in the file, while the data module receives the readable
  // password it needs. The missing Authentication key comes out as "N".
  EXPECT_FALSE(Ini().contains("plain-mail")) << Ini().constData();
  EXPECT_EQ(DM().SMTPPass, u"plain-mail"_s);
  EXPECT_EQ(DM().SMTPAuthentication, u"N"_s);
}

TEST_F(TConSetFormTest, InviaSaveSetsTheImageFolderAsTheStartDoes)
{
  struct Case
  {
    QString Path, Url, FormPath, FormUrl;
  };
  // A missing slash is added at the end, but an empty value stays empty; adding one there would
  // turn "no folder" into the root folder. The second case runs on the same dialog, so it also
  // shows that empty values replace the earlier ones.
  const Case cases[] = {
      {u"/srv/img"_s, u"http://img.test"_s, u"/srv/img/"_s, u"http://img.test/"_s},
      {u""_s, u""_s, u""_s, u""_s}};
  Open(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    FDialog->InviaPage()->ImageFilesPath->setText(c.Path);
    FDialog->InviaPage()->ImageFilesUrl->setText(c.Url);
    FDialog->InviaPage()->InviaSave->click();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(FForm->XmlImageFilesPath(), c.FormPath);
    EXPECT_EQ(FForm->XmlImageFilesUrl(), c.FormUrl);
  }
  EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(TConSetFormTest, EnterDownAndUpMoveTheFocusAndPressNothing)
{
  // Server and database are both given so that Test is enabled; a disabled button could not take
  // the focus the last case needs.
  WriteIni(u"[DB Settings]\nServerName=h1\nDataBaseName=d1\n"_s);
  Open();
  struct Case
  {
    const char* What;
    QWidget* From;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QWidget* To;
  };
  const Case cases[] = {
      {"Enter in ServerName", Sql().ServerName, Qt::Key_Return, Qt::NoModifier, Sql().DBName},
      {"Down in DBName", Sql().DBName, Qt::Key_Down, Qt::NoModifier, Sql().Authentication},
      {"Up in Authentication", Sql().Authentication, Qt::Key_Up, Qt::NoModifier, Sql().DBName},
      {"Enter in SQLPassword", Sql().SQLPassword, Qt::Key_Enter, Qt::KeypadModifier,
       Sql().ServerName2},
      {"Enter on TestBut does not press it", Sql().TestBut, Qt::Key_Return, Qt::NoModifier,
       Sql().CloseBut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.From->setFocus();
    ASSERT_TRUE(WaitFor([&] { return c.From->hasFocus(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), c.Key, c.Modifiers);
    EXPECT_TRUE(c.To->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
  }
  // Up and Down normally change a combo box's choice. After the whole round the texts and the
  // index are as loaded, so the keys moved the focus and nothing else.
  EXPECT_EQ(Sql().ServerName->currentText(), u"h1"_s);
  EXPECT_EQ(Sql().DBName->currentText(), u"d1"_s);
  EXPECT_EQ(Sql().Authentication->currentIndex(), 0);
  EXPECT_TRUE(FMessages.isEmpty());
  EXPECT_FALSE(Closed());

  // Alt+Down opens a combo box's list; Escape then closes the list, not the dialog.
  Sql().DBName2->setFocus();
  Sql().ServerName->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(Sql().ServerName->IsPopupOpen());
  EXPECT_EQ(Sql().ServerName->currentText(), u"h1"_s);
  // Sent to the list's view, since an open popup receives the keys in place of the dialog's focus
  // widget.
  QTest::keyClick(Sql().ServerName->view(), Qt::Key_Escape);
  EXPECT_TRUE(WaitFor([&] { return !Sql().ServerName->IsPopupOpen(); }, 5000));
  EXPECT_FALSE(Closed());

  // Delete clears a server box, and its database box follows.
  Sql().ServerName->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_TRUE(Sql().ServerName->currentText().isEmpty());
  EXPECT_FALSE(Sql().DBName->isEnabled());
  EXPECT_FALSE(Sql().TestBut->isEnabled());
}

TEST_F(TConSetFormTest, EscapeOnEveryPageClosesWithoutSaving)
{
  WriteIni(u"[DB Settings]\nServerName=h1\n"_s);
  const QFileInfo before(FHome.File(u"HbDataProvider.INI"_s));
  struct Case
  {
    const char* What;
    int Page;
    // A function instead of a widget pointer, because the dialog is rebuilt for each case and a
    // stored pointer would refer to a destroyed one.
    std::function<QWidget*(TConSetForm&)> Control;
  };
  const Case cases[] = {
      {"an edit", 0, [](TConSetForm& f) { return f.SQLPage()->SQLUserName; }},
      {"a combo box", 0, [](TConSetForm& f) { return f.SQLPage()->ServerName; }},
      {"a check box", 1, [](TConSetForm& f) { return f.SMTPPage()->SMTPAuthentication; }},
      {"a button", 2, [](TConSetForm& f) { return f.InviaPage()->InviaSave; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Open(c.Page);
    QWidget* control = c.Control(*FDialog);
    control->setFocus();
    ASSERT_TRUE(WaitFor([&] { return control->hasFocus(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Closed());
    FDialog.reset();
    FForm.reset();
  }
  const QFileInfo after(FHome.File(u"HbDataProvider.INI"_s));
  EXPECT_EQ(after.lastModified(), before.lastModified());
  EXPECT_EQ(Ini(), QByteArray("[DB Settings]\nServerName=h1\n"));
}

TEST_F(TConSetFormTest, ListsOfferThisComputerAndTheServersDatabases)
{
  Open();
  Sql().ServerName->showPopup();
  QStringList servers;
  for (int i = 0; i < Sql().ServerName->count(); ++i)
    servers.push_back(Sql().ServerName->itemText(i));
  EXPECT_EQ(servers, QStringList{GetLocalComputerName()});
  Sql().ServerName->hidePopup();

  // Creates the database, if no earlier test did, before the list is requested.
  const QString ok = Name(Kind::ok);
  Sql().ServerName->setCurrentText(Server());
  // Left empty on purpose: filling the list must not select an entry, which the check of the
  // current text below confirms.
  Sql().DBName->setCurrentText(QString());
  Sql().DBName->showPopup();
  QStringList databases;
  for (int i = 0; i < Sql().DBName->count(); ++i)
    databases.push_back(Sql().DBName->itemText(i));
  Sql().DBName->hidePopup();
  EXPECT_TRUE(databases.contains(ok)) << databases.join(u' ').toStdString();
  EXPECT_TRUE(databases.contains(u"postgres"_s));
  EXPECT_FALSE(databases.contains(u"template1"_s));
  EXPECT_TRUE(Sql().DBName->currentText().isEmpty());

  // A server that cannot be reached: the items stay, a warning is logged, the cursor returns.
  EventLogCapture log;
  Sql().ServerName->setCurrentText(ClosedPort());
  Sql().DBName->showPopup();
  Sql().DBName->hidePopup();
  EXPECT_EQ(Sql().DBName->count(), databases.size());
  EXPECT_EQ(log.Count(u"Cannot list the databases"_s), 1) << log.Text();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TConSetFormTest, PagePictures)
{
  WriteIni(
      u"[SMTP Settings]\nServer=mail.example.test\nPort=587\nAccount=hb@example.test\n"
      "Authentication=Y\nAdminMailAddr=admin@example.test\n"
      "[Invia Settings]\nImageFilesPath=/srv/img\nImageFilesUrl=https://img.example.test\n"_s);
  Open();
  SetPairs({Server(), Name(Kind::ok), 0, LoginRole(), u"pw-1"_s}, {});
  Sql().TestBut->click();
  ASSERT_TRUE(Sql().SaveBut->isEnabled());
  Smtp().SMTPPass->setText(u"mail-pw"_s);
  const char* const files[] = {"ConSet-SQLServer.png", "ConSet-SMTPOptions.png",
                               "ConSet-InviaSettings.png"};
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(files[page]);
    FDialog->SetPage(page);
    const QImage picture = FDialog->grab().toImage();
    EXPECT_EQ(picture.size(), FDialog->size());
    // Compares every third pixel in both directions with the top left one and stops at the first
    // difference. A page painted in one single colour leaves this false.
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 3)
      for (int x = 0; x < picture.width() && !varied; x += 3)
        varied = picture.pixel(x, y) != picture.pixel(0, 0);
    EXPECT_TRUE(varied);
    // QImage::save does not create folders, so the target folder must already exist in the build
    // tree or this check fails.
    EXPECT_TRUE(picture.save(QStringLiteral(HB_BINARY_DIR "/tests/exporter/ui/") +
                             QString::fromLatin1(files[page])));
  }
}
