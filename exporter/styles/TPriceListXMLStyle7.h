#pragma once

#include "common/Status.h"
#include "exporter/TGroupXMLWorker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <set>

// Style 7 "INVIA": style 2's group export with the hotel's photos and presentations. Before each
// price-list attempt the hotel's large photos (names ending in "_L.JPG" in
// <XmlImageFilesPath><RecId>/) go into the session's pg_temp.FileList, which INVIAQry reads and
// drops; after a document, INVIAFacPresQry's Presentations take the place of the first hotel
// reference's ReplaceStr placeholder (or become its first child when it has none), and the other
// references lose theirs. The normal run exports new groups and re-export requests; the
// early-booking run (TPriceListXMLStyleEB7) every group with prices, with a notice when some were
// neither written nor marked.
//
// A lost session: the list is filled again from the start when it is lost while being filled;
// an attempt lost in INVIAQry fills the list again and repeats the attempt (not counted); the
// presentations are repeated by the layer (they read only).
class TPriceListXMLStyle7 : public TGroupXMLWorker
{
public:
  explicit TPriceListXMLStyle7(RunSettings settings);

  // Style 7's values of both runs.
  static TGroupStyle Style(bool earlyBooking);

  // The names of the large photos in folder (with its trailing "/"), sorted byte-wise: regular
  // files (links followed) ending in "_L.JPG" without regard to case. A missing folder lists
  // nothing; another error lists nothing and sets error to its reason. A name that is not valid
  // UTF-8 or holds a control character is left out and counted in skipped. Any thread.
  static QStringList ListImageFiles(const QString& folder, QString& error, int& skipped);

  // Merges the presentations into a price document: presentations() (run once the document is
  // known to have a hotel reference; its errors pass through) gives the Presentations document
  // or nothing; it takes the place of the first References/Hotels/Hotel's ReplaceStr, or becomes
  // that Hotel's first child without one, and every Hotel loses its ReplaceStr. On success the
  // document is the merged one as saved; on failure it is unchanged and the status says why.
  // Any thread.
  static Status MergePresentations(QByteArray& document,
                                   const std::function<QByteArray()>& presentations);

protected:
  // facPresSql: the presentations' template text; empty: the compiled-in INVIAFacPresQry.
  TPriceListXMLStyle7(RunSettings settings, TGroupStyle style, QString facPresSql = {});

  void ConnectFailed(const Status& reason) override;
  void BeforeAttempt(const Group& group, db::Statement& priceList, int& losses) override;
  void AfterDocument(const Group& group, QByteArray& document) override;

private:
  QStringList ImageFiles(const Group& group);
  QByteArray Presentations(const Group& group);

  const QString FFacPresSql;
  // The run's commands, owned by TExportWorker; made by their first use.
  db::Statement* FFileListQry = nullptr;
  db::Statement* FFacPresQry = nullptr;
  // The folders warned about in this run.
  std::set<QString> FWarnedFolders;
};

class TPriceListXMLStyleEB7 : public TPriceListXMLStyle7
{
public:
  explicit TPriceListXMLStyleEB7(RunSettings settings);
};
