#include "applib/SendMail.h"

#include "applib/MailMessage.h"
#include "common/SystemError.h"

#include <QFile>

#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>

extern char** environ;

using namespace Qt::StringLiterals;

// SendMailMAPI sends HTML only while this is true; otherwise its mails go out as plain text.
std::atomic<bool> ExtendedMAPIAvailable{false};

// Tells whether Path is absolute and names a regular file that this process may execute. It only
// answers and does not set ExtendedMAPIAvailable itself.
bool ProbeExtendedMAPI(const QString& Path)
{
  if (!Path.startsWith(u'/'))
    return false;
  const QByteArray path = QFile::encodeName(Path);
  struct stat info;
  // stat follows symbolic links, so a link to a program passes. AT_EACCESS tests with the
  // effective ids, which are the ones that count when a program is started.
  return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::faccessat(AT_FDCWD, path.constData(), X_OK, AT_EACCESS) == 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// The reason as the caller may see it: never with the password.
Status Failure(QString reason, const MailSettings& settings, QString code = {})
{
  // An empty password has to skip this: QString::replace with an empty search text would insert
  // the stars between all the characters.
  if (!settings.SMTPPass.isEmpty())
    reason.replace(settings.SMTPPass, u"***"_s);
  return Status::Error(std::move(reason), std::move(code));
}

// ---- SMTP ----

struct CurlDeleter
{
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Upload
{
  // Not owned: the text must outlive the transfer.
  const QByteArray* Data;
  qsizetype Position = 0;
};

// Copies the next piece of the text into libcurl's buffer and moves Position on. With 100 bytes
// left and room for 64, successive calls give 64, 36 and then 0, which libcurl takes as the end of
// the data.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
  auto* upload = static_cast<Upload*>(user);
  const size_t left = static_cast<size_t>(upload->Data->size() - upload->Position);
  const size_t n = std::min(left, size * count);
  std::memcpy(buffer, upload->Data->constData() + upload->Position, n);
  upload->Position += static_cast<qsizetype>(n);
  return n;
}

// The server's URL, built part by part: no setting is ever parsed as part of a URL.
Status BuildUrl(const MailSettings& settings, std::unique_ptr<CURLU, CurlDeleter>& url)
{
  url.reset(curl_url());
  if (!url)
    return Status::Error(u"SMTP: out of memory"_s);
  QByteArray host = settings.SMTPServer.trimmed().toUtf8();
  // A URL needs brackets around such an address: "::1" becomes "[::1]", and one that already has
  // them is kept.
  if (host.contains(':') && !host.startsWith('['))
    host = '[' + host + ']';  // an IPv6 address
  if (curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK)
    return Status::Error(u"SMTP: the server name \"%1\" is not valid"_s.arg(settings.SMTPServer));
  if (curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(settings.SMTPPort).constData(),
                   0) != CURLUE_OK)
    return Status::Error(u"SMTP: the port %1 is not valid"_s.arg(settings.SMTPPort));
  return Status::Ok();
}

// ---- sendmail ----

