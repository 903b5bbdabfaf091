/*
 * Sends one notice mail and turns a failure, returned or thrown, into a logged warning, so the
 * calling worker can continue.
 */
#include "exporter/SendErrorNotification.h"

#include "applib/AppLib.h"
#include "applib/SendMail.h"
#include "common/EventLog.h"
#include "exporter/RunSettings.h"

using namespace Qt::StringLiterals;

void SendErrorNotification(const RunSettings& Settings, const QString& ToAddr,
                           const QString& Subject, const QString& Body)
{
  if (ToAddr.isEmpty())
    return;
  const QString subject = Subject.isEmpty() ? u"HbXMLExport Error Notification"_s : Subject;
  Status sent = Status::Ok();
  // Both mail calls sit inside the try because an exception leaving this function would reach the
  // worker; the handlers turn it into the same Status type that a failed send returns.
  try {
    if (!Settings.Mail.SMTPServer.isEmpty())
      sent = SendMailSMTP(Settings.Mail, ToAddr, subject, Body);
    else
      sent = SendMailMAPI(Settings.Mail, ToAddr, subject, Body, /*PlainText=*/false);
  } catch (const std::exception& error) {
    sent = Status::Error(QString::fromUtf8(error.what()));
  } catch (...) {
    sent = Status::Error(u"unknown error"_s);
  }
  // The worker goes on either way; the reason (never holding the password) is logged.
  if (!sent)
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"The error notification to %1 could not be sent: %2"_s.arg(ToAddr, sent.Message()));
}
