/*
 * Edits the main and the read-only database connection and lets them be tested before they are
 * saved. Load fills both pairs from the settings file; from then on, edits of a server or database
 * name retarget the form's test connection and refresh the Test button. Save starts disabled and
 * is unlocked by TestButClick once the main pair connects and the tables are found. SaveButClick
 * writes the file first, then the data module, and finally has the data module check the new
 * servers before the dialog closes.
 */
#include "exporter/ui/TConSetSQLPage.h"

#include "applib/AppLib.h"
#include "applib/AppMessage.h"
#include "common/EventLog.h"
#include "data/SettingsKeys.h"
#include "data/TDM.h"
#include "exporter/ui/TConSetForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace settings_keys;

namespace {

QComboBox* MakeAuthentication(const QString& name, QWidget* parent)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // The item order is part of the stored format: index 0 is saved as 0 and the other as 1, so
  // swapping the items would reverse the meaning of existing settings.
  box->addItem(u"SQL Server and Windows"_s);
  box->addItem(u"Windows Only"_s);
  box->setCurrentIndex(0);
  return box;
}

// Index 0 is the password login; every other stored value is the operating-system login.
int AuthenticationIndex(int stored)
{
  return stored == 0 ? 0 : 1;
}

}  // namespace

TConSetSQLPage::TConSetSQLPage(TConSetForm& form) : TConSetPage(form, u"SQLPage"_s)
{
  // Created in tab order.
  ServerName = new TConSetComboBox(u"ServerName"_s, this);
  DBName = new TConSetComboBox(u"DBName"_s, this);
  Authentication = MakeAuthentication(u"Authentication"_s, this);
  SQLUserName = AddEdit(u"SQLUserName"_s);
  SQLPassword = AddEdit(u"SQLPassword"_s, true);
  ServerName2 = new TConSetComboBox(u"ServerName2"_s, this);
  DBName2 = new TConSetComboBox(u"DBName2"_s, this);
  Authentication2 = MakeAuthentication(u"Authentication2"_s, this);
  SQLUserName2 = AddEdit(u"SQLUserName2"_s);
  SQLPassword2 = AddEdit(u"SQLPassword2"_s, true);
  TestBut = AddButton(u"TestBut"_s, u"Test Connection"_s);
  SaveBut = AddButton(u"SaveBut"_s, u"&Save"_s);
  CloseBut = AddButton(u"CloseBut"_s, u"&Close"_s);
  SaveBut->setEnabled(false);

  // Lays out one caption and field per row. The fields were created as children of the page;
  // adding them to the grid moves them into the group that owns it.
  auto pairGrid = [](QWidget* parent, const std::vector<std::pair<QString, QWidget*>>& rows) {
    auto* grid = new QGridLayout(parent);
    int row = 0;
    for (const auto& [caption, field] : rows) {
      auto* label = new QLabel(caption, parent);
      label->setBuddy(field);
      grid->addWidget(label, row, 0);
      grid->addWidget(field, row, 1);
      ++row;
    }
    grid->setColumnMinimumWidth(1, 220);
    return grid;
  };
  auto* layout = new QVBoxLayout(this);
  auto* mainGroup = new QWidget(this);
  pairGrid(mainGroup, {{u"Server Name"_s, ServerName},
                       {u"DataBase Name"_s, DBName},
                       {u"Authentication"_s, Authentication},
                       {u"User Name"_s, SQLUserName},
                       {u"Password"_s, SQLPassword}});
  layout->addWidget(mainGroup);
  auto* readOnlyGroup = new QGroupBox(u"Read Only Database Parameters"_s, this);
  pairGrid(readOnlyGroup, {{u"Server Name 2"_s, ServerName2},
                           {u"DataBase Name 2"_s, DBName2},
                           {u"Authentication 2"_s, Authentication2},
                           {u"User Name 2"_s, SQLUserName2},
                           {u"Password 2"_s, SQLPassword2}});
  layout->addWidget(readOnlyGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TestBut);
  buttons->addStretch();
  buttons->addWidget(SaveBut);
  buttons->addWidget(CloseBut);
  layout->addLayout(buttons);

  // Enter, Down and Up follow this chain too, because the form's key preview moves the focus along
  // the tab order. A new control has to be placed here as well as in its grid.
  QWidget* const order[] = {ServerName,  DBName,  Authentication,  SQLUserName,  SQLPassword,
                            ServerName2, DBName2, Authentication2, SQLUserName2, SQLPassword2,
                            TestBut,     SaveBut, CloseBut};
  for (size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);

  ServerName->OnInitPopup = [this] { ServerNamePropertiesInitPopup(1); };
  ServerName2->OnInitPopup = [this] { ServerNamePropertiesInitPopup(2); };
  DBName->OnInitPopup = [this] { DBNamePropertiesInitPopup(1); };
  DBName2->OnInitPopup = [this] { DBNamePropertiesInitPopup(2); };
  // currentTextChanged fires for typing, for a choice from the list and for the form's Delete key,
  // so the handlers see each change of the name.
  connect(ServerName, &QComboBox::currentTextChanged, this,
          [this] { ServerNamePropertiesEditValueChanged(1); });
  connect(ServerName2, &QComboBox::currentTextChanged, this,
          [this] { ServerNamePropertiesEditValueChanged(2); });
  connect(DBName, &QComboBox::currentTextChanged, this,
          [this] { DBNamePropertiesEditValueChanged(1); });
  connect(DBName2, &QComboBox::currentTextChanged, this,
          [this] { DBNamePropertiesEditValueChanged(2); });
  connect(TestBut, &QPushButton::clicked, this, [this] { TestButClick(); });
  connect(SaveBut, &QPushButton::clicked, this, [this] { SaveButClick(); });
  connect(CloseBut, &QPushButton::clicked, this, [this] { FForm.CloseButClick(); });
}

