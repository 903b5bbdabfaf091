/*
 * Tests sending mail through a local sendmail program by putting a shell script in its place. The
 * script writes down its arguments, process number and input, and the tests compare these files
 * with what SendMailMAPI was asked to send. Failures are provoked by exit status, missing
 * programs, a timeout and a script that does not read. After most runs the recorded process must
 * have ended, so that no child is left behind.
 */
#include "applib/SendMail.h"
#include "tests/support/ProcessEnded.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}

namespace {

// A sendmail stand-in in a folder of its own: it records its arguments (one per line), its pid
// and, unless told not to read, its standard input; then it exits with the given status or
// becomes a sleeper.
class StandIn
{
public:
  enum End { Exit, Sleep };

  // The folder path stands in single quotes in the script, so it must not contain one itself.
  explicit StandIn(int status = 0, End end = Exit, bool reads = true)
  {
    QByteArray script =
        "#!/bin/sh\n"
        "d='" +
        FFolder.Path().toUtf8() +
        "'\n"
        "printf '[%s]\\n' \"$@\" > \"$d/args\"\n"
        "echo $$ > \"$d/pid\"\n";
    // cat reads until the end of input, so the script gets past this point only after the sender
    // has closed its side of the pipe.
    if (reads)
      script += "cat > \"$d/stdin\"\n";
    // exec replaces the shell, so the sleeper keeps the recorded process number and there is no
    // second process to look for.
    script +=
        end == Sleep ? QByteArray("exec sleep 300\n") : "exit " + QByteArray::number(status) + '\n';
    FFolder.Write(u"sendmail"_s, script);
    // The owner needs the execute right, or the script could not be started.
    QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
  }

  QString Path() const { return FFolder.File(u"sendmail"_s); }
  QByteArray Arguments() const { return FFolder.Read(u"args"_s); }
  QByteArray Input() const { return FFolder.Read(u"stdin"_s); }
  pid_t Pid() const { return FFolder.Read(u"pid"_s).trimmed().toInt(); }
  const TempFolder& Folder() const { return FFolder; }

private:
  TempFolder FFolder;
};

MailSettings SettingsFor(const QString& path)
{
  MailSettings settings;
  settings.SendmailPath = path;
  settings.SMTPAccount = u"svc@t.test"_s;
  settings.SMTPPass = u"pw"_s;
  settings.TotalTimeoutSeconds = 60;
  return settings;
}

// Sets ExtendedMAPIAvailable for one test.
class ExtendedMAPI
{
public:
  // ExtendedMAPIAvailable is shared by the whole program. The destructor puts the old value back
  // even when a failed ASSERT leaves the test early.
  explicit ExtendedMAPI(bool available) : FSaved(ExtendedMAPIAvailable.load())
  {
    ExtendedMAPIAvailable = available;
  }
  ~ExtendedMAPI() { ExtendedMAPIAvailable = FSaved; }

private:
  bool FSaved;
};

}  // namespace

TEST(SendMailMAPI, StartsSendmailWithOnlyTAndIAndFeedsTheMessageOnItsInput)
{
  const ExtendedMAPI available(true);
  // An address that looks like an option reaches sendmail only in the To header.
  for (const QString& to : {u"-oQ/tmp@t.test"_s, u" a@t.test, b@t.test "_s}) {
    StandIn sendmail;
    // 12 characters repeated 40 times make one line of 480, with a non-ASCII letter and "=" in it.
    // The sender must break it up to keep the limit of 76 checked below.
    const QString longLine = QString(u"Zürich = 12 "_s).repeated(40);
    const Status sent = SendMailMAPI(SettingsFor(sendmail.Path()), to, u"Notice"_s,
                                     u"<p>body</p>\n"_s + longLine, false);
    ASSERT_TRUE(sent) << sent.Message().toStdString();
    EXPECT_EQ(sendmail.Arguments(), QByteArray("[-t]\n[-i]\n"));
    const QByteArray input = sendmail.Input();
    // The outer blanks of the second address list are gone, while the list itself stays one
    // header.
    EXPECT_TRUE(input.contains("\nTo: " + to.trimmed().toUtf8() + '\n')) << input.constData();
    EXPECT_TRUE(input.startsWith("From: \"svc@t.test\" <svc@t.test>\n")) << input.constData();
    EXPECT_TRUE(input.contains("\nSubject: Notice\n"));
    EXPECT_TRUE(input.contains("\nContent-Type: text/html; charset=UTF-8\n"));
    // Lines end in a bare line feed, the form local programs expect on their input.
    EXPECT_FALSE(input.contains('\r'));
    for (const QByteArray& line : input.split('\n'))
      EXPECT_LE(line.size(), 76) << line.constData();
    EXPECT_FALSE(input.contains("Bcc"));
    EXPECT_TRUE(ProcessEnded(sendmail.Pid()));
  }
}

