/*
 * Sends one notice by the mailer that the run's settings select and swallows whatever the sending
 * raises.
 */
#include "exporter/SendErrorNotification.h"

#include "applib/SendMail.h"
#include "exporter/RunSettings.h"

using namespace Qt::StringLiterals;

void SendErrorNotification(const RunSettings& Settings, const QString& ToAddr,
                           const QString& Subject, const QString& Body)
{
  if (ToAddr.isEmpty())
    return;
  const QString subject = Subject.isEmpty() ? u"HbXMLExport Error Notification"_s : Subject;
  try {
    // The server name alone decides: a failed SMTP send is not tried again through the other
    // mailer.
    if (!Settings.Mail.SMTPServer.isEmpty())
      SendMailSMTP(Settings.Mail, ToAddr, subject, Body);
    else
      SendMailMAPI(Settings.Mail, ToAddr, subject, Body, /*PlainText=*/false);
  } catch (...) {
    // Silent by contract: the worker goes on.
  }
}