void TConSetSQLPage::Load()
{
  const TSettingsIni& ini = FForm.Settings();
  auto loadPair = [&ini](const QString& section, QComboBox* server, QComboBox* database,
                         QComboBox* authentication, QLineEdit* user, QLineEdit* password) {
    // The change handlers stay silent while loading. Otherwise the second pair, loaded last, would
    // leave the test connection pointing at the read-only server. What the handlers would have
    // done is done by hand: the database box is enabled below, and the test server and button are
    // set after both pairs.
    const QSignalBlocker serverQuiet(server), databaseQuiet(database);
    // With no stored server the box shows this computer's name, in the read-only pair too. A pair
    // that was never set up therefore has a server but no database.
    server->setCurrentText(ini.ReadString(section, kServerName, GetLocalComputerName()));
    database->setCurrentText(ini.ReadString(section, kDataBaseName, QString()));
    authentication->setCurrentIndex(
        AuthenticationIndex(ini.ReadInteger(section, kAuthentication, 0)));
    user->setText(ini.ReadString(section, kUserName, QString()));
    password->setText(ini.ReadProtected(section, kPassword));
    database->setEnabled(!server->currentText().isEmpty());
  };
  loadPair(kDBSettings, ServerName, DBName, Authentication, SQLUserName, SQLPassword);
  loadPair(kDBSettings2, ServerName2, DBName2, Authentication2, SQLUserName2, SQLPassword2);
  // The test connection looks at the main server from the start; its database stays "postgres"
  // until a database is chosen or a test runs.
  FForm.TestConnection().SetServerName(ServerName->currentText());
  UpdateTestButton();
}

void TConSetSQLPage::ServerNamePropertiesInitPopup(int pair)
{
  const TWaitCursor wait;
  // No server enumerator here: the list offers this computer alone.
  TConSetComboBox* box = pair == 1 ? ServerName : ServerName2;
  // Refilling disturbs the edit text: clear empties it and the first item added becomes current.
  // The typed name is kept and put back, even when it is not in the list.
  const QString text = box->currentText();
  // Without the blocker the refill would run the change handler with an empty name, disabling the
  // database box and retargeting the test connection.
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(GetLocalComputerName());
  box->setCurrentText(text);
}

void TConSetSQLPage::DBNamePropertiesInitPopup(int pair)
{
  const TWaitCursor wait;
  TConSetComboBox* box = pair == 1 ? DBName : DBName2;
  QStringList names;
  const Status listed = FForm.TestConnection().DatabaseList(names);
  // A failed query is logged without a message box, and the return comes before clear, so the
  // former list and text survive.
  if (!listed) {
    EventLog::Instance().Write(EventType::etWarning, kServiceName, listed.Message());
    return;
  }
  const QString text = box->currentText();
  // The text is restored under the blocker as above; otherwise the first database listed would
  // briefly become the test connection's database.
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItems(names);
  box->setCurrentText(text);
}

