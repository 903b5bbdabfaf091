#include "exporter/styles/TPriceListXMLStyle7.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/SystemError.h"
#include "common/XMLNode.h"
#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The session's image list (pg_temp.INVIAFileList says how it is made): the names arrive as one
// bound text, one name a line (names holding a line feed are skipped before).
const QString kFileListSql =
    u"-- session: Common, PriceListCommon, MerlinQry, INVIAQry\n"
    "select pg_temp.INVIAFileList(cast(:Lines as text))"_s;

constexpr std::string_view kLargePhoto = "_L.JPG";

bool EndsWithLargePhoto(const std::string& name)
{
  if (name.size() < kLargePhoto.size())
    return false;
  // Compared without regard to case, as on the system the photos come from.
  return std::equal(
      kLargePhoto.begin(), kLargePhoto.end(), name.end() - kLargePhoto.size(),
      [](char a, char b) { return a == (b >= 'a' && b <= 'z' ? char(b - 'a' + 'A') : b); });
}

// The name as text, or a null string when it is not valid UTF-8 or holds a control character
// (either would make every document of the hotel fail).
QString NameText(const std::string& name)
{
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(name.data(), qsizetype(name.size())));
  if (decoder.hasError())
    return {};
  for (const QChar c : std::as_const(text))
    if (c.category() == QChar::Other_Control)
      return {};
  return text;
}

}  // namespace

TGroupStyle TPriceListXMLStyle7::Style(bool earlyBooking)
{
  TGroupStyle style;
  style.StyleNo = 7;
  style.FilePart = u"_S7_"_s;
  style.StyleName = u"INVIA"_s;
  style.GroupComponent = u"INVIANewQry"_s;
  style.GroupObjectName = earlyBooking ? u"INVIALoopQry"_s : u"INVIANewQry"_s;
  style.PriceListComponent = u"INVIAQry"_s;
  style.PriceListMacro = u"INVIAMacro"_s;
  style.MarkObjectName = earlyBooking ? u"TmpQry"_s : u"MarkQry"_s;
  style.LatestEB = false;
  style.NoticeSubject = u"An Error Occured While XML Files are Created. (INVIAX)"_s;
  style.NoticeBody =
      u"Style = INVIA ----- Total Price List Number of XML to be Created : %1 "
      "----- Total Price List number of XML that is Created : %2 "_s;
  return style;
}

TPriceListXMLStyle7::TPriceListXMLStyle7(RunSettings settings)
    : TPriceListXMLStyle7(std::move(settings), Style(false))
{
}

TPriceListXMLStyle7::TPriceListXMLStyle7(RunSettings settings, TGroupStyle style,
                                         QString facPresSql)
    : TGroupXMLWorker(std::move(settings), std::move(style)), FFacPresSql(std::move(facPresSql))
{
}

void TPriceListXMLStyle7::ConnectFailed(const Status& reason)
{
  if (Settings().EarlyBooking) {
    TGroupXMLWorker::ConnectFailed(reason);
    return;
  }
  // The normal run announces the halt before the line every worker writes.
  LogServiceError(u"Program is halting...Connection error for %1."_s.arg(Settings().ClassName));
  EventLog::Instance().Write(EventType::etWarning, kServiceName, reason.Message());
}

QStringList TPriceListXMLStyle7::ListImageFiles(const QString& folder, QString& error, int& skipped)
{
  error.clear();
  skipped = 0;
  const QByteArray path = QFile::encodeName(folder);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), &::closedir);
  if (!dir) {
    if (errno != ENOENT)
      error = SystemReason();
    return {};
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) {
        error = SystemReason();
        return {};
      }
      break;
    }
    const std::string name = entry->d_name;
    if (!EndsWithLargePhoto(name))
      continue;
    struct stat info;
    if (::stat((path + QByteArray::fromStdString(name)).constData(), &info) != 0 ||
        !S_ISREG(info.st_mode))
      continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  QStringList files;
  for (const std::string& name : names) {
    const QString text = NameText(name);
    if (text.isNull())
      ++skipped;
    else
      files.push_back(text);
  }
  return files;
}

QStringList TPriceListXMLStyle7::ImageFiles(const Group& group)
{
  // An empty setting lists nothing: "12/" alone would name a folder of the working directory.
  if (Settings().XmlImageFilesPath.isEmpty())
    return {};
  const QString folder = Settings().XmlImageFilesPath + QString::number(group.RecId) + u'/';
  QString error;
  int skipped = 0;
  QStringList files = ListImageFiles(folder, error, skipped);
  // Each attempt lists again; a folder is named once per run.
  if (!error.isEmpty() && FWarnedFolders.insert(u"read "_s + folder).second)
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"Image folder \"%1\" cannot be read: %2"_s.arg(folder.chopped(1), error));
  if (skipped > 0 && FWarnedFolders.insert(u"name "_s + folder).second)
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"Image file name skipped in \"%1\": not valid UTF-8 or holds control characters"_s.arg(
            folder.chopped(1)));
  return files;
}