TEST(SendMailMAPI, BodyIsHtmlOnlyWithExtendedMAPIAndNoPlainText)
{
  struct Case
  {
    bool Available;
    bool PlainText;
    const char* Type;
  };
  // Of the four combinations one gives HTML: extended MAPI available and plain text not asked for.
  const Case cases[] = {{true, false, "text/html"},
                        {true, true, "text/plain"},
                        {false, false, "text/plain"},
                        {false, true, "text/plain"}};
  for (const Case& c : cases) {
    const ExtendedMAPI available(c.Available);
    StandIn sendmail;
    ASSERT_TRUE(
        SendMailMAPI(SettingsFor(sendmail.Path()), u"a@t.test"_s, u"s"_s, u"b"_s, c.PlainText));
    EXPECT_TRUE(
        sendmail.Input().contains(QByteArray("\nContent-Type: ") + c.Type + "; charset=UTF-8\n"))
        << "available " << c.Available << ", plain text " << c.PlainText;
  }
}

TEST(SendMailMAPI, ProgramThatFailsOrCannotStartGivesFalse)
{
  StandIn temporaryFailure(75);
  TempFolder folder;
  folder.Write(u"not-executable"_s, "#!/bin/sh\nexit 0\n");
  struct Case
  {
    const char* What;
    QString Path;
  };
  // The first program starts and reports failure by its status; the other two cannot be started at
  // all. Each must give a false status with a text.
  const Case cases[] = {{"status 75", temporaryFailure.Path()},
                        {"a missing program", u"/nonexistent"_s},
                        {"a file that is not executable", folder.File(u"not-executable"_s)}};
  for (const Case& c : cases) {
    const Status sent = SendMailMAPI(SettingsFor(c.Path), u"a@t.test"_s, u"s"_s, u"b"_s, false);
    EXPECT_FALSE(sent) << c.What;
    EXPECT_FALSE(sent.Message().isEmpty()) << c.What;
  }
  // The message was handed over in full before the status was judged.
  EXPECT_TRUE(temporaryFailure.Input().contains("To: a@t.test"));
  EXPECT_TRUE(ProcessEnded(temporaryFailure.Pid()));
}

TEST(SendMailMAPI, SendmailStillRunningAtTheTimeoutIsKilled)
{
  // Reads the whole message and then sleeps for 300 seconds, far beyond the limit of 2 set below.
  // The call can therefore end in time only by giving up on the program.
  StandIn sleeper(0, StandIn::Sleep);
  MailSettings settings = SettingsFor(sleeper.Path());
  settings.TotalTimeoutSeconds = 2;
  const Status sent = SendMailMAPI(settings, u"a@t.test"_s, u"s"_s, u"b"_s, false);
  EXPECT_FALSE(sent);
  EXPECT_EQ(sent.Code(), u"timeout"_s) << sent.Message().toStdString();
  EXPECT_TRUE(sleeper.Input().contains("To: a@t.test"));
  // The sleeper would still be running had it merely been abandoned.
  EXPECT_TRUE(ProcessEnded(sleeper.Pid()));
}

TEST(SendMailMAPI, SendmailThatExitsWithoutReadingGivesFalse)
{
  TempFolder folder;
  // 1 MiB is more than a pipe holds by default on Linux, so the sender cannot finish writing
  // without a reader.
  folder.Write(u"big.bin"_s, QByteArray(1024 * 1024, 'x'));
  // The script exits with status 0, so the false result has to come from the message that was not
  // taken.
  StandIn deaf(0, StandIn::Exit, false);
  const Status sent = SendMailMAPI(SettingsFor(deaf.Path()), u"a@t.test"_s, u"s"_s, u"b"_s, false,
                                   folder.File(u"big.bin"_s));
  EXPECT_FALSE(sent);
  EXPECT_FALSE(sent.Message().isEmpty());
  EXPECT_TRUE(ProcessEnded(deaf.Pid()));
}

TEST(SendMailMAPI, ProbeAcceptsOnlyAnAbsoluteExecutableFile)
{
  StandIn sendmail;
  TempFolder folder;
  folder.Write(u"plain"_s, "x");
  struct Case
  {
    QString Path;
    bool Available;
  };
  // A folder usually has execute rights too, so that test alone would let it through. The bare
  // name "sendmail" is refused because it is not absolute, and "plain" because it lacks the
  // execute right.
  const Case cases[] = {{sendmail.Path(), true},          {u"/nonexistent"_s, false},
                        {u"sendmail"_s, false},           {folder.Path(), false},
                        {folder.File(u"plain"_s), false}, {u""_s, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ProbeExtendedMAPI(c.Path), c.Available) << c.Path.toStdString();
}
