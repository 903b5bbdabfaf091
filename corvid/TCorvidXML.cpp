/*
 * Turns the day's zip archives of hotel price lists into one merged tour_operator XML document per
 * market. Execute collects the archives once, then each market logs in, loads its reference tables
 * and walks the archives whose path contains the market's name. For such an archive the RW writers
 * fill one accommodation document step by step, sharing the parsed source, the output node and the
 * hotel data through Vars, so their order matters. Each finished document is parked in a scratch
 * folder under its hotel and package, and XMLProcessEnd later joins these into the market's file
 * and zips it.
 */
#include "corvid/TCorvidXML.h"

#include "applib/SqlUtils.h"
#include "common/EConvertError.h"
#include "common/FileAccess.h"
#include "common/Helper.h"
#include "common/HomeFolder.h"
#include "common/ScopeExit.h"
#include "common/SystemError.h"
#include "common/TAtomicFile.h"
#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"
#include "corvid/provider/THbDate.h"
#include "corvid/provider/THotel.h"
#include "corvid/provider/TLogin.h"
#include "corvid/provider/TNov.h"
#include "corvid/provider/TStaticData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A failure that ends the market's archives with the general error; its text is UTF-8.
[[noreturn]] void Fail(const QString& message)
{
  // toStdString encodes as UTF-8, which is the encoding MessageOf decodes, so Czech or Slovak text
  // survives the trip through the exception.
  throw std::runtime_error(message.toStdString());
}

QString MessageOf(const std::exception& error)
{
  return QString::fromUtf8(error.what());
}

// The first element child of Node (the null node when there is none).
IXMLNode FirstElement(const IXMLNode& Node)
{
  // Text nodes and other non-elements between the tags are stepped over, so indentation in a
  // document does not count as a child.
  for (IXMLNode c = Node.FirstChild(); !c.IsNull(); c = c.NextSibling())
    if (c.IsElement())
      return c;
  return {};
}

// Calls Visit for each element child of Node in document order.
template <typename F>
void ForEachElement(const IXMLNode& Node, F&& Visit)
{
  for (IXMLNode c = Node.FirstChild(); !c.IsNull(); c = c.NextSibling())
    if (c.IsElement())
      Visit(c);
}

IXMLNode Path(const IXMLNode& Node, std::initializer_list<QStringView> names)
{
  IXMLNode n = Node;
  for (QStringView name : names)
    n = n.ChildNodes(name);
  return n;
}

// A decimal integer over the whole text (an optional sign, digits); anything else raises
// '<Field> "<text>" is not an integer (hotel <H>)'.
int StrictInt(const QString& Text, QStringView Field, const QString& Hotel)
{
  // The characters are checked before toInt because toInt on its own tolerates surrounding white
  // space. "+7" and "-7" pass, while "", "+", " 7" and "7.0" are refused.
  bool ok = !Text.isEmpty();
  for (qsizetype i = 0; ok && i < Text.size(); ++i) {
    const QChar c = Text[i];
    ok = (c >= u'0' && c <= u'9') || (i == 0 && (c == u'-' || c == u'+') && Text.size() > 1);
  }
  int value = 0;
  // toInt clears ok again on overflow, so an all-digit text such as "99999999999" raises the same
  // error as a non-number.
  if (ok)
    value = Text.toInt(&ok);
  if (!ok)
    throw EConvertError(u"%1 \"%2\" is not an integer (hotel %3)"_s.arg(Field, Text, Hotel));
  return value;
}

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The check-in of a price-list date: "YYYY-MM-DD" followed by "T00:00:00".
year_month_day CheckInDay(const QString& CheckIn, const QString& Hotel)
{
  // "2012-06-05T00:00:00" becomes "2012-06-05" and splits into 2012, 6 and 5. A different time of
  // day stays attached to the day piece and makes StrictInt refuse it.
  QString text = CheckIn;
  text.remove(u"T00:00:00"_s);
  const QStringList parts = text.split(u'-');
  if (parts.size() != 3)
    throw EConvertError(u"CheckIn \"%1\" is not a date (hotel %2)"_s.arg(CheckIn, Hotel));
  const int y = StrictInt(parts[0], u"CheckIn", Hotel);
  const int m = StrictInt(parts[1], u"CheckIn", Hotel);
  const int d = StrictInt(parts[2], u"CheckIn", Hotel);
  const year_month_day day{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                           std::chrono::day(static_cast<unsigned>(d))};
  // Three valid integers are not yet a date: 2012-02-30 gets this far and is refused by ok(), so
  // the arithmetic on days in RWDates starts from real calendar days.
  if (m < 1 || d < 1 || !day.ok())
    throw EConvertError(u"CheckIn \"%1\" is not a date (hotel %2)"_s.arg(CheckIn, Hotel));
  return day;
}

QString DayText(const year_month_day& day)
{
  // The zero padding keeps the text in the form in which RWDates rebuilds its index key: 5 June
  // 2012 gives "2012-06-05".
  return QString::asprintf("%04d-%02u-%02u", static_cast<int>(day.year()),
                           static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
}

// A "YYYY-MM-DD" text this feed wrote itself.
sys_days ParseDay(const QString& text)
{
  // Nothing is validated here: missing or non-numeric pieces would silently become 0. Use it only
  // on text made by DayText, and CheckInDay for text from a price list.
  const QStringList parts = text.split(u'-');
  return sys_days{year_month_day{std::chrono::year(parts.value(0).toInt()),
                                 std::chrono::month(parts.value(1).toUInt()),
                                 std::chrono::day(parts.value(2).toUInt())}};
}

// A description as the feed writes it: tags gone, line breaks gone, trimmed, URL escapes
// decoded. Text that the decoding would reject or empty stays undecoded.
QString DescriptionText(const QString& PresText)
{
  QString text = THelper::StripHTML(PresText, false);
  text.remove(u'\r');
  text.remove(u'\n');
  text = text.trimmed();
  try {
    // A text such as "%20" decodes to a blank and trims to nothing, so the undecoded text is
    // returned instead. An empty result is returned only when the text was already empty before
    // decoding.
    const QString decoded = THelper::HTTPDecode(text).trimmed();
    if (!decoded.isEmpty() || text.isEmpty())
      return decoded;
  } catch (const EConvertError&) {
  }
  return text;
}

}  // namespace

