#pragma once

#include "common/FileAccess.h"
#include "common/Status.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;

// Fields of the job table, in the table's order.
enum TJobFieldIndex {
  fiStyle,
  fiActive,
  fiTimePeriod,
  fiHotelBase,
  fiIncPEB,
  fiZip,
  fiPEBExportTime,
  fiLastRun,
  fiFilePath,
  fiErrMail,
  fiURL,
  fiB2B,
  fiB2C,
  fiMarket,
  fiImageFilesPath,
  fiImageFilesUrl,
  fiThreadCount,
  fiFieldCount
};

enum class TJobFieldKind { jkSmallInt, jkInteger, jkDateTime, jkString };

struct TJobField
{
  const char* Name;
  TJobFieldKind Kind;
  int Size;  // characters, for strings
};

// The one definition of the job table's fields: the table, the checks, the migration, the
// default row and the grid all read it.
const std::array<TJobField, fiFieldCount>& JobFields();
// Index of a field by name without regard to case; -1 when there is none.
int JobFieldIndex(QStringView name);

// One row of the job table. A NULL field is an invalid QVariant; integers are int, strings
// QString, LastRun a QDateTime and PEBExportTime a QTime.
struct TJobRow
{
  std::array<QVariant, fiFieldCount> Values;

  int Style() const { return Values[fiStyle].toInt(); }
  // An integer field, def when NULL.
  int Int(TJobFieldIndex field, int def = 0) const;
  // A string field; NULL reads as "".
  QString Text(TJobFieldIndex field) const { return Values[field].toString(); }
  QDateTime LastRun() const { return Values[fiLastRun].toDateTime(); }
  QTime PEBExportTime() const { return Values[fiPEBExportTime].toTime(); }

  // Style n, Active 0, TimePeriod 10, Zip 1, FilePath and ErrMail "", every other field NULL.
  static TJobRow Default(int style);
};

// The schedule of the exports, "TblXMLExport": one row per style in an in-memory SQLite
// database, stored whole in the file "XMLExport.qmf" (an ordinary SQLite database file).
//
// Loading only reads the file; it takes the new table into use only when every step succeeded.
// Saving writes the whole table atomically and is refused after a failed load, so an unreadable
// file is never replaced. Every value is checked on every write and at load; nothing is cut.
//
// Rows are found by style (the first row of that style in table order); there is no current row,
// so the grid's selection and pending edit are never moved by a launch or a save.
//
// REQUIRES: used on the thread that created it (the main thread).
class TJobTable : public QObject
{
  Q_OBJECT

public:
  static constexpr const char* kFileName = "XMLExport.qmf";
  static constexpr const char* kTableName = "TblXMLExport";

  explicit TJobTable(FileAccess& files = FileAccess::Default());
  ~TJobTable() override;

  // Load, migration and completion at start-up. On failure the table is empty and not loaded.
  // Never writes, locks or journals the file.
  Status Load(const QString& fileName);
  bool IsLoaded() const { return FLoaded; }
  const QString& FileName() const { return FFileName; }

  // Saves the whole table to the file, atomically.
  Status Save();

  int RowCount() const;
  // The rows in table order.
  std::vector<TJobRow> Rows() const;
  std::optional<TJobRow> RowOfStyle(int style) const;

  // Writes the edited fields of the style's row (not Style, not LastRun); each value is checked.
  Status PostFields(int style, const std::vector<std::pair<TJobFieldIndex, QVariant>>& values);
  // Writes LastRun of the style's row, and nothing else.
  Status SetLastRun(int style, const QDateTime& when);
  // Deletes the style's first row (memory only; the file follows at the next save).
  void DeleteStyle(int style);

  // Removes row 8 unless keep8 and row 9 unless keep9, in memory only.
  void ApplyClientSwitches(bool keep8, bool keep9);

  // Checks one value for a field; the message names the field.
  static Status CheckValue(TJobFieldIndex field, const QVariant& value, QVariant& normalised);

Q_SIGNALS:
  // Every change of a row (style 0: the whole table).
  void Changed(int style);

private:
  void AssertThread() const;
  void CreateTable(sqlite3* db) const;
  Status InsertRow(sqlite3* db, const TJobRow& row) const;
  std::optional<qint64> RowIdOfStyle(int style) const;
  Status Exec(sqlite3* db, const char* sql) const;
  const std::vector<TJobRow>& CachedRows() const;

  FileAccess& FFiles;
  sqlite3* FDb = nullptr;
  QString FFileName;
  bool FLoaded = false;
  std::thread::id FThread;
  // The rows in table order, as last read; dropped by every change.
  mutable std::optional<std::vector<TJobRow>> FCache;
};
