#pragma once

#include "common/Status.h"

#include <QString>

#include <atomic>

// The mail settings a sender works with: a copy of the data module's mail fields, taken on the
// main thread and handed to a worker with its run settings, so that nothing a sender reads can
// change under it.
struct MailSettings
{
  static inline const QString kDefaultSendmailPath = QStringLiteral("/usr/sbin/sendmail");

  QString SMTPServer;  // empty: notifications go by sendmail
  qint32 SMTPPort = 25;
  QString SMTPAccount;  // sender's name and address, and the login
  QString SMTPPass;
  QString SMTPAuthentication;  // "Y" (exactly) = log in
  QString SendmailPath = kDefaultSendmailPath;
  int ConnectTimeoutSeconds = 30;
  int TotalTimeoutSeconds = 120;
  QString CAFile;  // certificates to trust; empty = the system's store
};

// Whether the local sendmail can be used for HTML mail: set once by the initialisation's probe,
// read by SendMailMAPI.
extern std::atomic<bool> ExtendedMAPIAvailable;

// The initialisation's probe: whether Path is absolute and names an executable regular file.
bool ProbeExtendedMAPI(const QString& Path);

// Sends one HTML message (multipart/mixed with the file when Attachment is set) through the SMTP
// server of the settings. The login (AUTH LOGIN with the account) happens only when the account is
// set and SMTPAuthentication is exactly "Y", and only over STARTTLS: a server that does not offer
// it, or whose STARTTLS fails, fails the send before the login. Without a login STARTTLS is used
// when the server offers it, else the mail goes in the clear. The certificate and the host name
// are always verified. Port 465 (TLS from the first byte) is not supported.
//
// Ok when the server took the message for every recipient; otherwise the reason, which never
// holds the password. Never raises, shows or logs. Thread-safe (curl_global_init must have run).
Status SendMailSMTP(const MailSettings& Settings, const QString& To, const QString& Subject,
                    const QString& Body, const QString& Attachment = {});

// Sends one message through the local sendmail (the settings' SendmailPath) started as
// "sendmail -t -i" without a shell: the message goes to its standard input, the recipients only
// in the To header. The body is text/html when ExtendedMAPIAvailable and not PlainText, else
// text/plain.
//
// Ok when sendmail read the whole message and exited with status 0. A program that cannot be
// started, another status, a program that exits without reading the message, and one still
// running at the settings' total timeout (it is killed) give the reason. Never raises, shows or
// logs; the child is always reaped. Thread-safe.
Status SendMailMAPI(const MailSettings& Settings, const QString& To, const QString& Subject,
                    const QString& Body, bool PlainText, const QString& Attachment = {});
