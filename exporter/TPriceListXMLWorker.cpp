#include "exporter/TPriceListXMLWorker.h"

#include "applib/FileUtils.h"
#include "applib/SqlUtils.h"
#include "common/HomeFolder.h"
#include "common/SystemError.h"
#include "common/ZipWriter.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "exporter/MarketFilter.h"
#include "exporter/SendErrorNotification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Raised inside the loop when the session is gone for good: the run ends as after its loop.
class TPriceListXMLWorker::RunAborted : public std::runtime_error
{
public:
  RunAborted() : std::runtime_error("the connection is lost") {}
};

namespace {

[[noreturn]] void Fail(const QString& what, const QString& path, const QString& reason)
{
  throw std::runtime_error((u"cannot %1 \"%2\": %3"_s.arg(what, path, reason)).toStdString());
}

// Writes all bytes to a new file that nothing else names yet, never through a link, and makes
// them durable. Mode 0666 less the umask: a web server publishing the folder must read it.
void WriteNewFile(const QString& path, const QByteArray& bytes)
{
  const QByteArray name = QFile::encodeName(path);
  ::unlink(name.constData());  // a stale entry (a link planted there is removed, not followed)
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    Fail(u"create"_s, path, SystemReason());
  const char* data = bytes.constData();
  size_t left = static_cast<size_t>(bytes.size());
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      const QString reason = n == 0 ? u"nothing written"_s : SystemReason();
      ::close(fd);
      ::unlink(name.constData());
      Fail(u"write"_s, path, reason);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const QString reason = SystemReason();
    ::close(fd);
    ::unlink(name.constData());
    Fail(u"write"_s, path, reason);
  }
  if (::close(fd) != 0) {
    const QString reason = SystemReason();
    ::unlink(name.constData());
    Fail(u"write"_s, path, reason);
  }
}

void SyncFolder(const QString& folder)
{
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

TPriceListXMLWorker::TPriceListXMLWorker(RunSettings settings, TPriceListStyle style)
    : TExportWorker(std::move(settings)), FStyle(std::move(style))
{
}

void TPriceListXMLWorker::RemoveStaleParts() const
{
  QDir folder(Settings().Fields.XMLFilePath);
  // The unfinished files of a killed run: its ".part" files and the zip writer's temporary ones.
  const QStringList stale = folder.entryList(
      {u".*"_s + FStyle.FilePart + u"*.part"_s, u".*"_s + FStyle.FilePart + u"*.tmp*"_s},
      QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : stale)
    folder.remove(name);
}

std::vector<TPriceListXMLWorker::Pair> TPriceListXMLWorker::Search()
{
  const RunSettings& s = Settings();
  db::Query search(Connection(), SqlTemplate(FStyle.SearchComponent), FStyle.SearchComponent);
  search.ParamByName(u"StyleNo").SetInteger(FStyle.StyleNo);
  search.ParamByName(u"DBName").SetString(s.DBName);
  // The macros are built here only, from the run's flags; the market list is the only outside
  // text, and MarketFilter quotes it.
  const std::vector<std::pair<QString, QString>> macros = {
      {u"B2B"_s, s.Fields.XMLB2B == 1 ? u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s : QString()},
      {u"B2C"_s, s.Fields.XMLB2C == 1 ? u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s : QString()},
      {u"OnlyHotel"_s, s.HotelOnly ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString()},
      {u"Market"_s, s.Fields.XMLMarket.isEmpty() ? QString() : MarketFilter(s.Fields.XMLMarket, false)},
      {u"HbS"_s, QString()},
  };
  for (const auto& [name, text] : macros)
    if (search.HasMacro(name))
      search.SetMacro(name, text);
  search.Open();
  std::vector<Pair> pairs;
  for (; !search.Eof(); search.Next())
    pairs.push_back({search.FieldByName(u"CatPackID").AsInteger(),
                     search.FieldByName(u"Hotel").AsString()});
  return pairs;
}

void TPriceListXMLWorker::Lost(int& losses)
{
  if (!Connection().Connected())
    throw RunAborted();
  if (++losses > 1)
    throw;
}

void TPriceListXMLWorker::BuildFlights(int CatPackID)
{
  FTmpFlightQry->Open();
  FTmpFlightQry->Close();
  FInsTmpFlight->ParamByName(u"CatPackID").SetInteger(CatPackID);
  FInsTmpFlight->Execute();
  FFlightsOf = CatPackID;
  FFlightsGeneration = Connection().Generation();
}

void TPriceListXMLWorker::EnsureFlights(int CatPackID, int& losses)
{
  // Once per package, and again in every new session (any statement's reconnect loses them).
  while (CatPackID != FFlightsOf || Connection().Generation() != FFlightsGeneration) {
    try {
      BuildFlights(CatPackID);
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses);
    }
  }
}