// Waits until the child has ended or the deadline has passed; true with its status when it ended.
bool WaitForChild(pid_t pid, int pidfd, Clock::time_point deadline, int& status)
{
  for (;;) {
    // The child is looked at before the clock, so one that ended just at the deadline still counts
    // as ended.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return true;
    if (done < 0 && errno != EINTR)
      return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions, so less than a millisecond left already counts as passed.
    if (left.count() <= 0)
      return false;
    if (pidfd >= 0) {
      // Returns as soon as the child ends. A wait lasts at most a second, which keeps the value
      // within int: 2500 ms left are waited as 1000, 1000 and 500.
      pollfd exit{pidfd, POLLIN, 0};
      ::poll(&exit, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    } else {
      // Without process descriptors: look again shortly.
      const timespec pause{0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
}

// Writes the message to the child's standard input until it is all written, the child stops
// reading, or the deadline passes.
enum class WriteEnd { weDone, weRefused, weTimedOut };
// Alternates between polling for room and sending what fits. fd must be non-blocking, or a child
// that reads slowly could hold send beyond the deadline. error is set only together with
// weRefused.
WriteEnd WriteMessage(int fd, const QByteArray& text, Clock::time_point deadline, int& error)
{
  qsizetype written = 0;
  while (written < text.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      return WriteEnd::weTimedOut;
    pollfd out{fd, POLLOUT, 0};
    const int ready = ::poll(&out, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) {
      error = errno;
      return WriteEnd::weRefused;
    }
    // Zero means that poll ran out of time, a negative value here that a signal interrupted it;
    // both go back to the deadline test.
    if (ready <= 0)
      continue;
    // MSG_NOSIGNAL: a child that went away gives EPIPE, never SIGPIPE.
    const ssize_t n = ::send(fd, text.constData() + written,
                             static_cast<size_t>(text.size() - written), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        continue;
      error = errno;
      return WriteEnd::weRefused;
    }
    // send may take only a part; the next round goes on behind it.
    written += n;
  }
  return WriteEnd::weDone;
}

// Owns the two posix_spawn objects, so that they are destroyed on each way out of SendMailMAPI.
// Copying is off because a copy would destroy the same objects a second time.
class SpawnSetup
{
public:
  SpawnSetup()
  {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attributes);
  }
  ~SpawnSetup()
  {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
};

}  // namespace

Status SendMailSMTP(const MailSettings& Settings, const QString& To, const QString& Subject,
                    const QString& Body, const QString& Attachment)
{
  if (Settings.SMTPServer.trimmed().isEmpty())
    return Status::Error(u"SMTP: no server is set"_s);
  if (Settings.SMTPPort < 1 || Settings.SMTPPort > 65535)
    return Status::Error(u"SMTP: the port %1 is outside 1 to 65535"_s.arg(Settings.SMTPPort));

  TMailMessage message;
  const Status built =
      BuildMailMessage({Settings.SMTPAccount, To, Subject, Body, true, Attachment}, true, message);
  if (!built)
    return Failure(u"SMTP: "_s + built.Message(), Settings);

  std::unique_ptr<CURLU, CurlDeleter> url;
  const Status urlBuilt = BuildUrl(Settings, url);
  if (!urlBuilt)
    return urlBuilt;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl)
    return Status::Error(u"SMTP: out of memory"_s);
  std::unique_ptr<curl_slist, CurlDeleter> recipients;
  for (const QString& address : message.Recipients) {
    curl_slist* list =
        curl_slist_append(recipients.get(), ('<' + address.toUtf8() + '>').constData());
    if (!list)
      return Status::Error(u"SMTP: out of memory"_s);
    recipients.release();
    recipients.reset(list);
  }

  CURL* c = curl.get();
  char errorText[CURL_ERROR_SIZE] = {};
  Upload upload{&message.Text};
  const QByteArray from = '<' + message.Sender + '>';
  const QByteArray account = Settings.SMTPAccount.toUtf8();
  const QByteArray password = Settings.SMTPPass.toUtf8();
  const QByteArray caFile = QFile::encodeName(Settings.CAFile);

  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_CURLU, url.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
  curl_easy_setopt(c, CURLOPT_PROXY, "");  // straight to the server, whatever the environment says
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(Settings.ConnectTimeoutSeconds));
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(Settings.TotalTimeoutSeconds));
  // STARTTLS with the certificate and the host name checked. A login needs it: the password never
  // goes in the clear, so without STARTTLS the send fails before AUTH. Without a login STARTTLS is
  // used when the server offers it.
  const bool logIn = !account.isEmpty() && Settings.SMTPAuthentication == u"Y"_s;
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(logIn ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty())
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
  if (logIn) {
    curl_easy_setopt(c, CURLOPT_USERNAME, account.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  }
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.Text.size()));

  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK)
    return Status::Ok();
  QString reason = u"SMTP: "_s + QString::fromUtf8(curl_easy_strerror(result));
  if (errorText[0])
    reason += u" ("_s + QString::fromUtf8(errorText).trimmed() + u')';
  return Failure(std::move(reason), Settings, QString::number(static_cast<int>(result)));
}