void TPriceListXMLStyle7::BeforeAttempt(const Group& group, db::Statement& priceList, int& losses)
{
  // The previous attempt's list went with its document (INVIAQry drops it): it is made anew.
  const QStringList files = ImageFiles(group);
  if (!FFileListQry)
    FFileListQry = &MakeCommand<db::Statement>(kFileListSql, u"FileList"_s);
  for (;;) {
    FFileListQry->ParamByName(u"Lines").SetString(files.join(u'\n'));
    try {
      FFileListQry->Execute();
      break;
    } catch (const db::EDatabaseError& error) {
      if (!error.IsConnectionLost())
        throw;
      // The table went with the session: the list is made again from its start.
      Lost(losses);
    }
  }
  priceList.ParamByName(u"ImageFilesUrl").SetString(Settings().XmlImageFilesUrl);
  priceList.ParamByName(u"HotelRecId").SetInteger(group.RecId);
}

QByteArray TPriceListXMLStyle7::Presentations(const Group& group)
{
  if (!FFacPresQry) {
    FFacPresQry = &MakeCommand<db::Statement>(
        FFacPresSql.isEmpty() ? SqlTemplate(u"INVIAFacPresQry"_s) : FFacPresSql,
        u"INVIAFacPresQry"_s);
    FFacPresQry->SetRepeatOnConnectionLoss(true);  // reads only
  }
  FFacPresQry->ParamByName(u"Hotel").SetString(group.Hotel);
  FFacPresQry->ParamByName(u"Market").SetString(group.Market);
  QByteArray presentations;
  FFacPresQry->ExecuteXml(presentations);
  return presentations;
}

Status TPriceListXMLStyle7::MergePresentations(QByteArray& document,
                                               const std::function<QByteArray()>& presentations)
{
  IXMLDocument price;
  if (const Status loaded = IXMLDocument::LoadFromBytes(document, price); !loaded)
    return loaded;
  // Found by name, never by position: a document without one of the reference lists before it
  // still gets its presentations in the right hotel.
  const IXMLNode hotels = price.DocumentElement().FindNode(u"References").FindNode(u"Hotels");
  const IXMLNode first = hotels.FindNode(u"Hotel");
  if (first.IsNull())
    return Status::Error(u"the document has no References/Hotels/Hotel"_s);

  const QByteArray text = presentations();
  const IXMLNode placeholder = first.FindNode(u"ReplaceStr");
  if (!text.isEmpty()) {
    IXMLDocument merged;
    if (const Status loaded = IXMLDocument::LoadFromBytes(text, merged); !loaded)
      return Status::Error(u"presentations: "_s + loaded.Message());
    // Without a placeholder (the hotel has no facility) the presentations still go before the
    // photos.
    const IXMLNode placed = placeholder.IsNull()
                                ? first.PrependChild(merged.DocumentElement())
                                : first.ReplaceChild(merged.DocumentElement(), placeholder);
    if (placed.IsNull())
      return Status::Error(u"the presentations cannot be placed"_s);
  }
  // The other hotel references (one per local name) and an unused placeholder lose theirs.
  for (IXMLNode hotel = hotels.FirstChild(); !hotel.IsNull(); hotel = hotel.NextSibling()) {
    if (hotel.NodeName() != u"Hotel"_s)
      continue;
    for (IXMLNode stale = hotel.FindNode(u"ReplaceStr"); !stale.IsNull();
         stale = hotel.FindNode(u"ReplaceStr"))
      hotel.RemoveChild(stale);
  }
  document = price.SaveToBytes();
  return Status::Ok();
}

void TPriceListXMLStyle7::AfterDocument(const Group& group, QByteArray& document)
{
  const Status merged =
      MergePresentations(document, [this, &group] { return Presentations(group); });
  if (!merged)
    throw std::runtime_error(
        u"INVIA merge failed for %1/%2/%3/%4: %5"_s
            .arg(group.Hotel, group.HolPack, group.Market, group.Operator, merged.Message())
            .toStdString());
}

TPriceListXMLStyleEB7::TPriceListXMLStyleEB7(RunSettings settings)
    : TPriceListXMLStyle7(std::move(settings), Style(true))
{
}
