#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The recipients of an address list: split at the commas outside quotes and angle brackets, each
// entry trimmed, "Name <addr>" giving addr, empty entries skipped.
QStringList SplitRecipients(const QString& To);

// One notification message, ready for the wire.
struct TMailMessage
{
  QByteArray Sender;       // envelope sender: the account, empty for the null sender "<>"
  QStringList Recipients;  // envelope recipients, from To
  QByteArray Text;         // headers and body
};

struct TMailContent
{
  QString Account;  // sender's name, address and login; empty: no From header
  QString To;       // address list
  QString Subject;
  QString Body;
  bool Html = true;    // text/html, else text/plain
  QString Attachment;  // a file to attach, empty for none
};

// Builds the message both senders send: From "<account>" <<account>>, To (trimmed), Subject
// (RFC 2047 when not ASCII), Date, Message-ID and MIME-Version; the body in UTF-8,
// quoted-printable; with an attachment a multipart/mixed message carrying the file in base64
// under its base name. Lines end in CRLF (SMTP) or LF (sendmail).
//
// Fails, and builds nothing, when To, Subject, the account or the attachment's name holds CR, LF
// or NUL, when To names no recipient, or when the attachment cannot be read.
Status BuildMailMessage(const TMailContent& Content, bool CrLf, TMailMessage& Message);