// The market list is split and trimmed once here. Now is the clock for history entries, for
// choosing the day's archives and for the output name; it is called anew at each use, so a run
// that crosses midnight sees both days.
TCorvidXML::TCorvidXML(QString ASource, QString ATarget, QString AID, const QString& AMarkets,
                       TCorvidSettings Settings, std::function<QDateTime()> Now)
    : FSource(std::move(ASource)),
      FTarget(std::move(ATarget)),
      FID(std::move(AID)),
      FMarkets(TCorvidSettings::MarketPieces(AMarkets)),
      FSettings(std::move(Settings)),
      FNow(std::move(Now))
{
}

TCorvidXML::~TCorvidXML()
{
  // Covers a run that ends before Execute reaches its own cleanup. RemoveScratch does nothing
  // further when the folder is already gone, so the repeated call does no harm.
  RemoveScratch();
}

void TCorvidXML::AddHistory(const THistory& H)
{
  // The entry is stored before the listeners hear of it. Empty function slots in the list are
  // skipped, since calling an empty std::function would throw.
  FHistory->Add(H);
  for (const TNotification& notify : FNotifList)
    if (notify)
      notify(H);
}

void TCorvidXML::Report(const QString& Message, const QString& Market)
{
  AddHistory(THistory{FNow(), Message, Market});
}

void TCorvidXML::Execute()
{
  // Must come before any market is processed: it deletes every corvid.* entry in the docs folder,
  // which would include a folder that SaveScratch had just made.
  RemoveStaleScratchFolders();
  CollectZipFiles();
  // ProcessMarket handles its own std::exception failures, so one market that cannot log in does
  // not keep the following ones from running.
  for (const QString& market : FMarkets)
    if (ProcessMarket(market))
      Report(u"Bitti"_s, market);
  RemoveScratch();
}

void TCorvidXML::CollectZipFiles()
{
  FZipFiles->Clear();
  // On 5 June 2012 a file qualifies when its name contains "20120605" anywhere and ends in .zip in
  // upper or lower case.
  const QString day = FNow().toString(u"yyyyMMdd"_s);
  QDir folder(FSource);
  // The name order is carried through the whole run: it decides which archive of a hotel numbers
  // the rooms first and which of two archives for the same hotel and package comes last and is
  // kept.
  QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names)
    if (name.contains(day) && name.endsWith(u".zip"_s, Qt::CaseInsensitive))
      FZipFiles->Add(folder.absoluteFilePath(name));
}

void TCorvidXML::LoginMarket(const QString& Market)
{
  // The session a new login replaces is not needed again.
  if (!Vars.AuthKey.isEmpty())
    Sessions().Remove(Vars.AuthKey);
  // Cleared before anything below can fail, so after a failed login ProcessMarket finds no key and
  // does not remove the old session a second time.
  Vars.AuthKey.clear();
  const TCorvidLogin* login = FSettings.Login(Market);
  if (!login)
    Fail(u"No section \"%1\" in the settings file"_s.arg(TCorvidSettings::LoginSection(Market)));
  const auto result =
      TLogin::tryLogin(login->Database, login->Agency, login->User, login->Password);
  if (!result->Authenticated)
    Fail(result->Description);
  Vars.AuthKey = result->AuthKey;
}

bool TCorvidXML::ProcessMarket(const QString& Market)
{
  // Set only after ProcessZipFiles returns. That method catches and reports std::exception
  // failures itself, so true means the login and reference tables succeeded, not that each archive
  // was written.
  bool done = false;
  try {
    LoginMarket(Market);
    Vars.Hotels = TList<QString>::Create();
    Vars.Packages = TList<QString>::Create();
    // The catalogue is cached per market. Without this reset CatalogPackList would go on serving
    // the previous market's rows.
    FCatalog = {};
    FCatalogRead = false;
    QString error;
    // The provider call is evaluated as the argument before this body runs, so error already holds
    // that call's text when a null node is turned into a failure.
    const auto required = [&](IXMLNode node) {
      if (node.IsNull())
        Fail(error);
      return node;
    };
    Vars.hbLocalRooms = required(TStaticData::GetAllRooms(Market, 0, 0, error));
    Vars.hbBoards = required(TStaticData::GetAllBoards(Market, 0, 0, error));
    Vars.hbLocations =
        required(TStaticData::GetAllLocation(Market, 0, THelper::MinDate(), false, error));
    ProcessZipFiles(Market);
    done = true;
  } catch (const std::exception& error) {
    Report(u"General Error : [%1] "_s.arg(MessageOf(error)), Market);
  }
  // Reached after success and after a caught failure alike, so the market's last session is
  // dropped in both cases. RWDescriptions logs in again for each archive, so this key may be newer
  // than the one from the start of the market.
  if (!Vars.AuthKey.isEmpty())
    Sessions().Remove(Vars.AuthKey);
  Vars.AuthKey.clear();
  return done;
}

