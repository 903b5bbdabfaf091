#include "exporter/TXMLFileWorker.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/HomeFolder.h"
#include "common/TAtomicFile.h"
#include "common/ZipWriter.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "exporter/BookingParams.h"
#include "exporter/SendErrorNotification.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// A price list under this size holds no prices worth publishing.
constexpr qsizetype kMinDocumentSize = 400;

// How many following seconds a taken file name is tried with before the row fails.
constexpr int kNameAttempts = 60;

}  // namespace

TXMLFileWorker::TXMLFileWorker(RunSettings settings, TXMLFileStyle style)
    : TExportWorker(std::move(settings)), FFileStyle(std::move(style))
{
}

void TXMLFileWorker::RemoveStaleParts() const
{
  const QString folderPath = Settings().Fields.XMLFilePath;
  // The unfinished files of a killed run: the writer's temporary files with libzip's beside them,
  // once their writer has gone (the workers of a pool share the folder and its FilePart, and a
  // sibling may be writing now), and the ".part" files of older versions, which nothing writes
  // any more.
  TAtomicFile::RemoveStaleMatching(folderPath, u"*"_s + FFileStyle.FilePart + u"*"_s);
  QDir folder(folderPath);
  const QStringList parts = folder.entryList({u".*"_s + FFileStyle.FilePart + u"*.part"_s},
                                             QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : parts)
    folder.remove(name);
}

void TXMLFileWorker::BeginRun()
{
  RemoveStaleParts();
  FUpdCatXMLExp = nullptr;
  FRows = 0;
  FCreated = 0;
  FFailed = 0;
  FFirstError.clear();
}

void TXMLFileWorker::RowFailed(const QString& reason)
{
  if (FFailed++ == 0)
    FFirstError = reason;
}

void TXMLFileWorker::ExportRows(int count, const std::function<bool(int, int&)>& row)
{
  FRows = count;
  for (int index = 0; index < count; ++index) {
    int losses = 0;
    try {
      if (row(index, losses))
        ++FCreated;
    } catch (const std::exception& error) {
      // A failing row ends that row only, silently; a session gone for good ends the run as
      // after its loop.
      RowFailed(QString::fromStdString(error.what()));
      if (dynamic_cast<const RunAborted*>(&error) || !Connection().Connected()) {
        FFailed += count - index - 1;
        return;
      }
    } catch (...) {
      RowFailed(u"unknown error"_s);
      if (!Connection().Connected()) {
        FFailed += count - index - 1;
        return;
      }
    }
  }
}

void TXMLFileWorker::EndRun()
{
  if (FFailed > 0)
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"%1: %2 of %3 packages not exported; first error: %4"_s.arg(
            Settings().ClassName, QString::number(FFailed), QString::number(FRows), FFirstError));
  SendNotice();
}

void TXMLFileWorker::Lost(int& losses, db::Connection& connection)
{
  if (!connection.Connected())
    throw RunAborted();
  if (++losses > 1)
    throw;
}

bool TXMLFileWorker::Publish(const QByteArray& document, const QString& prefix)
{
  if (document.size() < kMinDocumentSize)
    return false;
  const RunSettings& s = Settings();
  const bool zip = s.Fields.XMLZip == 1;
  // The archive keeps the booked ".Zip" (".zip" would leave the booking naming nothing on a file
  // system that tells cases apart); its one entry is the bare XML name.
  const QString extension = zip ? u".Zip"_s : u".XML"_s;
  QDateTime stamp = Now();
  for (int attempt = 1;; ++attempt) {
    const QString name = prefix + stamp.toString(u"yyyyMMdd_HHmmss"_s);
    const QString path = JoinPath(s.Fields.XMLFilePath, name + extension);
    bool taken = false;
    Status published;
    if (zip) {
      ZipOptions options;
      options.Level = FFileStyle.ZipLevel;
      options.NoReplace = true;
      options.TargetExists = &taken;
      options.Files = Files;
      published = WriteZipArchiveFromBytes(path, name + u".XML"_s, document, options);
    } else {
      TAtomicFileOptions options;
      options.NoReplace = true;
      TAtomicFile file(path, options, *Files);
      published = file.Publish(document);
      taken = file.TargetExists();
      if (!published)
        published = Status::Error(path + u": "_s + published.Message());
    }
    if (published) {
      XMLDate = stamp;
      XMLFileName = path;
      XMLURLName =
          s.Fields.XMLURL.isEmpty() ? QString() : s.Fields.XMLURL + u'/' + name + extension;
      return true;
    }
    // Two rows whose names differ only in what the name part leaves out, in one second: the
    // second file takes the next free second rather than replacing the first.
    if (!taken || attempt == kNameAttempts)
      throw std::runtime_error(published.Message().toStdString());
    stamp = stamp.addSecs(1);
  }
}

bool TXMLFileWorker::Booked(const TBookingKey& key)
{
  return ExportBooked(Connection(), key.CatPackID, key.Hotel, key.HolPack, key.Market, key.Operator,
                      FFileStyle.StyleNo, XMLFileName);
}

void TXMLFileWorker::Book(const TBookingKey& key, int& losses)
{
  // It writes: the layer reconnects but does not repeat it (no command repeats unless it asks).
  if (!FUpdCatXMLExp)
    FUpdCatXMLExp = &MakeCommand<db::Statement>(SqlTemplate(u"UpdCatXMLExp"_s), u"UpdCatXMLExp"_s);
  db::Statement& book = *FUpdCatXMLExp;
  for (;;) {
    SetUpdCatXMLExpParams(book, key.CatPackID, key.Hotel, key.HolPack, key.Market, key.Operator,
                          FFileStyle.StyleNo, {Now(), WithEB, XMLFileName, XMLURLName});
    try {
      book.Execute();
      return;
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses);
      // The commit may have happened with only its reply lost.
      if (Booked(key))
        return;
    }
  }
}

void TXMLFileWorker::SendNotice()
{
  const RunSettings& s = Settings();
  if (!s.EarlyBooking || FCreated >= FRows || s.Fields.XMLErrMail.isEmpty())
    return;
  const QString body = FFileStyle.NoticeBody.arg(FRows).arg(FCreated);
  SendErrorNotification(s, s.Fields.XMLErrMail, FFileStyle.NoticeSubject, body);
}
