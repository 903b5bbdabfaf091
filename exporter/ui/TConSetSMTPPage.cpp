/*
 * Edits the mail settings and proves them with a real test mail. Load fills the fields from the
 * settings file; SaveMailSettings checks them, writes the section and copies the values into the
 * data module. Both buttons start with that save: Save then closes the dialog, while the test
 * reads its settings back from the data module and sends on a pooled thread. A local event loop
 * waits for the result with the form marked busy.
 */
#include "exporter/ui/TConSetSMTPPage.h"

#include "applib/AppLib.h"
#include "applib/AppMessage.h"
#include "applib/SendMail.h"
#include "common/EventLog.h"
#include "data/SettingsKeys.h"
#include "data/TDM.h"
#include "exporter/ui/TConSetForm.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;
using namespace settings_keys;

namespace {

// A port as the field holds it: decimal digits only, 1 to 65535; 0 otherwise.
int PortOf(const QString& text)
{
  // At most five digits reach toInt, so it cannot overflow. "00025" gives 25; "70000" matches but
  // fails the range test below and gives 0, as do "+25" and an empty field.
  static const QRegularExpression digits(u"^[0-9]{1,5}$"_s);
  if (!digits.match(text).hasMatch())
    return 0;
  const int port = text.toInt();
  return port >= 1 && port <= 65535 ? port : 0;
}

}  // namespace

TConSetSMTPPage::TConSetSMTPPage(TConSetForm& form) : TConSetPage(form, u"SMTPPage"_s)
{
  SMTPServer = AddEdit(u"SMTPServer"_s);
  SMTPPort = AddEdit(u"SMTPPort"_s);
  SMTPAccount = AddEdit(u"SMTPAccount"_s);
  SMTPPass = AddEdit(u"SMTPPass"_s, true);
  SMTPAuthentication = new QCheckBox(u"Authentication"_s, this);
  SMTPAuthentication->setObjectName(u"SMTPAuthentication"_s);
  SMTPAdminMailAddr = AddEdit(u"SMTPAdminMailAddr"_s);
  SMTPSave = AddButton(u"SMTPSave"_s, u"&Save"_s);
  SMTPClose = AddButton(u"SMTPClose"_s, u"&Close"_s);
  SendTestMail = AddButton(u"SendTestMail"_s, u"Send Test Mail"_s);

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  fields->addRow(u"Mail Server (SMTP)"_s, SMTPServer);
  fields->addRow(u"Port"_s, SMTPPort);
  fields->addRow(u"Account"_s, SMTPAccount);
  fields->addRow(u"Password"_s, SMTPPass);
  fields->addRow(QString(), SMTPAuthentication);
  fields->addRow(u"System Admin Mail Address"_s, SMTPAdminMailAddr);
  layout->addLayout(fields);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SendTestMail);
  buttons->addStretch();
  buttons->addWidget(SMTPSave);
  buttons->addWidget(SMTPClose);
  layout->addLayout(buttons);

  connect(SMTPSave, &QPushButton::clicked, this, [this] { SMTPSaveClick(); });
  connect(SMTPClose, &QPushButton::clicked, this, [this] { FForm.CloseButClick(); });
  connect(SendTestMail, &QPushButton::clicked, this, [this] { SendTestMailClick(); });
}

void TConSetSMTPPage::Load()
{
  const TSettingsIni& ini = FForm.Settings();
  SMTPServer->setText(ini.ReadString(kSMTPSettings, kSMTPServer, QString()));
  SMTPPort->setText(QString::number(ini.ReadInteger(kSMTPSettings, kSMTPPort, kDefaultSMTPPort)));
  SMTPAccount->setText(ini.ReadString(kSMTPSettings, kSMTPAccount, QString()));
  SMTPPass->setText(ini.ReadProtected(kSMTPSettings, kSMTPPassword));
  // An exact "Y" ticks the box; a missing key or any other text leaves it clear.
  SMTPAuthentication->setChecked(ini.ReadString(kSMTPSettings, kSMTPAuthentication, u"N"_s) ==
                                 u"Y"_s);
  SMTPAdminMailAddr->setText(ini.ReadString(kSMTPSettings, kSMTPAdminMailAddr, QString()));
}