void TCorvidXML::ProcessZipFiles(const QString& Market)
{
  try {
    // The same archive list is walked for every market, so the progress entry appears for each
    // archive even when the next test passes over it. Only the archives that pass that test are
    // extracted.
    for (const QString& zip : *FZipFiles) {
      Report(u"[%1] File in progress"_s.arg(zip), Market);
      if (!zip.contains(Market))
        continue;
      // Each archive starts from a fresh output document. Leaving the loop body early with
      // continue therefore drops that archive's partial output, because nothing is kept until
      // SaveScratch.
      Vars.Ilex = IXMLDocument::Create();
      Vars.Ilex.AddChild(u"tour_operator");
      // The XML file beside the archive: the archive's name with its final extension replaced.
      const QFileInfo info(zip);
      // completeBaseName drops only the last extension: "a.20120605.zip" leads to "a.20120605.xml"
      // in the same folder.
      const QString xml = info.absolutePath() + u'/' + info.completeBaseName() + u".xml"_s;
      FXmlPath = xml;
      // A failed extraction leaves nothing to read: a stale file from an earlier day is not
      // taken for this archive.
      if (!THelper::UnzipFile(zip, {}).IsOk() ||
          !IXMLDocument::LoadFromFile(xml, Vars.Doc).IsOk()) {
        Report(u"[%1] xml couldnt open"_s.arg(zip), Market);
        continue;
      }
      Vars.HotelsNode = Path(Vars.Doc.DocumentElement(), {u"References", u"Hotels"});
      Vars.Rooms = TObjectList<TRoom>::Create();

      // The order of the writers is a dependency chain. This one sets AccomNode and LastHotelInfo
      // for the rest, RWImages finds the numeric hotel ID that RWHomepage needs, RWBoards numbers
      // the boards, RWRoomCollection fills the rooms, and RWTrips sets the package code and the
      // trip node that RWDates uses.
      RWAccommodation();
      RWAccommodationType();
      RWCountry();
      RWDestination();
      // An empty hotel code would make the providers read every hotel.
      if (Vars.LastHotelInfo.Code.isEmpty()) {
        Report(u"[] Images or descriptions not completed."_s, Market);
        continue;
      }
      RWDescriptions(Market);
      if (!RWImages(Market))
        continue;
      RWHomepage(Market);
      RWBoards();
      RWRoomCollection(Market);
      RWRooms();
      RWTrips();
      const int leftOut = RWDates(Market);
      if (leftOut > 0)
        Report(u"[%1] %2 prices without a room left out"_s.arg(zip).arg(leftOut), Market);

      SaveScratch(Vars.LastHotelInfo.Code, Vars.PackageCode);
      // Hotels and Packages are kept as two separate lists without duplicates; XMLProcessEnd tries
      // every combination and skips the pairs that have no scratch document.
      if (!Vars.Hotels->Contains(Vars.LastHotelInfo.Code))
        Vars.Hotels->Add(Vars.LastHotelInfo.Code);
      if (!Vars.Packages->Contains(Vars.PackageCode))
        Vars.Packages->Add(Vars.PackageCode);
    }
    // Runs once after the loop, also when no archive matched the market; the result is then a
    // document with an empty accommodations element.
    XMLProcessEnd(Market);
  } catch (const std::exception& error) {
    Report(u"General Error : [%1] "_s.arg(MessageOf(error)), Market);
    RemoveScratch();
  }
}

// Joins the market's scratch documents. The first document of a hotel supplies its whole
// accommodation; further packages of that hotel add only their trip and the rooms not yet listed.
// With hotel H in packages P1 and P2, the result has one accommodation H with two trips.
void TCorvidXML::XMLProcessEnd(const QString& Market)
{
  IXMLDocument merged = IXMLDocument::Create();
  const IXMLNode root = merged.AddChild(u"tour_operator");
  root.SetAttribute(u"name", FSettings.TourOperatorName);
  root.SetAttribute(u"id", Market);
  const IXMLNode accommodations = root.AddChild(u"accommodations");
  QStringList mergedHotels;
  for (const QString& hotel : *Vars.Hotels) {
    for (const QString& package : *Vars.Packages) {
      const auto scratch = FScratch.find({hotel, package});
      if (scratch == FScratch.end())
        continue;
      // Copied, not referenced: the map entry is erased below. A document that fails to load keeps
      // its entry and is left to RemoveScratch.
      const QString path = scratch->second;
      IXMLDocument doc;
      if (!IXMLDocument::LoadFromFile(path, doc).IsOk()) {
        Report(u"[%1] file not found in docs"_s.arg(path), Market);
        continue;
      }
      const IXMLNode accommodation =
          Path(doc.DocumentElement(), {u"accommodations", u"accommodation"});
      if (!mergedHotels.contains(hotel)) {
        accommodations.AppendChild(accommodation);
      } else {
        IXMLNode target;
        ForEachElement(accommodations, [&](const IXMLNode& a) {
          if (target.IsNull() && a.Attribute(u"code") == hotel)
            target = a;
        });
        if (!target.IsNull()) {
          target.ChildNodes(u"trips").AppendChild(Path(accommodation, {u"trips", u"trip"}));
          // Rooms that only this archive names join the hotel's rooms, so that every room_code
          // names a room of the accommodation.
          const IXMLNode rooms = target.ChildNodes(u"rooms");
          // Comparing by code works because RWRoomCollection gives a room the same code in all
          // archives of one hotel within a market.
          QStringList known;
          ForEachElement(rooms, [&](const IXMLNode& r) { known.push_back(r.Attribute(u"code")); });
          ForEachElement(accommodation.ChildNodes(u"rooms"), [&](const IXMLNode& r) {
            if (!known.contains(r.Attribute(u"code")))
              rooms.AppendChild(r);
          });
        }
      }
      mergedHotels.push_back(hotel);
      QFile::remove(path);
      FScratch.erase(scratch);
    }
  }
  // The scratch data is no longer needed once everything sits in the merged document, and clearing
  // it here keeps this market's pairs out of the next market's merge.
  RemoveScratch();

  const QString file = MakeSafeFileNamePart(Market, u"Market"_s, DataConnection()) + u'_' +
                       FNow().toString(u"yyyy-dd-MM"_s) + u".xml"_s;
  const QString path = JoinPath(FTarget, file);
  const Status saved = merged.SaveToFile(path);
  // A failed save is thrown and reported by ProcessZipFiles, while a failed zip is only reported
  // here, because the XML file has already been written by then.
  if (!saved.IsOk())
    Fail(saved.Message());
  const Status zipped = THelper::ZipFile(path, {});
  if (!zipped.IsOk())
    Report(u"General Error : [%1] "_s.arg(zipped.Message()), Market);
}