Status SendMailMAPI(const MailSettings& Settings, const QString& To, const QString& Subject,
                    const QString& Body, bool PlainText, const QString& Attachment)
{
  const bool html = ExtendedMAPIAvailable.load() && !PlainText;
  TMailMessage message;
  const Status built =
      BuildMailMessage({Settings.SMTPAccount, To, Subject, Body, html, Attachment}, false, message);
  if (!built)
    return Failure(u"sendmail: "_s + built.Message(), Settings);
  const QByteArray path = QFile::encodeName(Settings.SendmailPath);
  if (path.isEmpty())
    return Status::Error(u"sendmail: no program is set"_s);

  // A socket rather than a pipe as standard input: writing to a child that went away then gives
  // an error, never SIGPIPE, whatever the process does with that signal.
  int channel[2];
  // With SOCK_CLOEXEC neither end leaks into other programs the process may start meanwhile. The
  // child still gets its input, because the copy that dup2 makes does not carry the flag.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
    return Status::Error(u"sendmail: cannot create its input: "_s + SystemReason(errno));

  SpawnSetup setup;
  // The child keeps only its standard streams, with default signal handling and no blocked
  // signals (the service ignores SIGPIPE; an ignored signal would stay ignored across exec).
  posix_spawn_file_actions_adddup2(&setup.Actions, channel[1], STDIN_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&setup.Actions, STDERR_FILENO + 1);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.Attributes, &none);
  posix_spawnattr_setsigdefault(&setup.Attributes, &all);
  // The mask and the default signals set above take effect only with these flags.
  posix_spawnattr_setflags(&setup.Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // Fixed arguments only: nothing of the message reaches the command line, where an address
  // beginning with "-" would be read as an option.
  char arg0[] = "sendmail", arg1[] = "-t", arg2[] = "-i";
  // "-t" makes sendmail take the recipients from the headers, so message.Recipients is not used on
  // this route. "-i" keeps a line with a single dot from ending the message.
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, hence SystemReason(spawned) and not errno. The
  // child's end is closed here in either case: while this process held it open, a child that went
  // away would not show up as a write error.
  const int spawned =
      ::posix_spawn(&pid, path.constData(), &setup.Actions, &setup.Attributes, argv, environ);
  ::close(channel[1]);
  if (spawned != 0) {
    ::close(channel[0]);
    return Status::Error(
        u"sendmail: cannot start %1: %2"_s.arg(Settings.SendmailPath, SystemReason(spawned)));
  }

  // Writing and waiting share this one point in time, so a slow write leaves less time for the
  // exit. A setting of 0 or less counts as one second.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::seconds(std::max(Settings.TotalTimeoutSeconds, 1));
  // A descriptor that becomes readable when the child ends (-1 on kernels without it).
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ::fcntl(channel[0], F_SETFL, ::fcntl(channel[0], F_GETFL) | O_NONBLOCK);
  int writeError = 0;
  const WriteEnd written = WriteMessage(channel[0], message.Text, deadline, writeError);
  ::close(channel[0]);  // end of the message

  int status = 0;
  // After a timed-out write there is no time left to wait. After a refused one the child is still
  // waited for, since it may just be ending.
  const bool ended = written != WriteEnd::weTimedOut && WaitForChild(pid, pidfd, deadline, status);
  if (!ended) {
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so a blocking wait will do; it collects the child, which would
    // otherwise remain as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (pidfd >= 0)
    ::close(pidfd);
  if (!ended)
    return Status::Error(u"sendmail: still running after %1 s, stopped"_s.arg(
                             std::max(Settings.TotalTimeoutSeconds, 1)),
                         u"timeout"_s);
  // Comes before the exit status: a child that stopped reading has missed part of the message even
  // when it exits with 0.
  if (written == WriteEnd::weRefused)
    return Status::Error(u"sendmail: it did not read the whole message ("_s +
                         SystemReason(writeError) + u')');
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    return Status::Ok();
  if (WIFEXITED(status))
    return Status::Error(u"sendmail: exited with status %1"_s.arg(WEXITSTATUS(status)));
  // Without WUNTRACED or WCONTINUED, waitpid reports only ended children, so one that did not exit
  // was ended by a signal.
  return Status::Error(u"sendmail: ended by signal %1"_s.arg(WTERMSIG(status)));
}