void TConSetSQLPage::ServerNamePropertiesEditValueChanged(int pair)
{
  TConSetComboBox* server = pair == 1 ? ServerName : ServerName2;
  TConSetComboBox* database = pair == 1 ? DBName : DBName2;
  // A database can be chosen only once a server is named, since the list of names is asked from
  // that server.
  database->setEnabled(!server->currentText().isEmpty());
  FForm.TestConnection().SetServerName(server->currentText());
  UpdateTestButton();
}

void TConSetSQLPage::DBNamePropertiesEditValueChanged(int pair)
{
  FForm.TestConnection().SetDataBaseName((pair == 1 ? DBName : DBName2)->currentText());
  UpdateTestButton();
}

void TConSetSQLPage::UpdateTestButton()
{
  // Only the main pair counts here. The read-only pair is optional, so its being empty must not
  // prevent a test.
  TestBut->setEnabled(!ServerName->currentText().isEmpty() && !DBName->currentText().isEmpty());
}

TConSetConnection::Pair TConSetSQLPage::MainPair() const
{
  // The values are matched to the fields of Pair by position. Swapping two of the strings would
  // still compile, so keep the order server, database, authentication, user, password.
  return {ServerName->currentText(), DBName->currentText(),
          static_cast<qint16>(Authentication->currentIndex() == 0 ? 0 : 1), SQLUserName->text(),
          SQLPassword->text()};
}

TConSetConnection::Pair TConSetSQLPage::ReadOnlyPair() const
{
  return {ServerName2->currentText(), DBName2->currentText(),
          static_cast<qint16>(Authentication2->currentIndex() == 0 ? 0 : 1), SQLUserName2->text(),
          SQLPassword2->text()};
}

bool TConSetSQLPage::ReadOnlyPairEmpty() const
{
  // One missing name is enough to count as empty. Because Load offers this computer as the server,
  // an empty database name is the usual sign that no read-only pair is set.
  return ServerName2->currentText().isEmpty() || DBName2->currentText().isEmpty();
}

bool TConSetSQLPage::TestMainConnection()
{
  const TConSetConnection::Pair pair = MainPair();
  // An incomplete pair fails here without any attempt to connect.
  if (pair.ServerName.isEmpty() || pair.DataBaseName.isEmpty())
    return false;
  const TWaitCursor wait;
  return FForm.TestConnection().TestPair(pair);
}

bool TConSetSQLPage::TestReadOnlyConnection()
{
  const TConSetConnection::Pair pair = ReadOnlyPair();
  if (pair.ServerName.isEmpty() || pair.DataBaseName.isEmpty())
    return false;
  const TWaitCursor wait;
  return FForm.TestConnection().TestPair(pair);
}

// Looks at the database the test connection currently has, so it has to follow directly on the
// test of the pair in question. A query that fails counts as tables missing, with its reason in
// the log.
bool TConSetSQLPage::TablesPresent()
{
  const TWaitCursor wait;
  QStringList missing;
  const Status checked = FForm.TestConnection().MissingTables(missing);
  if (!checked) {
    EventLog::Instance().Write(EventType::etWarning, kServiceName, checked.Message());
    return false;
  }
  if (!missing.isEmpty())
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"Database \"%1\" lacks the tables %2"_s.arg(FForm.TestConnection().Settings().DataBaseName,
                                                     missing.join(u", "_s)));
  return missing.isEmpty();
}

// Save stays enabled only if the main pair connects and no tested database lacks tables. If the
// main database is complete but the read-only one lacks a table, tablesPresent turns false and
// Save is disabled again. A read-only pair that does not connect brings a warning but does not
// lock Save.
void TConSetSQLPage::TestButClick()
{
  const bool mainPassed = TestMainConnection();
  // A failed test also takes back the permission that an earlier successful test gave.
  SaveBut->setEnabled(mainPassed);
  // The main database's tables are checked while its session is open; the warning follows the
  // connection messages.
  bool tablesPresent = !mainPassed || TablesPresent();
  // When the main test failed, tablesPresent was set to true without a query, so the missing-table
  // warning does not follow the connection message.
  if (mainPassed)
    SaveBut->setFocus();
  else
    ShowAppMessage(u"Connection Failed !"_s, 2, 1);
  // An empty read-only pair stands for the main pair: nothing to test.
  if (!ReadOnlyPairEmpty()) {
    if (!TestReadOnlyConnection())
      ShowAppMessage(u"Connection Failed ! for read only database"_s, 2, 1);
    else if (mainPassed && !TablesPresent())
      tablesPresent = false;
  }
  if (SaveBut->isEnabled() && !tablesPresent) {
    ShowAppMessage(u"This database is not HarBORA database or missing table. Please check."_s, 1,
                   1);
    SaveBut->setEnabled(false);
  }
}