// Accommodation writers.

void TCorvidXML::RWAccommodation()
{
  // Must be the first writer for an archive: it replaces the previous archive's hotel data and
  // points AccomNode at the new document, which the later writers append to.
  const IXMLNode root = Vars.Ilex.DocumentElement();
  root.AddChild(u"accommodations").AddChild(u"accommodation");
  const IXMLNode hotel = Vars.HotelsNode.ChildNodes(u"Hotel");
  Vars.LastHotelInfo = THotelInfo{};
  Vars.LastHotelInfo.Code = hotel.Attribute(u"Hotel");
  // Only the stars are removed, so "4*" becomes "4" and a category without stars is kept
  // unchanged.
  Vars.LastHotelInfo.Rating = hotel.Attribute(u"Category").remove(u'*');
  Vars.LastHotelInfo.Name =
      hotel.HasAttribute(u"Name") ? hotel.Attribute(u"Name") : hotel.Attribute(u"LatinName");
  Vars.AccomsNode = root.ChildNodes(u"accommodations");
  Vars.AccomNode = Vars.AccomsNode.ChildNodes(u"accommodation");
  Vars.AccomNode.SetAttribute(u"code", Vars.LastHotelInfo.Code);
  Vars.AccomNode.SetAttribute(u"name", Vars.LastHotelInfo.Name);
  Vars.AccomNode.SetAttribute(u"rating", Vars.LastHotelInfo.Rating);
}

void TCorvidXML::RWAccommodationType()
{
  const IXMLNode type = Vars.AccomNode.AddChild(u"accommodation_type");
  type.SetText(u"Hotel"_s);
  type.SetAttribute(u"id", u"1"_s);
}

void TCorvidXML::RWCountry()
{
  const QString country = FirstElement(Vars.HotelsNode).Attribute(u"Country");
  const IXMLNode node = Vars.AccomNode.AddChild(u"country");
  // An unknown country leaves the element empty, while a location row that exists but has no name
  // makes LocationValue throw.
  node.SetText(LocationValue(u"RecID", u"Name", country));
  node.SetAttribute(u"id", country);
}

void TCorvidXML::RWDestination()
{
  const QString city = FirstElement(Vars.HotelsNode).Attribute(u"City");
  const IXMLNode row = LocationEx(u"RecID", city);
  QString name;
  if (row.IsNull())
    Report(u"[%1] File in progress"_s.arg(FXmlPath), u"RWDestination Error"_s);
  else
    name = row.FindNode(u"Name").Text();
  Vars.AccomNode.AddChild(u"destination").SetText(name);
}

void TCorvidXML::RWDescriptions(const QString& Market)
{
  // Starts a new session for each archive; the calls below and the later writers use the key it
  // puts in Vars.AuthKey.
  LoginMarket(Market);
  const IXMLNode descriptions = Vars.AccomNode.AddChild(u"descriptions");
  const IXMLNode categories = THotel::GetHotelTextCategory(Vars.AuthKey);
  if (categories.IsNull())
    Fail(u"Hotel text categories could not be read"_s);
  QString error;
  const IXMLNode presentations = TStaticData::GetHotelPresentation(
      Vars.AuthKey, Vars.LastHotelInfo.Code, THelper::MinDate(), error);
  if (presentations.IsNull())
    Fail(error);
  ForEachElement(presentations, [&](const IXMLNode& p) {
    // Stays empty when no category has the presentation's code; the description is then written
    // with an empty name rather than dropped.
    QString name;
    const QString category = p.FindNode(u"TextCategory").Text();
    for (IXMLNode c = FirstElement(categories); !c.IsNull(); c = c.NextSibling()) {
      if (c.FindNode(u"Code").Text() == category) {
        name = THelper::StripHTML(c.FindNode(u"Name").Text(), false).trimmed();
        break;
      }
    }
    const QString text = p.FindNode(u"PresText").Text();
    // Leaves only this row's callback, so a presentation without text adds no description element
    // and the next row goes on.
    if (text.isEmpty())
      return;
    const IXMLNode d = descriptions.AddChild(u"description");
    d.SetText(DescriptionText(text));
    d.SetAttribute(u"name", name);
  });
}

