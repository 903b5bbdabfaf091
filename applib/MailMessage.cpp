#include "applib/MailMessage.h"

#include "applib/AppLib.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

bool HoldsLineBreakOrNul(const QString& text)
{
  return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool IsPrintableAscii(const QByteArray& bytes)
{
  for (char c : bytes)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
      return false;
  return true;
}

// RFC 2047 encoded words ("=?UTF-8?B?...?="), each at most 75 characters and never splitting a
// character, joined by folding white space.
QByteArray EncodedWords(const QString& text, const QByteArray& eol)
{
  constexpr qsizetype kBytesPerWord = 45;  // 60 characters of base64
  QByteArray result;
  QByteArray chunk;
  const QByteArray utf8 = text.toUtf8();
  auto flush = [&] {
    if (chunk.isEmpty())
      return;
    if (!result.isEmpty())
      result += eol + ' ';
    result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < utf8.size();) {
    // The length of the UTF-8 sequence that starts here.
    const auto lead = static_cast<unsigned char>(utf8[i]);
    qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, utf8.size() - i);
    if (chunk.size() + length > kBytesPerWord)
      flush();
    chunk += utf8.mid(i, length);
    i += length;
  }
  flush();
  return result;
}

// An unstructured header value: as it is when it is printable ASCII, else encoded words.
QByteArray HeaderText(const QString& text, const QByteArray& eol)
{
  const QByteArray utf8 = text.toUtf8();
  if (IsPrintableAscii(utf8))
    return utf8;
  return EncodedWords(text, eol);
}

QByteArray QuotedString(const QByteArray& text)
{
  QByteArray quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// The From header's display name: a quoted string, or encoded words when it is not ASCII.
QByteArray DisplayName(const QString& name, const QByteArray& eol)
{
  const QByteArray utf8 = name.toUtf8();
  if (IsPrintableAscii(utf8))
    return QuotedString(utf8);
  return EncodedWords(name, eol);
}

// A file-name parameter: name="..." for ASCII, name*=UTF-8''%xx (RFC 2231) otherwise.
QByteArray FileNameParameter(const char* parameter, const QString& fileName)
{
  const QByteArray utf8 = fileName.toUtf8();
  if (IsPrintableAscii(utf8))
    return QByteArray(parameter) + '=' + QuotedString(utf8);
  return QByteArray(parameter) + "*=UTF-8''" +
         utf8.toPercentEncoding(QByteArray(), QByteArray("!#$&+^`{}~|"));
}

// Quoted-printable (RFC 2045) with hard line breaks at the body's own line ends and soft ones
// that keep every line within 76 characters; it always ends with a line end (a soft one when the
// body has none), so the body arrives exactly as given. A line's leading "." and "From " are
// encoded, so that no transport takes the line for the end of the message or a mailbox separator.
QByteArray QuotedPrintable(const QByteArray& utf8, const QByteArray& eol)
{
  static const char* const kHex = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(utf8.size() + utf8.size() / 8 + 16);
  const qsizetype n = utf8.size();
  qsizetype i = 0;
  while (i < n) {
    qsizetype end = i;
    while (end < n && utf8[end] != '\n' && utf8[end] != '\r')
      ++end;
    const bool hardEnd = end < n;
    int column = 0;
    for (qsizetype k = i; k < end; ++k) {
      const auto c = static_cast<unsigned char>(utf8[k]);
      // Blanks before a hard line end would be lost on the way; before a soft one they stay.
      const bool lastOfLine = k + 1 == end && hardEnd;
      const bool blank = c == ' ' || c == '\t';
      const bool plain = (c >= 33 && c <= 126 && c != '=') || (blank && !lastOfLine);
      const bool guarded = c == '.' || (c == 'F' && utf8.mid(k, 5) == "From ");
      int width = plain && !(column == 0 && guarded) ? 1 : 3;
      // Keep room for a soft break "=" after this token unless it ends the line.
      if (column + width > (lastOfLine ? 76 : 75)) {
        out += '=';
        out += eol;
        column = 0;
        width = plain && !guarded ? 1 : 3;
      }
      if (width == 1) {
        out += static_cast<char>(c);
      } else {
        out += '=';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
      column += width;
    }
    if (hardEnd) {
      out += eol;
      // "\r\n", "\n" and "\r" are each one line end.
      i = end + ((utf8[end] == '\r' && end + 1 < n && utf8[end + 1] == '\n') ? 2 : 1);
    } else {
      out += '=';
      out += eol;
      i = end;
    }
  }
  return out;
}

QByteArray Base64Lines(const QByteArray& data, const QByteArray& eol)
{
  const QByteArray encoded = data.toBase64();
  QByteArray out;
  out.reserve(encoded.size() + encoded.size() / 76 * eol.size() + eol.size());
  for (qsizetype i = 0; i < encoded.size(); i += 76) {
    out += encoded.mid(i, 76);
    out += eol;
  }
  return out;
}

QByteArray RandomHex(int bytes)
{
  QByteArray random(bytes, '\0');
  for (char& c : random)
    c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return random.toHex();
}

QByteArray MessageIdDomain()
{
  QByteArray host = GetLocalComputerName().toLatin1();
  QByteArray clean;
  for (char c : host)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
        c == '-')
      clean += c;
  return clean.isEmpty() ? QByteArray("localhost") : clean;
}

}  // namespace

