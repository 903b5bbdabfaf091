#pragma once

#include "applib/SendMail.h"

#include <QString>

// The sections and keys of the settings file that the program itself reads and writes, with
// their defaults, in one place. (The client switches keep theirs beside their reader.)
namespace settings_keys {

// The two connections: the main one and the read-only one. A read-only section without a
// database name means "the same as the main one".
inline const QString kDBSettings = QStringLiteral("DB Settings");
inline const QString kDBSettings2 = QStringLiteral("DB Settings2");
inline const QString kServerName = QStringLiteral("ServerName");  // default: this computer
inline const QString kDataBaseName = QStringLiteral("DataBaseName");
inline const QString kAuthentication = QStringLiteral("Authentication");
inline constexpr int kDefaultAuthentication = 1;
inline const QString kUserName = QStringLiteral("UserName");
inline const QString kPassword = QStringLiteral("Password");  // sealed

// The notices' mail.
inline const QString kSMTPSettings = QStringLiteral("SMTP Settings");
inline const QString kSMTPServer = QStringLiteral("Server");
inline const QString kSMTPPort = QStringLiteral("Port");
inline constexpr int kDefaultSMTPPort = 25;
inline const QString kSMTPAccount = QStringLiteral("Account");
inline const QString kSMTPPassword = QStringLiteral("Password");  // sealed
inline const QString kSMTPAuthentication = QStringLiteral("Authentication");
inline const QString kSMTPAdminMailAddr = QStringLiteral("AdminMailAddr");
inline const QString kSendmailPath = QStringLiteral("SendmailPath");
inline const QString kDefaultSendmailPath = MailSettings::kDefaultSendmailPath;

// The image folder and URL of the INVIA styles (empty: none).
inline const QString kInviaSettings = QStringLiteral("Invia Settings");
inline const QString kImageFilesPath = QStringLiteral("ImageFilesPath");
inline const QString kImageFilesUrl = QStringLiteral("ImageFilesUrl");

// The times of the last connect and of the last stop.
inline const QString kStartStop = QStringLiteral("Start&Stop");
inline const QString kStart = QStringLiteral("Start");
inline const QString kStop = QStringLiteral("Stop");

}  // namespace settings_keys