bool TCorvidXML::RWImages(const QString& Market)
{
  const IXMLNode images = Vars.AccomNode.AddChild(u"images");
  // Has to precede the loop, because the picture addresses contain the numeric ID and not the
  // hotel code.
  GetHotelID();
  QString error;
  const IXMLNode pictures =
      TStaticData::GetHotelPictureAndDescription(Vars.AuthKey, Vars.LastHotelInfo.Code, error);
  if (pictures.IsNull())
    Fail(error);
  int count = 0;
  ForEachElement(pictures, [&](const IXMLNode& row) {
    const QString id = row.FindNode(u"PictureId").Text();
    const IXMLNode image = images.AddChild(u"image");
    image.SetAttribute(u"url", u"http://"_s + FSettings.ImageHost + u"/HbImages/HotelImage/39/"_s +
                                   Vars.LastHotelInfo.ID + u'/' + id + u"_L.jpg"_s);
    image.SetAttribute(u"name", id + u".jpg"_s);
    // Only the first picture in the provider's order is marked as the main one.
    if (count == 0)
      image.SetAttribute(u"main", u"1"_s);
    ++count;
  });
  // A hotel without pictures makes ProcessZipFiles drop the archive before SaveScratch, so it does
  // not appear in the merged file through this archive.
  if (count > 0)
    return true;
  Report(u"[%1] Images or descriptions not completed."_s.arg(Vars.LastHotelInfo.Code), Market);
  return false;
}

void TCorvidXML::RWHomepage(const QString& Market)
{
  const TCorvidLogin* login = FSettings.Login(Market);
  // The flag decides, not the text: a login that has a homepage host set uses it even if it is
  // empty, and only a login without one falls back to the default.
  const QString host =
      login && login->HasHomepageHost ? login->HomepageHost : FSettings.DefaultHomepageHost;
  Vars.AccomNode.AddChild(u"homepage")
      .SetText(u"http://"_s + host + u"/themes/Lumo/HotelResult.aspx?HotelId="_s +
               Vars.LastHotelInfo.ID);
}

void TCorvidXML::RWBoards()
{
  const IXMLNode boards = Vars.AccomNode.AddChild(u"boards");
  // Ids are positions within this document, starting at 1. RWDates finds them again by the name
  // written here, so both places must choose between Name and LatinName in the same way.
  int number = 1;
  ForEachElement(
      Path(Vars.Doc.DocumentElement(), {u"References", u"Boards"}), [&](const IXMLNode& b) {
        const IXMLNode board = boards.AddChild(u"board");
        board.SetAttribute(
            u"name", b.HasAttribute(u"Name") ? b.Attribute(u"Name") : b.Attribute(u"LatinName"));
        board.SetAttribute(u"id", QString::number(number++));
      });
}

IXMLNode TCorvidXML::LocationEx(QStringView EqualField, const QString& Eq) const
{
  // Returns the first match in document order, and the null node when there is none. The field to
  // compare is the caller's choice; both callers here pass RecID.
  for (IXMLNode row = FirstElement(Vars.hbLocations); !row.IsNull(); row = row.NextSibling())
    if (row.FindNode(EqualField).Text() == Eq)
      return row;
  return {};
}

QString TCorvidXML::LocationValue(QStringView EqualField, QStringView ValueField,
                                  const QString& Eq) const
{
  const IXMLNode row = LocationEx(EqualField, Eq);
  if (row.IsNull())
    return {};
  // An absent row and a row with an empty value are kept apart: the first returns an empty text,
  // the second raises an error.
  const QString value = row.FindNode(ValueField).Text();
  if (value.isEmpty())
    throw EConvertError(u"Location %1 has no %2"_s.arg(Eq, ValueField));
  return value;
}

void TCorvidXML::GetHotelID()
{
  QString error;
  const int id =
      TStaticData::GetIdByCode(Vars.AuthKey, Vars.LastHotelInfo.Code, TGetType::gtHotel, error);
  // Failure is judged by the error text and not by the returned number, so the number is used only
  // when the text is empty.
  if (!error.isEmpty())
    Fail(error);
  Vars.LastHotelInfo.ID = QString::number(id);
}

// Room collection.

void TCorvidXML::RWRoomCollection(const QString& Market)
{
  const QString& hotel = Vars.LastHotelInfo.Code;
  QString error;
  const IXMLNode accommodations =
      TStaticData::GetHotelAccom(Vars.AuthKey, hotel, THelper::MinDate(), error);
  if (accommodations.IsNull())
    Fail(error);
  // The codes are remembered by market and hotel for the life of the object, not per archive. This
  // keeps room_code stable when XMLProcessEnd joins several packages of one hotel.
  std::map<QString, int>& codes = FRoomCodes[{Market, hotel}];
  // The first archive of a hotel numbers its items from 1000 (merged items leave gaps); later
  // archives keep the codes known and number new rooms after the highest.
  const bool first = codes.empty();
  int highest = 999;
  for (const auto& [room, code] : codes)
    highest = std::max(highest, code);
  int next = 1000;

  ForEachElement(
      Path(Vars.Doc.DocumentElement(), {u"PriceList", u"Hotel"}), [&](const IXMLNode& item) {
        auto room = std::make_shared<TRoom>();
        room->RoomHb = item.Attribute(u"Room");
        room->Accom = item.Attribute(u"Accom");
        // Counted for every item, including those merged into a known room. Items A, A, B in a
        // first archive give A 1000 and B 1002; a new room C in a later archive then gets 1003.
        const int number = next++;
        room->Name = room->RoomHb;
        IList<int> ids = TList<int>::Create();
        ForEachElement(item.ChildNodes(u"Date"), [&](const IXMLNode& price) {
          const int id = StrictInt(price.Attribute(u"PriceRecID"), u"PriceRecID", hotel);
          if (!ids->Contains(id))
            ids->Add(id);
        });
        // Items with the same room name become one room. Only their price record ids are added to
        // it, so the first item alone decides the accommodation type used for the beds.
        for (const auto& known : *Vars.Rooms) {
          if (known->Name == room->Name) {
            for (int id : *ids)
              known->PriceRecIDs->Add(id);
            return;
          }
        }
        const auto code = codes.find(room->RoomHb);
        if (code != codes.end()) {
          room->Code = QString::number(code->second);
        } else {
          const int assigned = first ? number : ++highest;
          codes.emplace(room->RoomHb, assigned);
          room->Code = QString::number(assigned);
        }
        for (IXMLNode local = FirstElement(Vars.hbLocalRooms); !local.IsNull();
             local = local.NextSibling()) {
          if (local.FindNode(u"Code").Text() == room->RoomHb) {
            room->LocalName = local.FindNode(u"Name").Text();
            break;
          }
        }
        room->PriceRecIDs = ids;
        for (IXMLNode a = FirstElement(accommodations); !a.IsNull(); a = a.NextSibling()) {
          if (a.FindNode(u"Room").Text() == room->RoomHb &&
              a.FindNode(u"AccomCode").Text() == room->Accom) {
            const QString std = a.FindNode(u"StdAdl").Text();
            const int stdAdl = StrictInt(std, u"StdAdl", hotel);
            const int maxAdl = StrictInt(a.FindNode(u"MaxAdl").Text(), u"MaxAdl", hotel);
            room->Beds = std;
            // The extra beds are the adults above the standard occupancy: StdAdl 2 and MaxAdl 3
            // give beds "2" and extra_beds "1". If no row matches both the room and the
            // accommodation code, neither field is set here.
            room->Extra_Beds = QString::number(maxAdl - stdAdl);
            break;
          }
        }
        Vars.Rooms->Add(room);
      });
}

