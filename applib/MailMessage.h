#pragma once

#include "common/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The recipients of an address list: split at the commas outside quotes and angle brackets, each
// entry trimmed, "Name <addr>" giving addr, empty entries skipped.
QStringList SplitRecipients(const QString& To);

// Whether an envelope recipient is one plain address: not empty, and no "<", ">", blank, control
// character (C0, DEL, C1 such as U+0085) or Unicode separator (U+2028, U+2029, other spaces). Text
// after a ">" would otherwise become ESMTP parameters of RCPT TO.
bool IsPlainAddress(const QString& Address);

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
// or NUL, when To holds another control character or a Unicode line or paragraph separator, when
// To names no recipient or a recipient that is not one plain address (see IsPlainAddress), or
// when the attachment cannot be read.
Status BuildMailMessage(const TMailContent& Content, bool CrLf, TMailMessage& Message);
