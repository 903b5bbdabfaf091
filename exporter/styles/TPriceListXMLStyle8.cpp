/*
 * Exports the XML result of one query as a zip archive, by way of a scratch file on disk. Run
 * checks the scratch folder, clears leftovers and calls Export, turning exceptions and error
 * statuses into one log line. Export streams the result through a cleaning device into the file,
 * blanks the outer tags at both ends in place, closes the file and packs it. The device and the
 * later reads and writes share one descriptor, and the device must be finished before its byte
 * count is used to find the tail.
 */
#include "exporter/styles/TPriceListXMLStyle8.h"

#include "applib/AppLib.h"
#include "applib/FileUtils.h"
#include "common/DateTimeText.h"
#include "common/EventLog.h"
#include "common/FileAccess.h"
#include "common/ScopeExit.h"
#include "common/SystemError.h"
#include "common/TAtomicFile.h"
#include "common/XMLNode.h"
#include "common/ZipWriter.h"
#include "data/SqlTemplates.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A write-only device over an open file that drops the characters XML forbids on their way in
// (XmlStreamCleaner), so that the document is never copied in memory. Counts the bytes that
// reached the file.
class TXmlCleaningFile : public QIODevice
{
public:
  explicit TXmlCleaningFile(int fd) : FFd(fd), FCleaner([this](std::string_view run) { Put(run); })
  {
    // Unbuffered, so QIODevice keeps no data of its own. The device does not own the descriptor:
    // whoever opened it closes it.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }

  // Writes what the cleaner still holds; false after any write error (errorString says why).
  bool Finish()
  {
    FCleaner.Finish();
    return FError == 0;
  }
  // Counts bytes after cleaning, so it can be less than what the query delivered; the tail's
  // offset depends on it being the real file length.
  qint64 Written() const { return FWritten; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  // Reports the full size as taken even when characters were dropped, since a smaller number would
  // look like a short write. After the first error each further write returns -1.
  qint64 writeData(const char* data, qint64 size) override
  {
    FCleaner.Write(std::string_view(data, size_t(size)));
    if (FError != 0) {
      setErrorString(SystemReason(FError));
      return -1;
    }
    return size;
  }

private:
  void Put(std::string_view run)
  {
    // A write may take only part of the run: if 60 of 100 bytes go out, FWritten grows by 60 and
    // the other 40 are offered again. Once FError is set nothing more is written, so the first
    // error is the one kept.
    while (FError == 0 && !run.empty()) {
      const ssize_t n = FileAccess::Default().Write(FFd, run.data(), run.size());
      if (n < 0 && errno == EINTR)
        continue;
      // A write of zero bytes sets no errno, so EIO is recorded instead; without this the loop
      // could spin for ever.
      if (n <= 0) {
        FError = n < 0 ? errno : EIO;
        return;
      }
      FWritten += n;
      run.remove_prefix(size_t(n));
    }
  }

  int FFd;
  XmlStreamCleaner FCleaner;
  qint64 FWritten = 0;
  int FError = 0;
};

// Reads (pread) or writes (pwrite) all of bytes at offset.
Status TransferAt(int fd, QByteArray& bytes, qint64 offset, bool write)
{
  qint64 done = 0;
  while (done < bytes.size()) {
    const size_t size = size_t(bytes.size() - done);
    const off_t at = off_t(offset + done);
    // Explicit offsets leave the descriptor's file position alone. The number of bytes moved is
    // the array's size, so a buffer must be sized before it is read into; data() also detaches it
    // from any shared copy.
    const ssize_t n = write ? ::pwrite(fd, bytes.constData() + done, size, at)
                            : ::pread(fd, bytes.data() + done, size, at);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return Status::Error(n < 0 ? SystemReason(errno) : u"unexpected end of file"_s);
    done += n;
  }
  return Status::Ok();
}

// Blanks bytes from one end of part, stopping after the second occurrence of mark.
bool BlankUpToSecond(QByteArray& part, char mark, bool fromEnd)
{
  // With '>' from the front, "<a><b>text" keeps only "text" after six spaces; with '<' from the
  // end, "x</b></a>" keeps only "x". The marks themselves are blanked too, and the length never
  // changes. If there are fewer than two marks, the whole part ends up blank and the result is
  // false.
  int seen = 0;
  for (int k = 0; k < part.size(); ++k) {
    const int at = fromEnd ? part.size() - 1 - k : k;
    const char byte = part[at];
    part[at] = ' ';
    if (byte == mark && ++seen == 2)
      return true;
  }
  return false;
}

// A leftover of an earlier run: the scratch files in the scratch folder, and the file writer's
// temporaries of S8 archives in the style's folder whose writer has gone.
void RemoveLeftovers(const QString& scratchFolder, const QString& styleFolder)
{
  // Must run before Export creates its own scratch file, whose name matches this pattern too.
  QDir scratch(scratchFolder);
  for (const QString& name : scratch.entryList({u"S8_*.XML"_s}, QDir::Files | QDir::System))
    scratch.remove(name);
  TAtomicFile::RemoveStaleMatching(styleFolder, u"S8_*"_s);
}

}  // namespace

TPriceListXMLStyle8::TPriceListXMLStyle8(RunSettings settings) : TExportWorker(std::move(settings))
{
}

TPriceListXMLStyle8::TBlanking TPriceListXMLStyle8::BlankXMLWrapper(QByteArray& head,
                                                                    QByteArray& tail)
{
  TBlanking result;
  result.HeadAllBlank = !BlankUpToSecond(head, '>', false);
  result.TailAllBlank = !BlankUpToSecond(tail, '<', true);
  return result;
}

Status TPriceListXMLStyle8::ScratchFolder(QString& path)
{
  // The effective user id gives each user a separate folder, such as "hbxmlexport-1000". The name
  // is appended directly, with no separator added here.
  path = GetTempDirectory() + u"hbxmlexport-%1"_s.arg(::geteuid());
  const QByteArray name = QFile::encodeName(path);
  // An existing folder is accepted at this point, which is why its type, owner and mode are
  // checked below.
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
    return Status::Error(
        u"scratch folder \"%1\" cannot be made: %2"_s.arg(path, SystemReason(errno)));
  auto refused = [&path](const QString& reason) {
    return Status::Error(u"scratch folder \"%1\" is not private (%2)"_s.arg(path, reason));
  };
  struct stat info;
  // lstat looks at the entry itself; stat would follow a symbolic link and report on its target.
  if (::lstat(name.constData(), &info) != 0)
    return refused(SystemReason(errno));
  if (S_ISLNK(info.st_mode))
    return refused(u"a symbolic link"_s);
  if (!S_ISDIR(info.st_mode))
    return refused(u"not a directory"_s);
  if (info.st_uid != ::geteuid())
    return refused(u"owned by user %1"_s.arg(info.st_uid));
  // Refuses any permission bit for group or others: 0755 & 077 is 055, so it fails with "mode
  // 0755", while 0700 & 077 is 0 and passes.
  if ((info.st_mode & 077) != 0)
    return refused(u"mode %1"_s.arg(uint(info.st_mode & 07777), 4, 8, QChar(u'0')));
  return Status::Ok();
}

void TPriceListXMLStyle8::LogLine(const QString& text) const
{
  if (Settings().AddLogLine)
    Settings().AddLogLine(text + DateTimeToStr(Now()));
}

void TPriceListXMLStyle8::ConnectFailed(const Status& reason)
{
  TExportWorker::ConnectFailed(reason);
  LogLine(u"G7 Finished At :"_s);
}

void TPriceListXMLStyle8::Run()
{
  LogLine(u"G7 Started At :"_s);
  // Declared before the work starts, so the closing line is written on each way out, after any
  // failure line logged below.
  const ScopeExit finished([this] { LogLine(u"G7 Finished At :"_s); });
  // Taken once, so the archive and the entry inside it carry the same stamp.
  const QString stamp = Now().toString(u"yyyyMMdd_HHmmss"_s);
  QString scratchFolder;
  Status done = ScratchFolder(scratchFolder);
  if (done) {
    RemoveLeftovers(scratchFolder, Settings().Fields.XMLFilePath);
    try {
      done = Export(scratchFolder, stamp);
    } catch (const std::exception& error) {
      done = Status::Error(QString::fromUtf8(error.what()));
    }
  }
  if (!done)
    LogServiceError(u"G7: export failed: "_s + done.Message());
}

Status TPriceListXMLStyle8::Export(const QString& scratchFolder, const QString& stamp)
{
  const QString entryName = u"S8_"_s + stamp + u".XML"_s;
  const QString scratchPath = scratchFolder + u'/' + entryName;
  const QByteArray scratchName = QFile::encodeName(scratchPath);
  FileAccess& files = FileAccess::Default();
  int fd = TAtomicFile::CreateScratch(scratchPath, 0600, files);
  if (fd < 0)
    return Status::Error(u"%1: %2"_s.arg(scratchPath, SystemReason(errno)));
  // The scratch file goes on every way out, published or not.
  const ScopeExit removeScratch([&] {
    // Captured by reference: fd is read when the scope ends, and -1 means that it was already
    // closed.
    if (fd >= 0)
      files.Close(fd);
    ::unlink(scratchName.constData());
  });

  // Today 00:00 to the same time 365 calendar days later, both without a zone.
  const QDateTime begin(Now().date(), QTime(0, 0));
  auto& query = MakeCommand<db::Statement>(SqlTemplate(u"StyleG7Qry"_s), u"StyleG7Qry"_s);
  // The document reaches the file only once the statement succeeded: repeating it is safe.
  query.SetRepeatOnConnectionLoss(true);
  query.ParamByName(u"BegDate").SetDateTime(begin);
  // A fixed count of days: when a leap day falls inside the span, the end is one day before the
  // same calendar date of the next year.
  query.ParamByName(u"EndDate").SetDateTime(QDateTime(begin.date().addDays(365), QTime(0, 0)));
  query.ParamByName(u"Market").SetString(u"HOLLAND"_s);
  TXmlCleaningFile document(fd);
  query.ExecuteXml(document);
  if (!document.Finish())
    return Status::Error(u"%1: %2"_s.arg(scratchPath, document.errorString()));

  const qint64 size = document.Written();
  // A result that is too small is no failure: it is logged as a warning and Ok is returned. The
  // limit also guards the offsets below: with 40 wrapper bytes, a 60-byte file would have head and
  // tail overlap in bytes 20 to 39, and the tail, written last, would overwrite the blanked head
  // there.
  if (size < kMinimumSize) {
    EventLog::Instance().Write(EventType::etWarning, kServiceName,
                               u"G7: the result has %1 bytes; nothing published."_s.arg(size));
    return Status::Ok();
  }
  QByteArray head(kWrapperBytes, '\0'), tail(kWrapperBytes, '\0');
  // For a file of 1000 bytes and a 40-byte wrapper, the head covers bytes 0 to 39 and the tail
  // starts at 960. The second transfer runs only if the first succeeded, so io keeps the first
  // error.
  Status io = TransferAt(fd, head, 0, false);
  if (io)
    io = TransferAt(fd, tail, size - kWrapperBytes, false);
  if (!io)
    return Status::Error(u"%1: %2"_s.arg(scratchPath, io.Message()));
  // An end with fewer than two tags only causes a warning; the file is still published.
  const TBlanking blanking = BlankXMLWrapper(head, tail);
  if (blanking.HeadAllBlank)
    EventLog::Instance().Write(EventType::etWarning, kServiceName,
                               u"G7: fewer than two tags in the first 40 bytes; all 40 blanked."_s);
  if (blanking.TailAllBlank)
    EventLog::Instance().Write(EventType::etWarning, kServiceName,
                               u"G7: fewer than two tags in the last 40 bytes; all 40 blanked."_s);
  // The blanked parts have their old length, so they go back in place and nothing between them
  // moves.
  io = TransferAt(fd, head, 0, true);
  if (io)
    io = TransferAt(fd, tail, size - kWrapperBytes, true);
  if (!io)
    return Status::Error(u"%1: %2"_s.arg(scratchPath, io.Message()));
  const int closing = fd;
  // Cleared before the close, so the scope exit cannot close the same descriptor twice, even when
  // this close fails.
  fd = -1;
  // Closed before the archive reads the file by its path; a write error that shows only at close
  // stops the publishing.
  if (files.Close(closing) != 0)
    return Status::Error(u"%1: %2"_s.arg(scratchPath, SystemReason(errno)));

  // Lower case as given: nothing books the name.
  return WriteZipArchive(Settings().Fields.XMLFilePath + u"/S8_"_s + stamp + u".zip"_s, entryName,
                         scratchPath);
}