void TCorvidXML::RWRooms()
{
  const IXMLNode rooms = Vars.AccomNode.AddChild(u"rooms");
  for (const auto& room : *Vars.Rooms) {
    const IXMLNode r = rooms.AddChild(u"room");
    r.SetAttribute(u"code", room->Code);
    // The name comes from the market's room table, not from the price list, where the same text
    // serves as code and name.
    r.SetAttribute(u"name", room->LocalName);
    r.SetAttribute(u"beds", room->Beds);
    r.SetAttribute(u"extra_beds", room->Extra_Beds);
  }
}

// Trips, dates and prices.

void TCorvidXML::RWTrips()
{
  const IXMLNode trip = Vars.AccomNode.AddChild(u"trips").AddChild(u"trip");
  const IXMLNode doc = Vars.Doc.DocumentElement();
  // Also selects the catalogue row in RWDates and forms half of the scratch key, so it has to be
  // set before either of them runs.
  Vars.PackageCode = Path(doc, {u"PriceList", u"Hotel"}).Attribute(u"Package");
  trip.SetAttribute(u"code", Vars.PackageCode);
  trip.SetAttribute(u"season", u"2012"_s);
  const IXMLNode category = trip.AddChild(u"category");
  category.SetAttribute(u"id", u"1"_s);
  category.SetText(u"Pobytový"_s);
  // No board reference: the trip's board stays empty.
  const IXMLNode firstBoard = FirstElement(Path(doc, {u"References", u"Boards"}));
  QString boardName;
  if (!firstBoard.IsNull()) {
    // Only the first board reference names the trip's board, with the name from the market's board
    // table. The individual dates carry their own boards, written by RWDates.
    const QString code = firstBoard.Attribute(u"Board");
    for (IXMLNode b = FirstElement(Vars.hbBoards); !b.IsNull(); b = b.NextSibling()) {
      if (b.FindNode(u"Code").Text() == code) {
        boardName = b.FindNode(u"Name").Text();
        break;
      }
    }
  }
  const IXMLNode boarding = trip.AddChild(u"boarding");
  boarding.SetText(boardName);
  boarding.SetAttribute(u"id", u"1"_s);
  const IXMLNode transport = trip.AddChild(u"transport");
  transport.SetText(u"Letecká"_s);
  transport.SetAttribute(u"id", u"1"_s);
  ForEachElement(Path(doc, {u"References", u"Flights"}), [&](const IXMLNode& f) {
    // Each departure flight adds its own airport element to the trip; flights in other directions
    // are passed over.
    if (f.Attribute(u"Direction") != u"Departure")
      return;
    const IXMLNode airport = trip.AddChild(u"airport");
    airport.SetText(f.Attribute(u"DepCity"));
    airport.SetAttribute(u"id", u"1"_s);
  });
}

IXMLNode TCorvidXML::CatalogPackList()
{
  // Read at the first use in a market and shared by its later archives. The flag is set only after
  // a successful read, so a null catalogue is never cached.
  if (!FCatalogRead) {
    QString error;
    FCatalog = TNov::GetCatalogPackList(Vars.AuthKey, 0, 0, 0, THelper::MinDate(),
                                        THelper::MinDate(), error);
    if (FCatalog.IsNull())
      Fail(error);
    FCatalogRead = true;
  }
  return FCatalog;
}

QString TCorvidXML::PriceLabel(const QString& Accomodation, const QString& Market)
{
  enum { Unchanged, Czech, Slovak } language = Unchanged;
  if (Market == u"ILEXCZ" || Market == u"SKTAVIMAR")
    language = Czech;
  else if (Market == u"ILEXSK")
    language = Slovak;
  if (language == Unchanged)
    return Accomodation;
  QString label = Accomodation;
  // The adults are translated one count at a time because the wording differs between one and
  // several. For a Czech label "2 Adl + 1 Chd" becomes "Cena za 2 dospělé osoby + 1 dítě".
  for (int n = 1; n <= 9; ++n) {
    QString adults;
    if (language == Czech)
      adults = n == 1 ? u"Cena za 1 dospělou osobu"_s : u"Cena za %1 dospělé osoby"_s.arg(n);
    else
      adults = n == 1 ? u"Cena za 1 dospelá osoba"_s : u"Cena za %1 dospelé osoby"_s.arg(n);
    label.replace(u"%1 Adl"_s.arg(n), adults);
  }
  // Must be read before "Chd" is replaced, because it picks the singular or plural word from the
  // count in front of it.
  const bool oneChild = label.contains(u"1 Chd");
  if (language == Czech)
    label.replace(u"Chd"_s, oneChild ? u"dítě"_s : u"děti"_s);
  else
    label.replace(u"Chd"_s, oneChild ? u"dieťa"_s : u"deti"_s);
  return label;
}

