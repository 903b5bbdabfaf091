/*
 * Sends real mail through SendMailSMTP to local SMTP sinks and judges it by the JSON records those
 * sinks write. The suite makes one certificate and three sinks before the first test, and the
 * tests share them. A sink's log grows from test to test, so a test on Sink() notes Count() first
 * and looks at the records from that index on. TlsSink() and PlainSink() serve one test apiece,
 * which lets those tests check the whole log. Settings() gives a configuration that works, and a
 * test changes the fields it is about.
 */
#include "applib/MailMessage.h"
#include "applib/SendMail.h"
#include "tests/applib/SmtpSink.h"
#include "tests/support/SilentPeer.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QProcess>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kAccount = u"svc@t.test"_s;
const QString kPassword = u"pw"_s;

// A missing key or a value that is not a string gives an empty string, so a wrong record shows up
// as a failed comparison.
QString Text(const QJsonObject& record, const char* key)
{
  return record[QLatin1StringView(key)].toString();
}

// A value that is not an array gives an empty list. An item that is not a string still takes its
// place as an empty one, so the count stays right.
QStringList Strings(const QJsonValue& value)
{
  QStringList list;
  for (const QJsonValue& item : value.toArray())
    list.push_back(item.toString());
  return list;
}

// A port on which nothing listens (bound once, then released).
int UnusedPort()
{
  return SilentPeer::UnusedPort();
}

}  // namespace

// Holds what is costly to make, the certificate and the sink processes, in statics shared by the
// tests of the suite. The tests must therefore cope with records left by earlier ones.
class SendMailSMTPTest : public ::testing::Test
{
protected:
  // The order matters: CertFile() and KeyFile() dereference the folder, and the sinks are started
  // with the paths of files that openssl must have written by then.
  static void SetUpTestSuite()
  {
    Certificates() = std::make_unique<TempFolder>();
    QProcess openssl;
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s,
                                 u"-days"_s, u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                                 u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, KeyFile(),
                                 u"-out"_s, CertFile()});
    // waitForFinished is also false when openssl could not be started, so the exit code is looked
    // at only after a run that ended.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
      throw std::runtime_error("openssl could not make the test certificate");
    // A login goes over STARTTLS only, so the sink the tests log in to offers it.
    Sink() = std::make_unique<SmtpSink>(
        SmtpSink::Options{kAccount + u':' + kPassword, CertFile(), KeyFile()});
    // Same options as Sink(), but a process and a log of its own: StartTlsNeedsATrustedCertificate
    // expects this log to be empty after its first attempt.
    TlsSink() = std::make_unique<SmtpSink>(
        SmtpSink::Options{kAccount + u':' + kPassword, CertFile(), KeyFile()});
    // Without a certificate SmtpSink leaves out --starttls. The account is still passed on, so a
    // login that does not happen here cannot be put down to missing credentials.
    PlainSink() =
        std::make_unique<SmtpSink>(SmtpSink::Options{kAccount + u':' + kPassword, {}, {}});
  }
  static void TearDownTestSuite()
  {
    // The sinks stop before the folder with their certificate and key goes. Without these resets
    // the function-local statics would keep the processes running until the program exits.
    Sink().reset();
    TlsSink().reset();
    PlainSink().reset();
    Certificates().reset();
  }

  // Returns a reference to the pointer itself, so that set-up can fill it and tear-down can empty
  // it through the same accessor. It is null outside that span.
  static std::unique_ptr<SmtpSink>& Sink()
  {
    static std::unique_ptr<SmtpSink> sink;
    return sink;
  }
  static std::unique_ptr<SmtpSink>& TlsSink()
  {
    static std::unique_ptr<SmtpSink> sink;
    return sink;
  }
  // A sink that offers no STARTTLS.
  static std::unique_ptr<SmtpSink>& PlainSink()
  {
    static std::unique_ptr<SmtpSink> sink;
    return sink;
  }
  static std::unique_ptr<TempFolder>& Certificates()
  {
    static std::unique_ptr<TempFolder> folder;
    return folder;
  }
  static QString CertFile() { return Certificates()->File(u"cert.pem"_s); }
  static QString KeyFile() { return Certificates()->File(u"key.pem"_s); }

  // Describes a login over STARTTLS that the sinks with a certificate accept. Tests for failures
  // start from it and spoil one thing, so that the failure can be traced to that change.
  static MailSettings Settings(int port)
  {
    MailSettings settings;
    settings.SMTPServer = u"127.0.0.1"_s;
    settings.SMTPPort = port;
    settings.SMTPAccount = kAccount;
    settings.SMTPPass = kPassword;
    settings.SMTPAuthentication = u"Y"_s;
    // The test certificate is self-signed, so it serves as its own authority and verification
    // against this file succeeds.
    settings.CAFile = CertFile();
    settings.ConnectTimeoutSeconds = 10;
    settings.TotalTimeoutSeconds = 60;
    return settings;
  }

  // Sends a good message and returns the records the sink wrote for it and anything before it
  // since `from`.
  std::vector<QJsonObject> SendGoodMessageAndReadSince(size_t from, const QString& subject)
  {
    // Goes to Sink(), so `from` must be a count taken from that same sink.
    const Status sent =
        SendMailSMTP(Settings(Sink()->Port()), u"good@t.test"_s, subject, u"<p>good</p>"_s);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_TRUE(sent) << sent.Message().toStdString();
    std::vector<QJsonObject> all = Sink()->Records();
    // `from` may not exceed the number of records. A Count() taken earlier meets this because the
    // log only grows.
    return std::vector<QJsonObject>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  }
};

