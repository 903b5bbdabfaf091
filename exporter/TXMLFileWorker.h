#pragma once

#include "common/FileAccess.h"
#include "db/Statement.h"
#include "exporter/TExportWorker.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

// What a style that publishes and books export files says about itself.
struct TXMLFileStyle
{
  int StyleNo = 0;
  QString FilePart;       // "_S1_"
  QString NoticeSubject;  // the early-booking run's shortfall notice
  // Its body: %1 the rows found, %2 the files created.
  QString NoticeBody;
  int ZipLevel = 9;  // deflate level of its archives
};

// The shared steps of the workers that publish and book export files: the unfinished files of a
// killed run removed at the start, the file name and URL rule, the size test, the zip, atomic
// publishing that never replaces a file, the booking with its lost-reply check, the recovery of a
// lost session per step, the counts, the warning after a run with failed rows and the
// early-booking shortfall notice. A derived worker says how it finds and writes its rows and
// hands them to ExportRows.
//
// Published files are whole or absent (TAtomicFile): a document goes to a temporary file in the
// folder, zipped when asked, is fsynced and renamed into place (never over an existing file: a name
// that is taken is built again with the next second's time), then the folder is fsynced; only then
// is the name booked.
class TXMLFileWorker : public TExportWorker
{
public:
  TXMLFileWorker(RunSettings settings, TXMLFileStyle style);

  // Last-file values of the run.
  QString XMLFileName;
  QString XMLURLName;
  QDateTime XMLDate;
  bool WithEB = false;

  int RowsFound() const { return FRows; }
  int RowsCreated() const { return FCreated; }

  // The file system the export files are written through (tests inject failures). Outlives the
  // worker.
  FileAccess* Files = &FileAccess::Default();

protected:
  // Raised when the session is gone for good: the run ends as after its loop.
  class RunAborted : public std::runtime_error
  {
  public:
    RunAborted() : std::runtime_error("the connection is lost") {}
  };

  // The start of a run: the unfinished files a killed run left are removed, the counts reset.
  void BeginRun();
  // The run's rows: row(index, losses) returns whether row index created (published and booked)
  // its file; losses counts the row's lost sessions (see Lost). An exception ends that row only
  // and is counted with its reason; a session gone for good ends the loop, and the rows not
  // reached count as failed too.
  void ExportRows(int count, const std::function<bool(int index, int& losses)>& row);
  // The run's end: one warning when rows failed, then the early-booking shortfall notice.
  void EndRun();

  // Handles a lost session inside a row: raises RunAborted when the reconnect failed, rethrows
  // on the row's second loss. REQUIRES: called inside the handler of the loss.
  void Lost(int& losses) { Lost(losses, Connection()); }
  // The same for a loss on connection (a style's second one).
  void Lost(int& losses, db::Connection& connection);

  // Publishes document as "<prefix><yyyyMMdd_HHmmss>.XML" (or ".Zip") in the run's folder and
  // sets the last-file values. False when the document is under 400 bytes (nothing is written);
  // raises with the reason when it cannot be published.
  bool Publish(const QByteArray& document, const QString& prefix);

  // The key of a booking: package-keyed (CatPackID, Hotel; the codes empty) or market-keyed
  // (CatPackID 0 with hotel, holiday package, market and operator).
  struct TBookingKey
  {
    int CatPackID = 0;
    QString Hotel;
    QString HolPack;
    QString Market;
    QString Operator;
  };

  // Books the last published file under key through UpdCatXMLExp; a lost reply is checked
  // against the table before the call is repeated.
  void Book(const TBookingKey& key, int& losses);
  void Book(int CatPackID, const QString& Hotel, int& losses)
  {
    Book({CatPackID, Hotel, {}, {}, {}}, losses);
  }

  const TXMLFileStyle FFileStyle;

private:
  void RemoveStaleParts() const;
  void RowFailed(const QString& reason);
  bool Booked(const TBookingKey& key);
  void SendNotice();

  db::Statement* FUpdCatXMLExp = nullptr;  // made by the first booking of the run
  int FRows = 0;
  int FCreated = 0;
  int FFailed = 0;
  QString FFirstError;
};