int TCorvidXML::RWDates(const QString& Market)
{
  const QString& hotel = Vars.LastHotelInfo.Code;
  const IXMLNode doc = Vars.Doc.DocumentElement();
  const IXMLNode items = Path(doc, {u"PriceList", u"Hotel"});

  // The price-list dates by (CheckIn text, Night text, item board), in document order: the
  // matching of dates to prices reads this index instead of walking the price list per date.
  struct Source
  {
    IXMLNode Item;
    IXMLNode Date;
  };
  std::map<std::tuple<QString, QString, QString>, std::vector<Source>> index;
  std::vector<THbDate> dates;
  std::map<std::tuple<QString, QString, QString>, bool> seen;
  ForEachElement(items, [&](const IXMLNode& item) {
    const QString board = item.Attribute(u"Board");
    ForEachElement(item, [&](const IXMLNode& date) {
      const QString checkIn = date.Attribute(u"CheckIn");
      const QString night = date.Attribute(u"Night");
      const year_month_day day = CheckInDay(checkIn, hotel);
      const int nights = StrictInt(night, u"Night", hotel);
      // Each price-list date goes into the index, including those that the duplicate test below
      // rejects. That way a date written once still collects the prices of all its items.
      index[{checkIn, night, board}].push_back({item, date});
      THbDate d;
      d.Code = date.Attribute(u"PRecNo");
      d.Date_From = DayText(day);
      d.Validity_To = d.Date_From;
      // sys_days carries the sum over month ends: check-in 2012-02-27 with 3 nights gives
      // 2012-03-01, because that year has a 29 February.
      d.Date_To = DayText(year_month_day{sys_days{day} + std::chrono::days{nights}});
      d.Nights = night;
      d.Borad = board;
      // One output date per check-in, nights and board. The first occurrence supplies the PRecNo
      // written as its code; repeats only contribute prices through the index.
      if (seen.emplace(std::tuple{d.Date_From, d.Nights, d.Borad}, true).second)
        dates.push_back(std::move(d));
    });
  });

  // Price record id -> the first room holding it.
  std::map<int, QString> roomOf;
  for (const auto& room : *Vars.Rooms)
    for (int id : *room->PriceRecIDs)
      roomOf.emplace(id, room->Code);

  const IXMLNode datesNode = Path(Vars.AccomNode, {u"trips", u"trip"}).AddChild(u"dates");

  QString validityTo;
  for (IXMLNode row = FirstElement(CatalogPackList()); !row.IsNull(); row = row.NextSibling()) {
    if (row.FindNode(u"HolPack").Text() != Vars.PackageCode ||
        row.FindNode(u"TargetMarket").Text() != Market)
      continue;
    QString end = row.FindNode(u"SaleEndDate").Text();
    // Two date forms are understood: "31/10/2012 00:00:00" and "2012-10-31T00:00:00" both give
    // "2012-10-31". A text with neither a slash nor a T gives an empty validity.
    if (end.contains(u'/')) {
      end.replace(u'/', u'.');
      const QStringList parts = end.section(u' ', 0, 0).split(u'.');
      validityTo = parts.value(2) + u'-' + parts.value(1) + u'-' + parts.value(0);
    } else {
      validityTo = end.contains(u'T') ? end.section(u'T', 0, 0) : QString();
    }
    // Only the first row for this package and market counts. If there is none, validityTo stays
    // empty and the attribute is written empty.
    break;
  }

  QString airport;
  ForEachElement(Path(doc, {u"References", u"Flights"}), [&](const IXMLNode& f) {
    // Later departure flights overwrite earlier ones, so each date names the last departure city,
    // unlike the trip, which lists them all.
    if (f.Attribute(u"Direction") == u"Departure")
      airport = f.Attribute(u"DepCity");
  });
  const IXMLNode boardRefs = Path(doc, {u"References", u"Boards"});
  const IXMLNode boardsNode = Vars.AccomNode.ChildNodes(u"boards");

  int leftOut = 0;
  for (const THbDate& d : dates) {
    const IXMLNode x = datesNode.AddChild(u"date");
    x.SetAttribute(u"code", d.Code);
    x.SetAttribute(u"board", d.Borad);
    x.SetAttribute(u"validity_to", validityTo);
    x.SetAttribute(u"date_from", d.Date_From);
    x.SetAttribute(u"date_to", d.Date_To);

    const QString nights = QString::number((ParseDay(d.Date_To) - ParseDay(d.Date_From)).count());
    const IXMLNode offer = x.AddChild(u"offer_type");
    offer.SetText(u"Katalog"_s);
    offer.SetAttribute(u"id", u"1"_s);
    // Starts as the board code and becomes the display name once the reference is found. The index
    // lookup below therefore uses d.Borad, which still holds the code.
    QString boardName = d.Borad;
    ForEachElement(boardRefs, [&](const IXMLNode& b) {
      if (b.Attribute(u"Board") != boardName)
        return;
      boardName = b.HasAttribute(u"Name") ? b.Attribute(u"Name") : b.Attribute(u"LatinName");
      // Stays 0 when no board element written by RWBoards has this name; the ids assigned there
      // start at 1.
      int boardId = 0;
      for (IXMLNode own = FirstElement(boardsNode); !own.IsNull(); own = own.NextSibling()) {
        if (own.Attribute(u"name") == boardName) {
          boardId = StrictInt(own.Attribute(u"id"), u"board id", hotel);
          break;
        }
      }
      const IXMLNode boarding = x.AddChild(u"boarding");
      boarding.SetText(boardName);
      boarding.SetAttribute(u"id", QString::number(boardId));
      const IXMLNode transport = x.AddChild(u"transport");
      transport.SetText(u"Letecká"_s);
      transport.SetAttribute(u"id", u"1"_s);
      const IXMLNode port = x.AddChild(u"airport");
      port.SetText(airport);
      port.SetAttribute(u"id", u"1"_s);
      x.AddChild(u"prices");
      const IXMLNode prices = x.ChildNodes(u"prices");
      // The key is rebuilt as text, for example "2012-06-05T00:00:00", "7" and the board code, so
      // it has to equal the price list's own spelling. Without a hit the date keeps an empty
      // prices element.
      const auto sources = index.find({d.Date_From + u"T00:00:00"_s, nights, d.Borad});
      if (sources == index.end())
        return;
      for (const Source& s : sources->second) {
        const int id =
            StrictInt(s.Date.ChildNodes(u"Price").Attribute(u"PriceRecID"), u"PriceRecID", hotel);
        // The room is looked up once per source date and applied to all its child elements. An
        // unknown id thus adds one to leftOut for each of them: three prices count as three.
        const auto room = roomOf.find(id);
        ForEachElement(s.Date, [&](const IXMLNode& e) {
          // A price whose date leads to no room of the hotel is left out and counted.
          if (room == roomOf.end()) {
            ++leftOut;
            return;
          }
          const IXMLNode price = prices.AddChild(u"price");
          price.SetAttribute(u"name", PriceLabel(e.Attribute(u"Accomodation"), Market));
          price.SetAttribute(u"price", e.Attribute(u"SalePrice"));
          price.SetAttribute(u"catalog_price", e.Attribute(u"OldSalePrice"));
          price.SetAttribute(u"currency", s.Date.Attribute(u"Cur"));
          price.SetAttribute(u"room_code", room->second);
        });
      }
    });
  }
  return leftOut;
}