QStringList SplitRecipients(const QString& To)
{
  QStringList entries;
  QString current;
  bool quoted = false, escaped = false;
  int angle = 0;
  for (const QChar c : To) {
    if (escaped) {
      escaped = false;
    } else if (quoted && c == u'\\') {
      escaped = true;
    } else if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u'<') {
      ++angle;
    } else if (!quoted && c == u'>' && angle > 0) {
      --angle;
    } else if (!quoted && angle == 0 && c == u',') {
      entries.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  entries.push_back(current);

  QStringList addresses;
  for (const QString& entry : entries) {
    QString address = entry.trimmed();
    // "Name <addr>": the address between the last angle brackets outside quotes.
    bool inQuote = false;
    qsizetype open = -1, close = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
      const QChar c = address[i];
      if (c == u'"' && (i == 0 || address[i - 1] != u'\\'))
        inQuote = !inQuote;
      else if (!inQuote && c == u'<')
        open = i;
      else if (!inQuote && c == u'>' && open >= 0)
        close = i;
    }
    if (open >= 0 && close > open)
      address = address.mid(open + 1, close - open - 1).trimmed();
    if (!address.isEmpty())
      addresses.push_back(address);
  }
  return addresses;
}

namespace {

// C0 and C1 controls, DEL, and the characters Unicode calls line or paragraph separators.
bool IsControlOrSeparator(QChar c)
{
  const char16_t u = c.unicode();
  return u < 0x20 || (u >= 0x7f && u <= 0x9f) || c.category() == QChar::Separator_Line ||
         c.category() == QChar::Separator_Paragraph;
}

}  // namespace

bool IsPlainAddress(const QString& Address)
{
  if (Address.isEmpty())
    return false;
  for (const QChar c : Address)
    if (c == u'<' || c == u'>' || c.isSpace() || IsControlOrSeparator(c))
      return false;
  return true;
}

Status BuildMailMessage(const TMailContent& Content, bool CrLf, TMailMessage& Message)
{
  const QString to = Content.To.trimmed();
  for (const auto& [name, value] :
       {std::pair{"To", &to}, std::pair{"Subject", &Content.Subject},
        std::pair{"account", &Content.Account}, std::pair{"attachment name", &Content.Attachment}})
    if (HoldsLineBreakOrNul(*value))
      return Status::Error(u"The %1 holds a line break or NUL"_s.arg(QLatin1StringView(name)));
  for (const QChar c : to)
    if (c != u'\t' && IsControlOrSeparator(c))
      return Status::Error(u"The To holds the control or separator character U+%1"_s.arg(
          QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0')));
  const QStringList recipients = SplitRecipients(to);
  if (recipients.isEmpty())
    return Status::Error(u"No recipient"_s);
  for (const QString& recipient : recipients)
    if (!IsPlainAddress(recipient))
      return Status::Error(u"The recipient \"%1\" is not one plain address"_s.arg(recipient));

  QByteArray attachment;
  if (!Content.Attachment.isEmpty()) {
    QFile file(Content.Attachment);
    if (!file.open(QIODevice::ReadOnly))
      return Status::Error(
          u"Cannot read the attachment %1: %2"_s.arg(Content.Attachment, file.errorString()));
    attachment = file.readAll();
    if (file.error() != QFileDevice::NoError)
      return Status::Error(
          u"Cannot read the attachment %1: %2"_s.arg(Content.Attachment, file.errorString()));
  }

  const QByteArray eol = CrLf ? QByteArray("\r\n") : QByteArray("\n");
  QByteArray text;
  const QByteArray account = Content.Account.toUtf8();
  if (!account.isEmpty())
    text += "From: " + DisplayName(Content.Account, eol) + " <" + account + '>' + eol;
  text += "To: " + to.toUtf8() + eol;
  text += "Subject: " + HeaderText(Content.Subject, eol) + eol;
  text += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + eol;
  text += "Message-ID: <" + RandomHex(16) + '@' + MessageIdDomain() + '>' + eol;
  text += "MIME-Version: 1.0" + eol;

  const QByteArray bodyHeaders = QByteArray("Content-Type: ") +
                                 (Content.Html ? "text/html" : "text/plain") + "; charset=UTF-8" +
                                 eol + "Content-Transfer-Encoding: quoted-printable" + eol;
  const QByteArray body = QuotedPrintable(Content.Body.toUtf8(), eol);
  if (Content.Attachment.isEmpty()) {
    text += bodyHeaders + eol + body;
  } else {
    const QByteArray boundary = "=_HbXMLExport_" + RandomHex(12);
    const QString baseName = QFileInfo(Content.Attachment).fileName();
    text += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + eol + eol;
    text += "--" + boundary + eol + bodyHeaders + eol + body + eol;
    text += "--" + boundary + eol;
    text += "Content-Type: application/octet-stream; " + FileNameParameter("name", baseName) + eol;
    text += "Content-Disposition: attachment; " + FileNameParameter("filename", baseName) + eol;
    text += "Content-Transfer-Encoding: base64" + eol + eol;
    text += Base64Lines(attachment, eol);
    text += "--" + boundary + "--" + eol;
  }

  Message.Sender = account;
  Message.Recipients = recipients;
  Message.Text = std::move(text);
  return Status::Ok();
}