bool TPriceListXMLWorker::Publish(const QByteArray& document, const QString& base)
{
  const RunSettings& s = Settings();
  const QString folder = s.Fields.XMLFilePath;
  const QString xmlName = QFileInfo(base).fileName() + u".XML"_s;
  const QString part = JoinPath(folder, u"."_s + xmlName + u".part"_s);
  WriteNewFile(part, document);
  if (GetFileSizeByName(part) < 400) {
    QFile::remove(part);
    return false;
  }
  if (s.Fields.XMLZip == 1) {
    // The archive keeps the booked ".Zip" (".zip" would leave the booking naming nothing on a
    // file system that tells cases apart); its one entry is the bare XML name. The writer
    // publishes it atomically.
    const Status zipped = WriteZipArchive(base + u".Zip"_s, xmlName, part);
    QFile::remove(part);
    if (!zipped)
      throw std::runtime_error(zipped.Message().toStdString());
    return true;
  }
  const QString finalName = base + u".XML"_s;
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(finalName).constData()) != 0) {
    const QString reason = SystemReason();
    QFile::remove(part);
    Fail(u"publish"_s, finalName, reason);
  }
  SyncFolder(folder);
  return true;
}

bool TPriceListXMLWorker::CreateXML(int CatPackID, const QString& Hotel, int& losses)
{
  const RunSettings& s = Settings();
  db::Param& hasEB = FPriceListXMLQry->ParamByName(u"hasEB");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QByteArray document;
    bool written = false;
    for (;;) {
      EnsureFlights(CatPackID, losses);
      SetPriceListParams(*FPriceListXMLQry, CatPackID, Hotel);
      hasEB.SetInteger(0);
      document.clear();
      try {
        written = FPriceListXMLQry->ExecuteXml(document);
        break;
      } catch (const db::EDatabaseError& error) {
        if (!error.IsConnectionLost())
          throw;
        // The session's flights went with it: they are built again, then the same attempt
        // runs (the lost one does not count).
        Lost(losses);
      }
    }
    if (!written || document.isEmpty())
      continue;
    WithEB = hasEB.GetValue().AsInteger() == 1;
    XMLDate = Now();
    const QString name = QString::number(CatPackID) + FStyle.FilePart +
                         MakeSafeFileNamePart(Hotel, u"Hotel"_s, Connection()) + u'_' +
                         (WithEB ? u"EB_"_s : QString()) + XMLDate.toString(u"yyyyMMdd_HHmmss"_s);
    const QString base = JoinPath(s.Fields.XMLFilePath, name);
    if (!Publish(document, base))
      continue;
    const QString extension = s.Fields.XMLZip == 1 ? u".Zip"_s : u".XML"_s;
    XMLFileName = base + extension;
    XMLURLName = s.Fields.XMLURL.isEmpty() ? QString() : s.Fields.XMLURL + u'/' + name + extension;
    return true;
  }
  return false;
}

bool TPriceListXMLWorker::Booked(int CatPackID, const QString& Hotel)
{
  db::Query check(Connection(),
                  u"select count(*) as n from CatXMLExp where CatPackID = :CatPackID and "
                  "Hotel = :Hotel and StyleNo = :StyleNo and FileName = :FileName"_s,
                  u"CheckBooking"_s);
  check.ParamByName(u"CatPackID").SetInteger(CatPackID);
  check.ParamByName(u"Hotel").SetString(Hotel);
  check.ParamByName(u"StyleNo").SetInteger(FStyle.StyleNo);
  check.ParamByName(u"FileName").SetString(XMLFileName);
  check.Open();
  return check.FieldByName(u"n").AsInteger() > 0;
}

