#pragma once

#include "common/Status.h"
#include "exporter/TExportWorker.h"

#include <QByteArray>
#include <QString>

// Style 8 "G7": once a day, the G7 price list of market HOLLAND for check-ins from today to a
// year ahead, as one zipped file <folder>/S8_<yyyyMMdd_HHmmss>.zip holding S8_<stamp>.XML. The
// procedure's document goes, cleaned of the characters XML forbids, into a scratch file of the
// run's own private folder; its first two and last two tags are blanked in place
// (BlankXMLWrapper), and a file of at least 400 bytes is zipped into the style's folder. Nothing
// is booked and no notice is sent.
//
// Every error after the connect is logged ("G7: export failed: <reason>") and publishes nothing;
// the scratch file is removed on every way out. The memo gets "G7 Started At :" and "G7 Finished
// At :" lines; a failed connect gets the framework's entries and then the finish line.
class TPriceListXMLStyle8 : public TExportWorker
{
public:
  explicit TPriceListXMLStyle8(RunSettings settings);

  // What BlankXMLWrapper could not find: fewer than two ">" in the head, or fewer than two "<"
  // in the tail (those 40 bytes are then all blanked).
  struct TBlanking
  {
    bool HeadAllBlank = false;
    bool TailAllBlank = false;
  };
  static constexpr int kWrapperBytes = 40;
  static constexpr qint64 kMinimumSize = 400;

  // Blanks, byte by byte, head (the first bytes of a document, at most 40) from its start up to
  // and including its second ">", and tail (its last bytes, at most 40) from its end back to and
  // including the second "<" counted from the end. Sizes stay as they are. REQUIRES: head and
  // tail do not overlap in the document (it has at least 80 bytes).
  static TBlanking BlankXMLWrapper(QByteArray& head, QByteArray& tail);

  // The run's private scratch folder: GetTempDirectory() + "hbxmlexport-<uid>", made 0700 when
  // missing. An existing one must be a real directory (not a link) of the effective user with
  // no rights for group or others; otherwise the error reads
  // scratch folder "<path>" is not private (<reason>).
  static Status ScratchFolder(QString& path);

protected:
  void Run() override;
  void ConnectFailed(const Status& reason) override;

private:
  // The export itself; an error is returned with its reason, nothing is published then.
  Status Export(const QString& scratchFolder, const QString& stamp);
  void LogLine(const QString& text) const;
};