bool TConSetSQLPage::CheckFields() const
{
  // The authentication boxes are left out because they are saved as a number, not as typed text.
  return CheckNoLineBreaks({{u"Server Name"_s, ServerName->currentText()},
                            {u"DataBase Name"_s, DBName->currentText()},
                            {u"User Name"_s, SQLUserName->text()},
                            {u"Password"_s, SQLPassword->text()},
                            {u"Server Name 2"_s, ServerName2->currentText()},
                            {u"DataBase Name 2"_s, DBName2->currentText()},
                            {u"User Name 2"_s, SQLUserName2->text()},
                            {u"Password 2"_s, SQLPassword2->text()}});
}

void TConSetSQLPage::SaveButClick()
{
  if (!CheckFields())
    return;
  TSettingsIni& ini = FForm.Settings();
  // Both sections use the same key names, which lets Load read either pair with one helper.
  auto section = [](const TConSetConnection::Pair& pair) {
    return std::vector<TSettingsIni::Key>{{kServerName, pair.ServerName},
                                          {kDataBaseName, pair.DataBaseName},
                                          {kAuthentication, QString::number(pair.Authentication)},
                                          {kUserName, pair.UserName},
                                          {kPassword, pair.Password}};
  };
  // Both pairs are read once here, so the file and the data module receive the same values.
  const TConSetConnection::Pair main = MainPair();
  const TConSetConnection::Pair readOnly = ReadOnlyPair();
  bool aborted = false;
  {
    const TWaitCursor wait;
    Status written = ini.WriteSection(kDBSettings, section(main));
    // The read-only section is touched only after the main section has been written.
    if (written) {
      if (ReadOnlyPairEmpty()) {
        // The next start uses the main pair too: a stored read-only database is emptied.
        if (!ini.ReadString(kDBSettings2, kDataBaseName, QString()).isEmpty())
          written = ini.WriteSection(kDBSettings2, {{kDataBaseName, QString()}});
      } else if (TestReadOnlyConnection()) {
        written = ini.WriteSection(kDBSettings2, section(readOnly));
      }
    }
    if (!written) {
      aborted = true;
      SettingsNotSaved(written);
    }
  }
  // After a failed write the data module keeps the connection values it had, and the dialog stays
  // open.
  if (aborted)
    return;

  TDM& dm = FForm.DM();
  dm.ServerName = main.ServerName;
  dm.DataBaseName = main.DataBaseName;
  dm.Authentication = main.Authentication;
  dm.UserName = main.UserName;
  dm.Password = main.Password;
  // An empty read-only pair is replaced by the main one. With main SRV1 / Sales and no second
  // database, ServerName2 becomes SRV1 and DataBaseName2 becomes Sales, with the main login as
  // well.
  const TConSetConnection::Pair& second = ReadOnlyPairEmpty() ? main : readOnly;
  dm.ServerName2 = second.ServerName;
  dm.DataBaseName2 = second.DataBaseName;
  dm.Authentication2 = second.Authentication;
  dm.UserName2 = second.UserName;
  dm.Password2 = second.Password;

  bool checked = false;
  {
    const TWaitCursor wait;
    // The check runs on the values just copied into the data module, so it has to come after the
    // assignments above.
    checked =
        dm.Check_Server(dm.ServerName, dm.DataBaseName, static_cast<qint16>(dm.Authentication));
    // The read-only connection follows the new pair at once, as the start points it; a failure
    // is logged by the check and the dialog closes all the same.
    if (checked)
      dm.Check_Server2(dm.ServerName2, dm.DataBaseName2, static_cast<qint16>(dm.Authentication2));
  }
  // The settings are already stored at this point. The dialog stays open so that they can be
  // corrected and saved again.
  if (!checked) {
    ShowAppMessage(u"SQL Server does not exists or access denied."_s, 2, 1);
    return;
  }
  FForm.accept();
}