void TPriceListXMLWorker::Book(int CatPackID, const QString& Hotel, int& losses)
{
  db::Statement& book = *FUpdCatXMLExp;
  for (;;) {
    book.ParamByName(u"CatPackID").SetInteger(CatPackID);
    book.ParamByName(u"Hotel").SetString(Hotel);
    book.ParamByName(u"HolPack").SetString(QString());
    book.ParamByName(u"Market").SetString(QString());
    book.ParamByName(u"Operator").SetString(QString());
    book.ParamByName(u"ExpDate").SetDateTime(Now());
    book.ParamByName(u"WithEB").SetInteger(WithEB ? 1 : 0);
    book.ParamByName(u"FileName").SetString(XMLFileName);
    book.ParamByName(u"URL").SetString(XMLURLName);
    book.ParamByName(u"StyleNo").SetInteger(FStyle.StyleNo);
    try {
      book.Execute();
      return;
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      Lost(losses);
      // The commit may have happened with only its reply lost.
      if (Booked(CatPackID, Hotel))
        return;
    }
  }
}

void TPriceListXMLWorker::SendNotice()
{
  const RunSettings& s = Settings();
  if (!s.EarlyBooking || FCreated >= FRows || s.Fields.XMLErrMail.isEmpty())
    return;
  const QString body = u"Style = %1 ----- Total Price List Number of XML to be Created : %2 ----- "
                       "Total Price List number of XML that is Created : %3 "_s
                           .arg(FStyle.StyleName)
                           .arg(FRows)
                           .arg(FCreated);
  SendErrorNotification(s, s.Fields.XMLErrMail, FStyle.NoticeSubject, body);
}

void TPriceListXMLWorker::Run()
{
  RemoveStaleParts();
  std::vector<Pair> pairs;
  try {
    pairs = Search();
  } catch (const std::exception&) {
    // A failing search ends the run without an entry.
    return;
  }
  FRows = int(pairs.size());
  FCreated = 0;
  FTmpFlightQry = std::make_unique<db::Query>(Connection(), SqlTemplate(u"TmpFlightQry"_s),
                                              u"TmpFlightQry"_s);
  FInsTmpFlight = std::make_unique<db::Statement>(Connection(), SqlTemplate(u"InsTmpFlight"_s),
                                                  u"InsTmpFlight"_s);
  FPriceListXMLQry = std::make_unique<db::Statement>(
      Connection(),
      FStyle.PriceListSql.isEmpty() ? SqlTemplate(FStyle.PriceListComponent) : FStyle.PriceListSql,
      FStyle.PriceListComponent);
  FUpdCatXMLExp = std::make_unique<db::Statement>(Connection(), SqlTemplate(u"UpdCatXMLExp"_s),
                                                  u"UpdCatXMLExp"_s);
  FPriceListXMLQry->ParamByName(u"hasEB").SetInOut(true);
  // These depend on the session or write: the layer reconnects but does not repeat them.
  for (db::Command* command : std::initializer_list<db::Command*>{
           FTmpFlightQry.get(), FInsTmpFlight.get(), FPriceListXMLQry.get(), FUpdCatXMLExp.get()})
    command->SetRepeatOnConnectionLoss(false);

  FFlightsOf = 0;
  FFlightsGeneration = 0;
  try {
    for (const Pair& pair : pairs) {
      int losses = 0;
      try {
        EnsureFlights(pair.CatPackID, losses);
        if (CreateXML(pair.CatPackID, pair.Hotel, losses)) {
          Book(pair.CatPackID, pair.Hotel, losses);
          ++FCreated;
        }
      } catch (const RunAborted&) {
        throw;
      } catch (...) {
        // A failing row ends that row only; a session gone for good ends the run.
        if (!Connection().Connected())
          throw RunAborted();
      }
    }
  } catch (const RunAborted&) {
    // The run ends as after its loop.
  }
  FTmpFlightQry.reset();
  FInsTmpFlight.reset();
  FPriceListXMLQry.reset();
  FUpdCatXMLExp.reset();
  SendNotice();
}
