#pragma once

#include "common/TList.h"
#include "common/XMLNode.h"
#include "corvid/TCorvidSettings.h"
#include "corvid/provider/TRoom.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// One report of the feed.
struct THistory
{
  QDateTime EndDate;
  QString Message;
  QString Market;
};

struct THotelInfo
{
  QString ID;
  QString Code;
  QString Name;
  QString Rating;
};

// The working state of the market and archive being written.
struct TXMLVariables
{
  IXMLDocument Ilex;
  IXMLDocument Doc;
  IXMLNode HotelsNode;
  IXMLNode AccomNode;
  IXMLNode AccomsNode;
  QString AuthKey;
  IObjectList<TRoom> Rooms = TObjectList<TRoom>::Create();
  IList<QString> Hotels = TList<QString>::Create();
  IList<QString> Packages = TList<QString>::Create();
  THotelInfo LastHotelInfo;
  IXMLNode hbLocalRooms;
  IXMLNode hbBoards;
  IXMLNode hbLocations;
  QString PackageCode;
};

// The Corvid feed: for each market it logs in with the market's agency login, turns each of the
// day's source archives of the market into a scratch document per hotel and package, merges them
// into <target>/<M>_<YYYY-DD-MM>.xml and zips that file. Every step is reported to History and
// to each Notification procedure.
//
// Thread: one instance runs on the thread that calls Execute, which must have a data connection
// bound (TDataConnectionScope). Notification procedures run there too.
class TCorvidXML
{
public:
  using TNotification = std::function<void(const THistory&)>;

  // AMarkets: comma-separated market codes, trimmed; empty pieces are skipped. Now is the
  // feed's clock (dates of file names, reports, the day's archives).
  TCorvidXML(QString ASource, QString ATarget, QString AID, const QString& AMarkets,
             TCorvidSettings Settings, std::function<QDateTime()> Now);
  ~TCorvidXML();
  TCorvidXML(const TCorvidXML&) = delete;
  TCorvidXML& operator=(const TCorvidXML&) = delete;

  void Execute();

  IList<THistory> History() const { return FHistory; }
  std::vector<TNotification>& Notification() { return FNotifList; }

  // The occupancy text of a price rewritten in the market's language.
  static QString PriceLabel(const QString& Accomodation, const QString& Market);

private:
  void CollectZipFiles();
  bool ProcessMarket(const QString& Market);
  void LoginMarket(const QString& Market);
  void ProcessZipFiles(const QString& Market);
  void XMLProcessEnd(const QString& Market);
  void AddHistory(const THistory& H);
  void Report(const QString& Message, const QString& Market);

  void RWAccommodation();
  void RWAccommodationType();
  void RWCountry();
  // A city missing from the location list is reported with the market "RWDestination Error".
  void RWDestination();
  void RWDescriptions(const QString& Market);
  bool RWImages(const QString& Market);
  void RWHomepage(const QString& Market);
  void RWBoards();
  void RWRoomCollection(const QString& Market);
  void RWRooms();
  void RWTrips();
  // Returns the number of prices left out for want of a room.
  int RWDates(const QString& Market);

  IXMLNode LocationEx(QStringView EqualField, const QString& Eq) const;
  QString LocationValue(QStringView EqualField, QStringView ValueField, const QString& Eq) const;
  void GetHotelID();
  IXMLNode CatalogPackList();

  // Scratch documents: <home>/docs/corvid.XXXXXX/<n>.xml, found through (hotel, package).
  void SaveScratch(const QString& Hotel, const QString& Package);
  void RemoveScratch();
  void RemoveStaleScratchFolders();

  QString FSource;
  QString FTarget;
  QString FID;
  QStringList FMarkets;
  TCorvidSettings FSettings;
  std::function<QDateTime()> FNow;
  IList<QString> FZipFiles = TList<QString>::Create();
  IList<THistory> FHistory = TList<THistory>::Create();
  std::vector<TNotification> FNotifList;
  TXMLVariables Vars;

  QString FXmlPath;        // the XML file of the archive being written
  QString FScratchFolder;  // empty until the first scratch document
  int FScratchCount = 0;
  std::map<std::pair<QString, QString>, QString> FScratch;  // (hotel, package) -> path
  // Room codes by (market, hotel): room item code -> feed code, so that every archive of a hotel
  // gives a room the same code.
  std::map<std::pair<QString, QString>, std::map<QString, int>> FRoomCodes;
  IXMLNode FCatalog;  // the market's catalogue packages, read at the first need
  bool FCatalogRead = false;
};