TEST_F(SendMailSMTPTest, LogsInWithAuthLoginOnlyWhenTheFlagIsExactlyY)
{
  struct Case
  {
    QString Account;
    QString Flag;
    bool LogsIn;
  };
  // The flag is compared exactly: a lower-case "y" sends the mail but does not log in, just as "N"
  // does.
  const Case cases[] = {{kAccount, u"Y"_s, true},
                        {kAccount, u"y"_s, false},
                        {kAccount, u"N"_s, false},
                        {kAccount, u""_s, false},
                        {u""_s, u"Y"_s, false}};
  int n = 0;
  for (const Case& c : cases) {
    // The checks below are the same lines for every case, so the trace tells which account and
    // flag a failure belongs to.
    SCOPED_TRACE((u"account \""_s + c.Account + u"\", flag \""_s + c.Flag + u'"').toStdString());
    MailSettings settings = Settings(Sink()->Port());
    settings.SMTPAccount = c.Account;
    settings.SMTPAuthentication = c.Flag;
    // Must be read before sending: the records from this index on belong to this case alone.
    const size_t before = Sink()->Count();
    const QString subject = u"Test Mail HbXMLExport %1"_s.arg(++n);
    const Status sent =
        SendMailSMTP(settings, u" a@t.test, b@t.test "_s, subject, u"HbXMLExport Test Mail."_s);
    ASSERT_TRUE(sent) << sent.Message().toStdString();

    const std::vector<QJsonObject> auth = Sink()->Records(u"auth"_s, before);
    const std::vector<QJsonObject> messages = Sink()->Records(u"message"_s, before);
    // Fatal, because the next line takes the first element.
    ASSERT_EQ(messages.size(), 1u);
    const QJsonObject& m = messages[0];
    // The recipients of the envelope and the To header are separate data in SMTP, so both are
    // checked.
    EXPECT_EQ(Strings(m[u"rcpt_tos"_s]), (QStringList{u"a@t.test"_s, u"b@t.test"_s}));
    EXPECT_EQ(HeaderOf(m, u"To"_s), u"a@t.test, b@t.test"_s);
    EXPECT_EQ(HeaderOf(m, u"Subject"_s), subject);
    EXPECT_EQ(Text(m, "content_type"), u"text/html"_s);
    EXPECT_EQ(Text(m, "body_charset"), u"utf-8"_s);
    // Mail lines end in CRLF; the sink reports a lone LF here and parsing problems under
    // "defects".
    EXPECT_FALSE(m[u"bare_lf"_s].toBool());
    EXPECT_TRUE(m[u"defects"_s].toArray().isEmpty());
    EXPECT_FALSE(HeaderOf(m, u"Date"_s).isEmpty());
    EXPECT_FALSE(HeaderOf(m, u"Message-ID"_s).isEmpty());
    EXPECT_EQ(HeaderOf(m, u"MIME-Version"_s), u"1.0"_s);
    // The sender depends on the account and not on the flag: with "N" and an account the mail
    // still carries that account as its sender.
    if (c.Account.isEmpty()) {
      EXPECT_EQ(Text(m, "mail_from"), u"<>"_s);  // the null sender
      EXPECT_EQ(HeaderOf(m, u"From"_s), u""_s);
    } else {
      EXPECT_EQ(Text(m, "mail_from"), kAccount);
      // The account is used twice, as the quoted display name and as the address.
      EXPECT_EQ(HeaderOf(m, u"From"_s), u"\"svc@t.test\" <svc@t.test>"_s);
    }
    if (c.LogsIn) {
      ASSERT_EQ(auth.size(), 1u);
      EXPECT_EQ(Text(auth[0], "mechanism"), u"LOGIN"_s);
      EXPECT_EQ(Text(auth[0], "login"), kAccount);
      EXPECT_EQ(m[u"auth"_s].toObject()[u"mechanism"_s].toString(), u"LOGIN"_s);
    } else {
      EXPECT_TRUE(auth.empty());
      // isNull() is false for a key that is absent (that value is undefined), so the record must
      // carry an explicit null here.
      EXPECT_TRUE(m[u"auth"_s].isNull());
    }
  }
}