// The steps run from check to file to data module, so a refused value or a failed write leaves the
// data module with its former settings.
bool TConSetSMTPPage::SaveMailSettings()
{
  if (!CheckNoLineBreaks({{u"Mail Server (SMTP)"_s, SMTPServer->text()},
                          {u"Port"_s, SMTPPort->text()},
                          {u"Account"_s, SMTPAccount->text()},
                          {u"Password"_s, SMTPPass->text()},
                          {u"System Admin Mail Address"_s, SMTPAdminMailAddr->text()}}))
    return false;
  const int port = PortOf(SMTPPort->text());
  if (port == 0) {
    ShowAppMessage(u"Port must be a whole number from 1 to 65535."_s, 1, 1);
    SMTPPort->setFocus();
    return false;
  }
  const QString authentication = SMTPAuthentication->isChecked() ? u"Y"_s : u"N"_s;
  // The port is written as the parsed number, so "00025" in the field is stored as 25.
  const Status written = FForm.Settings().WriteSection(
      kSMTPSettings, {{kSMTPServer, SMTPServer->text()},
                      {kSMTPPort, QString::number(port)},
                      {kSMTPAccount, SMTPAccount->text()},
                      {kSMTPPassword, SMTPPass->text()},
                      {kSMTPAuthentication, authentication},
                      {kSMTPAdminMailAddr, SMTPAdminMailAddr->text()}});
  if (!written) {
    SettingsNotSaved(written);
    return false;
  }
  TDM& dm = FForm.DM();
  dm.SMTPServer = SMTPServer->text();
  dm.SMTPPort = port;
  dm.SMTPAccount = SMTPAccount->text();
  dm.SMTPPass = SMTPPass->text();
  dm.SMTPAuthentication = authentication;
  dm.SMTPAdminMailAddr = SMTPAdminMailAddr->text();
  return true;
}

void TConSetSMTPPage::SMTPSaveClick()
{
  // When the save fails the dialog stays open with the typed values, after the warning has been
  // shown.
  if (SaveMailSettings())
    FForm.accept();
}

void TConSetSMTPPage::SendTestMailClick()
{
  // The save comes first because GetMailSettings reads the data module, not the fields. The
  // settings stay saved even if the mail then fails.
  if (!SaveMailSettings())
    return;
  MailSettings settings = FForm.DM().GetMailSettings();
  // Values of zero or below leave the timeouts that GetMailSettings supplied.
  if (ConnectTimeoutSeconds > 0)
    settings.ConnectTimeoutSeconds = ConnectTimeoutSeconds;
  if (TotalTimeoutSeconds > 0)
    settings.TotalTimeoutSeconds = TotalTimeoutSeconds;
  const QString to = FForm.DM().SMTPAdminMailAddr;

  // The task owns its copies; the main loop runs on meanwhile (timers, queued calls), with the
  // dialog's controls disabled and closing refused.
  QFutureWatcher<Status> watcher;
  QEventLoop wait;
  // Connected before the future is set, so the end of even a very quick task reaches the loop.
  connect(&watcher, &QFutureWatcher<Status>::finished, &wait, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run([settings, to] {
    return SendMailSMTP(settings, to, u"Test Mail HbXMLExport"_s, u"HbXMLExport Test Mail."_s);
  }));
  Status sent = Status::Error(QString());
  {
    // This scope ends before the result is reported, so the message box appears with the normal
    // cursor and the controls enabled again.
    const TWaitCursor cursor;
    FForm.SetBusy(true);
    // If the task ends between this test and exec, its finished signal is still waiting in this
    // thread's event queue and ends the loop at once.
    if (!watcher.isFinished())
      wait.exec();
    // The loop can also end early, for instance when the application quits. Waiting here makes
    // sure there is a result to read.
    watcher.waitForFinished();
    sent = watcher.result();
    FForm.SetBusy(false);
  }
  if (sent) {
    ShowAppMessage(u"Test mail sent."_s, 2, 1);
  } else {
    // The log receives the address and the reason; the message box shows just a general text.
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"The test mail to \"%1\" was not sent: %2"_s.arg(to, sent.Message()));
    ShowAppMessage(u"An error occurred sending mail."_s, 2, 1);
  }
}