// Scratch documents.

void TCorvidXML::SaveScratch(const QString& Hotel, const QString& Package)
{
  // The folder is made at the first document and reused until RemoveScratch empties this field, so
  // a market without usable archives creates none.
  if (FScratchFolder.isEmpty()) {
    const QString docs = JoinPath(FSettings.HomeFolder, u"docs"_s);
    QByteArray pattern = QFile::encodeName(JoinPath(docs, u"corvid.XXXXXX"_s));
    // mkdtemp overwrites the XXXXXX in the buffer with the name it chose, so the folder's path is
    // read back from pattern afterwards. It does not create the docs folder, whose absence ends in
    // the failure below.
    if (!mkdtemp(pattern.data())) {
      // errno is saved first, because building the message may call functions that change it.
      const int error = errno;
      Fail(docs + u": "_s + SystemReason(error));
    }
    FScratchFolder = QFile::decodeName(pattern);
  }
  // The counter goes up for each document and is not reset with the folder, so a new document does
  // not collide with one written earlier in this run.
  const QString name = QString::number(++FScratchCount) + u".xml"_s;
  const QString path = JoinPath(FScratchFolder, name);
  // The folder is this run's own (mkdtemp, 0700): it is opened without following a link, and a
  // document never replaces a file found there. Nothing is synced: a killed run's documents are
  // removed at the next start, never read.
  FileAccess& files = FileAccess::Default();
  const int dir = files.Open(QFile::encodeName(FScratchFolder),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (dir < 0) {
    const int error = errno;
    Fail(FScratchFolder + u": "_s + SystemReason(error));
  }
  // Closes the descriptor on every way out, including the exception that Fail throws when
  // publishing does not succeed.
  const ScopeExit closeDir([&] { files.Close(dir); });
  TAtomicFileOptions options;
  options.Mode = 0600;
  options.NoReplace = true;
  options.Sync = false;
  TAtomicFile document(dir, FScratchFolder, QFile::encodeName(name), options, files);
  if (const Status written = document.Publish(Vars.Ilex.SaveToBytes()); !written)
    Fail(path + u": "_s + written.Message());
  // A later archive of the same hotel and package replaces the earlier one's document.
  const auto [entry, added] = FScratch.try_emplace({Hotel, Package}, path);
  // try_emplace leaves an existing entry untouched, so the old path is still there to delete. If
  // 1.xml and 2.xml belong to the same pair, 1.xml is removed and the entry then points to 2.xml,
  // which was already complete.
  if (!added) {
    QFile::remove(entry->second);
    entry->second = path;
  }
}

void TCorvidXML::RemoveScratch()
{
  for (const auto& [pair, path] : FScratch)
    QFile::remove(path);
  FScratch.clear();
  // The test is essential: QDir with an empty path means the current directory, which
  // removeRecursively would then delete.
  if (!FScratchFolder.isEmpty()) {
    QDir(FScratchFolder).removeRecursively();
    FScratchFolder.clear();
  }
}

void TCorvidXML::RemoveStaleScratchFolders()
{
  // A run that was killed leaves its folder; only one feed runs at a time, so every corvid.*
  // folder at a start is stale.
  QDir docs(JoinPath(FSettings.HomeFolder, u"docs"_s));
  for (const QString& name :
       docs.entryList({u"corvid.*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QFileInfo info(docs.filePath(name));
    // A symbolic link to a folder also reports isDir, so it is singled out and only the link
    // itself is removed, leaving its target alone.
    if (info.isDir() && !info.isSymLink())
      QDir(info.filePath()).removeRecursively();
    else
      QFile::remove(info.filePath());
  }
}