TEST_F(SendMailSMTPTest, RefusedLoginFailsAndTheReasonHidesThePassword)
{
  MailSettings settings = Settings(Sink()->Port());
  // Long and distinctive, so that finding it in the message below could not be a coincidence, as
  // it might be with the two letters of kPassword.
  settings.SMTPPass = u"Wrong-S3cret-pass"_s;
  const size_t before = Sink()->Count();
  const Status sent = SendMailSMTP(settings, u"a@t.test"_s, u"refused"_s, u"x"_s);
  EXPECT_FALSE(sent);
  EXPECT_FALSE(sent.Message().isEmpty());
  EXPECT_FALSE(sent.Message().contains(u"Wrong-S3cret-pass"_s)) << sent.Message().toStdString();
  const std::vector<QJsonObject> since = Sink()->Records();
  // Exactly one new record, the failed login. A second one would mean that the client went on to
  // send after the refusal.
  ASSERT_EQ(since.size(), before + 1);
  EXPECT_EQ(Text(since.back(), "kind"), u"auth"_s);
  EXPECT_FALSE(since.back()[u"success"_s].toBool());
}

TEST_F(SendMailSMTPTest, RecipientsAreSplitAtCommasOutsideQuotesAndBrackets)
{
  struct Case
  {
    QString To;
    QStringList Addresses;
  };
  const Case cases[] = {
      {u" a@t.test, \"Doe, J\" <b@t.test> ,"_s, {u"a@t.test"_s, u"b@t.test"_s}},
      {u"<a@t.test>"_s, {u"a@t.test"_s}},
      {u"\"x, <y@t.test>\" <z@t.test>, , c@t.test"_s, {u"z@t.test"_s, u"c@t.test"_s}},
      {u"\"Esc \\\", aped\" <e@t.test>"_s, {u"e@t.test"_s}},
      {u" , ,"_s, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitRecipients(c.To), c.Addresses) << c.To.toStdString();

  // The table tests the splitter alone. Sending its first entry shows that the envelope gets the
  // same two addresses, without the display name and the trailing comma.
  const size_t before = Sink()->Count();
  const Status sent = SendMailSMTP(Settings(Sink()->Port()), cases[0].To, u"split"_s, u"x"_s);
  ASSERT_TRUE(sent) << sent.Message().toStdString();
  const std::vector<QJsonObject> messages = Sink()->Records(u"message"_s, before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(Strings(messages[0][u"rcpt_tos"_s]), cases[0].Addresses);
}

TEST_F(SendMailSMTPTest, BodyAttachmentAndNonAsciiTextsArriveExactly)
{
  TempFolder folder;
  // Has blanks, umlauts and a euro sign, so the name cannot stand in a header as plain ASCII and
  // must survive encoding and decoding.
  const QString fileName = u"Prüfbericht Ärger €.bin"_s;
  QByteArray bytes;
  // 4096 rounds of 256 values make 1,048,576 bytes with each byte value present, NUL, CR and LF
  // included, so a text conversion on the way would change the hash.
  for (int round = 0; round < 4096; ++round)
    for (int b = 0; b < 256; ++b)
      bytes += static_cast<char>(b);
  folder.Write(fileName, bytes);
  // 180 characters, more than an encoded line may hold, so it must be folded and joined again. It
  // also has "=", the escape character of quoted-printable, and ends in a blank.
  const QString longLine = QString(u"x= "_s).repeated(60);
  // Each line is one that mail transport can damage: a lone "." ends the message in SMTP and a
  // leading dot must be doubled, "From " at a line start is altered by some mail software,
  // trailing blanks and tabs may be stripped, and "=3D" must not be decoded to "=".
  const QString body =
      u"<p>Hallo</p>\n.dot line\n.\n..\nFrom here on\ntrailing blank \n"
      "tab\tend\t\nünïcödé € 東京\n"_s +
      longLine + u"\n=3D stays\nlast line without end"_s;
  const QString subject =
      u"Prüfung – Ärger ✓ 東京, a subject long enough to need more than "
      "one encoded word in its header"_s;

  const size_t before = Sink()->Count();
  const Status sent =
      SendMailSMTP(Settings(Sink()->Port()), u"a@t.test"_s, subject, body, folder.File(fileName));
  ASSERT_TRUE(sent) << sent.Message().toStdString();
  const std::vector<QJsonObject> messages = Sink()->Records(u"message"_s, before);
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject& m = messages[0];
  EXPECT_TRUE(m[u"defects"_s].toArray().isEmpty());
  EXPECT_FALSE(m[u"bare_lf"_s].toBool());
  EXPECT_EQ(Text(m, "content_type"), u"multipart/mixed"_s);
  EXPECT_EQ(Text(m, "body_type"), u"text/html"_s);
  EXPECT_EQ(HeaderOf(m, u"Subject"_s), subject);
  // Line ends arrive as CRLF while the body was written with LF, so they are evened out first;
  // nothing else may differ.
  EXPECT_EQ(Text(m, "body").replace(u"\r\n"_s, u"\n"_s), body);
  const QJsonArray attachments = m[u"attachments"_s].toArray();
  ASSERT_EQ(attachments.size(), 1);
  const QJsonObject file = attachments[0].toObject();
  EXPECT_EQ(file[u"filename"_s].toString(), fileName);
  // The record holds size and hash in place of the content; a wrong size hints at truncation, a
  // wrong hash alone at altered bytes.
  EXPECT_EQ(file[u"size"_s].toInt(), bytes.size());
  EXPECT_EQ(
      file[u"sha256"_s].toString(),
      QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

TEST_F(SendMailSMTPTest, UnsafeHeadersRecipientsOrABadAttachmentFailBeforeSending)
{
  TempFolder folder;
  struct Case
  {
    const char* What;
    QString Account;
    QString To;
    QString Subject;
    QString Attachment;
    // Left empty, it makes the contains() check below pass on whatever the message says; such a
    // case still needs a failure with some reason.
    QString Reason = {};  // a part of the reason, where it matters
  };
  const QString plain = u"is not one plain address"_s;
  // The first entries would slip extra text into the SMTP recipient command, the later ones would
  // break a header line. U+0085, U+2028 and U+2029 count as line breaks in Unicode, so they are
  // refused like CR and LF, and the reason names the code point. The NUL is added as a QChar
  // because it has to be part of the string's length.
  const Case cases[] = {
      {"ESMTP parameters after the address",
       kAccount,
       u"ops@t.test> NOTIFY=SUCCESS ORCPT=rfc822;evil@t.test"_s,
       u"s"_s,
       {},
       u"\"ops@t.test> NOTIFY=SUCCESS ORCPT=rfc822;evil@t.test\" "_s + plain},
      {"parameters inside the brackets",
       kAccount,
       u"Ops <ops@t.test> SIZE=1>"_s,
       u"s"_s,
       {},
       plain},
      {"a blank inside the address", kAccount, u"\"Ops\" <ops @t.test>"_s, u"s"_s, {}, plain},
      {"doubled brackets", kAccount, u"<<ops@t.test>>"_s, u"s"_s, {}, plain},
      {"U+0085 in To", kAccount, u"a@t.test\u0085x"_s, u"s"_s, {}, u"U+0085"_s},
      {"U+2028 in To", kAccount, u"a@t.test\u2028Bcc: x@t.test"_s, u"s"_s, {}, u"U+2028"_s},
      {"U+2029 in a display name", kAccount, u"\"A\u2029B\" <a@t.test>"_s, u"s"_s, {}, u"U+2029"_s},
      {"an escape character in To", kAccount, u"a@t.test\x1b"_s, u"s"_s, {}, u"U+001B"_s},
      {"CRLF in To", kAccount, u"a@t.test\r\nBcc: x@t.test"_s, u"s"_s, {}},
      {"LF in To", kAccount, u"a@t.test\nBcc: x@t.test"_s, u"s"_s, {}},
      {"NUL in To", kAccount, u"a@t.test"_s + QChar(0) + u"x"_s, u"s"_s, {}},
      {"CRLF in Subject", kAccount, u"a@t.test"_s, u"s\r\nBcc: x@t.test"_s, {}},
      {"CR in Subject", kAccount, u"a@t.test"_s, u"s\rx"_s, {}},
      {"LF in the account", u"svc@t.test\nBcc: x@t.test"_s, u"a@t.test"_s, u"s"_s, {}},
      {"LF in the attachment's name", kAccount, u"a@t.test"_s, u"s"_s, folder.File(u"a\nb.txt"_s)},
      {"an unreadable attachment", kAccount, u"a@t.test"_s, u"s"_s, folder.File(u"none.txt"_s)},
      {"no recipient", kAccount, u" , "_s, u"s"_s, {}},
  };
  // Taken once before the loop, so that the check after it covers all the refusals together.
  const size_t before = Sink()->Count();
  for (const Case& c : cases) {
    MailSettings settings = Settings(Sink()->Port());
    settings.SMTPAccount = c.Account;
    const Status sent = SendMailSMTP(settings, c.To, c.Subject, u"x"_s, c.Attachment);
    EXPECT_FALSE(sent) << c.What;
    EXPECT_FALSE(sent.Message().isEmpty()) << c.What;
    EXPECT_TRUE(sent.Message().contains(c.Reason))
        << c.What << ": " << sent.Message().toStdString();
  }
  // Nothing reached the server: the good message sent next is all it saw (its login included).
  const std::vector<QJsonObject> since = SendGoodMessageAndReadSince(before, u"after refusals"_s);
  // One login and one message from the good send. A refused case that had got as far as logging in
  // would make it three or more.
  ASSERT_EQ(since.size(), 2u);
  EXPECT_EQ(Text(since[0], "kind"), u"auth"_s);
  EXPECT_EQ(Text(since[1], "kind"), u"message"_s);
  EXPECT_EQ(HeaderOf(since[1], u"Subject"_s), u"after refusals"_s);
}

TEST_F(SendMailSMTPTest, ARefusedRecipientFailsTheWholeSend)
{
  // The first address is acceptable to the sink and the second is not. The login does leave a
  // record, so the check asks for messages only: even the good recipient gets nothing.
  const size_t before = Sink()->Count();
  const Status sent =
      SendMailSMTP(Settings(Sink()->Port()), u"a@t.test, x@refused.test"_s, u"s"_s, u"x"_s);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(Sink()->Records(u"message"_s, before).empty());
}

TEST_F(SendMailSMTPTest, UnreachableOrInvalidServerFails)
{
  struct Case
  {
    const char* What;
    QString Server;
    int Port;
  };
  // Ports 0 and 65536 lie just outside the valid range of 1 to 65535; cut down to 16 bits, 65536
  // would turn into 0. In "a/b@c" the slash and the at sign have a meaning of their own in a URL,
  // so the text must not pass for a host name.
  const Case cases[] = {
      {"nothing listens", u"127.0.0.1"_s, UnusedPort()},
      {"port 0", u"127.0.0.1"_s, 0},
      {"port 65536", u"127.0.0.1"_s, 65536},
      {"no server", u""_s, 25},
      {"a server name that is no host", u"a/b@c"_s, 25},
  };
  for (const Case& c : cases) {
    MailSettings settings = Settings(c.Port);
    settings.SMTPServer = c.Server;
    const Status sent = SendMailSMTP(settings, u"a@t.test"_s, u"s"_s, u"x"_s);
    EXPECT_FALSE(sent) << c.What;
    EXPECT_FALSE(sent.Message().isEmpty()) << c.What;
  }
}

TEST_F(SendMailSMTPTest, SilentServerFailsAtTheTimeout)
{
  SilentPeer peer;
  MailSettings settings = Settings(peer.Port());
  // Both limits are lowered from 10 and 60 seconds, so the test ends soon. The word looked for
  // below ties the failure to the time limit and not to a refused connection.
  settings.ConnectTimeoutSeconds = 2;
  settings.TotalTimeoutSeconds = 2;
  const Status sent = SendMailSMTP(settings, u"a@t.test"_s, u"s"_s, u"x"_s);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(sent.Message().contains(u"Timeout"_s, Qt::CaseInsensitive))
      << sent.Message().toStdString();
}

TEST_F(SendMailSMTPTest, StartTlsNeedsATrustedCertificate)
{
  MailSettings settings = Settings(TlsSink()->Port());
  settings.CAFile.clear();  // the system's store, which does not know the test certificate
  const Status untrusted = SendMailSMTP(settings, u"a@t.test"_s, u"untrusted"_s, u"x"_s);
  EXPECT_FALSE(untrusted);
  // Reads the whole log, which works because no other test sends to this sink.
  EXPECT_TRUE(TlsSink()->Records().empty());  // no login, no message

  // The CA file is the one setting that changes between the two attempts, so the different outcome
  // is due to trust in the certificate.
  settings.CAFile = CertFile();
  const Status trusted = SendMailSMTP(settings, u"a@t.test"_s, u"trusted"_s, u"<p>x</p>"_s);
  ASSERT_TRUE(trusted) << trusted.Message().toStdString();
  const std::vector<QJsonObject> records = TlsSink()->Records();
  // The login comes first and the message second; the failed attempt added nothing.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Text(records[0], "mechanism"), u"LOGIN"_s);
  EXPECT_EQ(Text(records[1], "kind"), u"message"_s);
  EXPECT_TRUE(records[1][u"tls"_s].toBool());
  EXPECT_EQ(HeaderOf(records[1], u"Subject"_s), u"trusted"_s);
}

// The password never goes in the clear: with a login, a server without STARTTLS gets no AUTH and
// no message. Without a login the mail still goes, in the clear.
TEST_F(SendMailSMTPTest, ALoginNeedsStartTlsAndWithoutOneTheMailGoesInTheClear)
{
  const Status login =
      SendMailSMTP(Settings(PlainSink()->Port()), u"a@t.test"_s, u"login"_s, u"x"_s);
  EXPECT_FALSE(login);
  EXPECT_FALSE(login.Message().contains(kPassword + u'@')) << login.Message().toStdString();
  EXPECT_TRUE(PlainSink()->Records().empty());  // no AUTH line, no message

  // Only the flag changes, the account stays set. The mail then needs no login, so the lack of
  // STARTTLS does not stop it.
  MailSettings anonymous = Settings(PlainSink()->Port());
  anonymous.SMTPAuthentication = u"N"_s;
  const Status sent = SendMailSMTP(anonymous, u"a@t.test"_s, u"no login"_s, u"x"_s);
  ASSERT_TRUE(sent) << sent.Message().toStdString();
  const std::vector<QJsonObject> records = PlainSink()->Records();
  // The whole log again: a record from the refused login above would make it two.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Text(records[0], "kind"), u"message"_s);
  EXPECT_FALSE(records[0][u"tls"_s].toBool());

  // The same login over STARTTLS goes through.
  const size_t before = Sink()->Count();
  ASSERT_TRUE(SendMailSMTP(Settings(Sink()->Port()), u"a@t.test"_s, u"tls"_s, u"x"_s));
  const std::vector<QJsonObject> messages = Sink()->Records(u"message"_s, before);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0][u"tls"_s].toBool());
}

TEST_F(SendMailSMTPTest, ConcurrentSendersDeliverEveryMessageIntact)
{
  constexpr int threads = 8, perThread = 25;
  const size_t before = Sink()->Count();
  // Shared by reference among all the threads, which works without a lock because it is const and
  // outlives them. The thread number is captured by value, since the loop goes on changing it.
  const MailSettings settings = Settings(Sink()->Port());
  std::vector<std::thread> senders;
  std::atomic<int> failures{0};
  for (int t = 0; t < threads; ++t)
    senders.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        // Unique per message, for example "T3-7" for the eighth message of the fourth thread. It
        // goes into both subject and body.
        const QString id = u"T%1-%2"_s.arg(t).arg(i);
        if (!SendMailSMTP(settings, u"a@t.test"_s, id, u"<p>body of "_s + id + u"</p>"_s))
          ++failures;
      }
    });
  // The counter and the log are final only after the joins, and the lambdas refer to locals of
  // this test.
  for (std::thread& sender : senders)
    sender.join();
  EXPECT_EQ(failures.load(), 0);
  const std::vector<QJsonObject> messages = Sink()->Records(u"message"_s, before);
  ASSERT_EQ(messages.size(), size_t(threads * perThread));
  std::set<QString> seen;
  for (const QJsonObject& m : messages) {
    // Messages arrive in no fixed order, so the subject tells which body to expect; text mixed up
    // between two senders would not match.
    const QString id = HeaderOf(m, u"Subject"_s);
    EXPECT_EQ(Text(m, "body").trimmed(), u"<p>body of "_s + id + u"</p>"_s);
    seen.insert(id);
  }
  // The set drops duplicates: 200 messages with 200 different ids mean that none was lost or
  // delivered twice.
  EXPECT_EQ(seen.size(), size_t(threads * perThread));
}
