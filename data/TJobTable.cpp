/*
 * Keeps the export job rows in an in-memory SQLite database and moves them to and from a database
 * file as one block of bytes. Load fills a second database, from the file or with default rows,
 * and swaps it in for FDb only at the end; Save serialises FDb and works only after a successful
 * Load. Values from the file and from PostFields pass through CheckValue, while Bind and
 * ColumnValue translate between typed and stored forms. Readers share a cache of typed rows, which
 * writers drop before they emit Changed, so a slot sees the new state.
 */
#include "data/TJobTable.h"

#include "common/ScopeExit.h"
#include "common/TAtomicFile.h"
#include "db/Value.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cassert>
#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The order must match TJobFieldIndex: the enum indexes this array, and InsertRow and ReadRow pair
// columns with fields by position alone.
const std::array<TJobField, fiFieldCount> kFields = {{
    {"Style", TJobFieldKind::jkSmallInt, 0},
    {"Active", TJobFieldKind::jkSmallInt, 0},
    {"TimePeriod", TJobFieldKind::jkSmallInt, 0},
    {"HotelBase", TJobFieldKind::jkSmallInt, 0},
    {"IncPEB", TJobFieldKind::jkSmallInt, 0},
    {"Zip", TJobFieldKind::jkSmallInt, 0},
    {"PEBExportTime", TJobFieldKind::jkDateTime, 0},
    {"LastRun", TJobFieldKind::jkDateTime, 0},
    {"FilePath", TJobFieldKind::jkString, 200},
    {"ErrMail", TJobFieldKind::jkString, 200},
    {"URL", TJobFieldKind::jkString, 200},
    {"B2B", TJobFieldKind::jkSmallInt, 0},
    {"B2C", TJobFieldKind::jkSmallInt, 0},
    {"Market", TJobFieldKind::jkString, 150},
    {"ImageFilesPath", TJobFieldKind::jkString, 1000},
    {"ImageFilesUrl", TJobFieldKind::jkString, 1000},
    {"ThreadCount", TJobFieldKind::jkInteger, 0},
}};

constexpr int kDefaultStyles = 11;
constexpr int kMigratedRowLimit = 1000;

QString Quoted(const QString& text)
{
  return u'"' + text + u'"';
}

QString FieldName(TJobFieldIndex field)
{
  return QString::fromLatin1(kFields[field].Name);
}

// Owns a prepared statement.
class Stmt
{
public:
  // A failed prepare leaves FStmt null and the code in FRc, so callers test Ok() before they step.
  Stmt(sqlite3* db, const QByteArray& sql)
  {
    FRc = sqlite3_prepare_v2(db, sql.constData(), -1, &FStmt, nullptr);
  }
  // sqlite3_finalize accepts null, so a statement that failed to prepare needs no special case.
  ~Stmt() { sqlite3_finalize(FStmt); }
  bool Ok() const { return FRc == SQLITE_OK; }
  sqlite3_stmt* get() const { return FStmt; }

private:
  sqlite3_stmt* FStmt = nullptr;
  int FRc;
};

// SQLite keeps only the message of the latest call on a connection, so it is fetched before
// anything else uses db.
QString Error(sqlite3* db)
{
  return QString::fromUtf8(sqlite3_errmsg(db));
}

// The stored form of a checked value.
void Bind(sqlite3_stmt* stmt, int position, TJobFieldIndex field, const QVariant& value)
{
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, position);
    return;
  }
  switch (kFields[field].Kind) {
    case TJobFieldKind::jkSmallInt:
    case TJobFieldKind::jkInteger:
      sqlite3_bind_int64(stmt, position, value.toLongLong());
      return;
    case TJobFieldKind::jkDateTime: {
      // Both forms match the patterns CheckValue reads, so a stored value comes back the same to
      // the second: a PEBExportTime as "07:30:00", a LastRun as "2024-03-05 07:30:00".
      const QString text = field == fiPEBExportTime
                               ? value.toTime().toString(u"HH:mm:ss"_s)
                               : value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
      // SQLITE_TRANSIENT makes SQLite copy the text at once; the temporary UTF-8 array is gone
      // when this statement ends, before the step runs.
      sqlite3_bind_text(stmt, position, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
      return;
    }
    case TJobFieldKind::jkString:
      sqlite3_bind_text(stmt, position, value.toString().toUtf8().constData(), -1,
                        SQLITE_TRANSIENT);
      return;
  }
}

// A column of a stored row as the value the checks take.
QVariant ColumnValue(sqlite3_stmt* stmt, int column, bool& invalidUtf8, QByteArray& raw)
{
  invalidUtf8 = false;
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, column));
    // Text and blobs both end here and are read as bytes, so that the encoding can be checked.
    default: {
      raw = QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, column)),
                       sqlite3_column_bytes(stmt, column));
      const QString text = QString::fromUtf8(raw);
      // fromUtf8 puts a replacement character where bytes are not valid UTF-8, so encoding the
      // text again gives different bytes exactly where something was lost.
      invalidUtf8 = text.toUtf8() != raw;
      return text;
    }
  }
}

QString Shown(const QVariant& value)
{
  return u'"' + value.toString() + u'"';
}

}  // namespace

const std::array<TJobField, fiFieldCount>& JobFields()
{
  return kFields;
}

int JobFieldIndex(QStringView name)
{
  for (int i = 0; i < fiFieldCount; ++i)
    if (name.compare(QLatin1StringView(kFields[i].Name), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int TJobRow::Int(TJobFieldIndex field, int def) const
{
  const QVariant& value = Values[field];
  // The test is needed because toInt() gives 0 for an invalid variant, which would hide def.
  return value.isValid() && !value.isNull() ? value.toInt() : def;
}

TJobRow TJobRow::Default(int style)
{
  // Fields not set below stay invalid variants, which Bind stores as NULL.
  TJobRow row;
  row.Values[fiStyle] = style;
  row.Values[fiActive] = 0;
  row.Values[fiTimePeriod] = 10;
  row.Values[fiZip] = 1;
  row.Values[fiFilePath] = QString(u""_s);
  row.Values[fiErrMail] = QString(u""_s);
  return row;
}

// Turns a value from SQLite, the grid or other code into the one type its field uses, or refuses
// it. The result is cleared first, so after an error it is an invalid variant. NULL is accepted
// for every field, Style included.
Status TJobTable::CheckValue(TJobFieldIndex field, const QVariant& value, QVariant& normalised)
{
  const TJobField& definition = kFields[field];
  const QString prefix = u"field %1: "_s.arg(QLatin1StringView(definition.Name));
  normalised = QVariant();
  if (!value.isValid() || value.isNull())
    return Status::Ok();
  switch (definition.Kind) {
    case TJobFieldKind::jkSmallInt:
    case TJobFieldKind::jkInteger: {
      bool ok = false;
      qlonglong number = 0;
      // SQLite may hand back a real number. Only a whole one passes: 5.0 becomes 5, while 5.5 is
      // cut to 5, differs from the original and is refused.
      if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        ok = d == static_cast<double>(static_cast<qlonglong>(d));
        number = static_cast<qlonglong>(d);
      } else if (value.typeId() == QMetaType::QString) {
        // Surrounding blanks are allowed, but the rest must be a whole number: " 12 " gives 12,
        // and "5.5" or blank text is an error.
        number = value.toString().trimmed().toLongLong(&ok);
      } else {
        number = value.toLongLong(&ok);
      }
      if (!ok)
        return Status::Error(prefix + Shown(value) + u" is not an integer"_s);
      const qlonglong low = definition.Kind == TJobFieldKind::jkSmallInt ? -32768 : INT32_MIN;
      const qlonglong high = definition.Kind == TJobFieldKind::jkSmallInt ? 32767 : INT32_MAX;
      // The range is tested on the 64-bit number, before the narrowing below. For a jkSmallInt
      // field 32767 passes and 32768 is refused, not wrapped to a negative number.
      if (number < low || number > high)
        return Status::Error(prefix +
                             u"%1 is out of range %2..%3"_s.arg(number).arg(low).arg(high));
      normalised = static_cast<int>(number);
      return Status::Ok();
    }
    case TJobFieldKind::jkDateTime: {
      QDateTime dateTime;
      QTime time;
      if (value.typeId() == QMetaType::QDateTime) {
        dateTime = value.toDateTime();
        time = dateTime.time();
      } else if (value.typeId() == QMetaType::QTime) {
        time = value.toTime();
      } else if (value.typeId() == QMetaType::QString) {
        static const QRegularExpression timeOnly(u"^(\\d\\d):(\\d\\d)(?::(\\d\\d))?$"_s);
        static const QRegularExpression full(
            u"^(\\d{4})-(\\d\\d)-(\\d\\d)[ T](\\d\\d):(\\d\\d)(?::(\\d\\d))?$"_s);
        const QString text = value.toString().trimmed();
        if (const auto m = timeOnly.match(text); m.hasMatch()) {
          // An absent seconds group is captured as empty text, which toInt() reads as 0, so
          // "07:30" becomes 07:30:00. An hour such as 25 fits the pattern but makes an invalid
          // QTime, caught below.
          time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        } else if (const auto f = full.match(text); f.hasMatch()) {
          const QDate date(f.captured(1).toInt(), f.captured(2).toInt(), f.captured(3).toInt());
          time = QTime(f.captured(4).toInt(), f.captured(5).toInt(), f.captured(6).toInt());
          // A wall time the local zone skips moves forward, never to the "no date" date.
          if (date.isValid() && time.isValid())
            dateTime = db::LocalDateTime(date, time);
        }
      }
      if (!time.isValid())
        return Status::Error(prefix + Shown(value) + u" is not a date-time"_s);
      // PEBExportTime keeps the time of day only: "2024-03-05 07:30" is stored as 07:30:00 and the
      // date is dropped.
      if (field == fiPEBExportTime) {
        normalised = time;
      } else {
        // A time alone is a date-time on the date that stands for "no date".
        normalised = dateTime.isValid() ? dateTime : QDateTime(QDate(1899, 12, 30), time);
      }
      return Status::Ok();
    }
    case TJobFieldKind::jkString: {
      if (value.typeId() != QMetaType::QString && !value.canConvert<QString>())
        return Status::Error(prefix + u"is not text"_s);
      const QString text = value.toString();
      // Counts code points, not UTF-16 units: an emoji outside the basic plane takes two units in
      // a QString but counts as one character against Size.
      const qsizetype characters = text.toUcs4().size();
      if (characters > definition.Size)
        return Status::Error(prefix +
                             u"%1 characters, more than %2"_s.arg(characters).arg(definition.Size));
      normalised = text;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

// From here on FDb holds a table, empty until Load succeeds, so row lookups before that find
// nothing and Save is refused through FLoaded. The creating thread is remembered for AssertThread.
TJobTable::TJobTable(FileAccess& files) : FFiles(files), FThread(std::this_thread::get_id())
{
  sqlite3_open(":memory:", &FDb);
  CreateTable(FDb);
}

TJobTable::~TJobTable()
{
  sqlite3_close(FDb);
}

void TJobTable::AssertThread() const
{
  // Being an assert, the check runs only in builds without NDEBUG.
  assert(std::this_thread::get_id() == FThread);
}

Status TJobTable::Exec(sqlite3* db, const char* sql) const
{
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message belongs to SQLite's allocator: its text is copied before sqlite3_free, and
    // sqlite3_errmsg stands in when none was allocated.
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return Status::Error(text);
  }
  return Status::Ok();
}

void TJobTable::CreateTable(sqlite3* db) const
{
  // Builds one column per entry of kFields, such as "FilePath" VARCHAR(200). SQLite does not
  // enforce the declared length or the small integer range, so CheckValue is what keeps them.
  QStringList columns;
  for (const TJobField& field : kFields) {
    QString type;
    switch (field.Kind) {
      case TJobFieldKind::jkSmallInt:
        type = u"SMALLINT"_s;
        break;
      case TJobFieldKind::jkInteger:
        type = u"INTEGER"_s;
        break;
      case TJobFieldKind::jkDateTime:
        // SQLite gives DATETIME a numeric affinity, but text like "07:30:00" is no number and
        // stays text, which CheckValue can parse again.
        type = u"DATETIME"_s;
        break;
      case TJobFieldKind::jkString:
        type = u"VARCHAR(%1)"_s.arg(field.Size);
        break;
    }
    columns.push_back(Quoted(QString::fromLatin1(field.Name)) + u' ' + type);
  }
  const QString ddl =
      u"CREATE TABLE %1 (%2)"_s.arg(QString::fromLatin1(kTableName), columns.join(u", "_s));
  // The statement is ours and the database in memory: only exhausted memory or a broken library
  // fails it, and then nothing of the table can work.
  if (const Status created = Exec(db, ddl.toUtf8().constData()); !created)
    throw std::runtime_error(created.Message().toStdString());
}

// Binds the row as it stands, without checking it: callers pass a default row or one whose values
// came out of CheckValue.
Status TJobTable::InsertRow(sqlite3* db, const TJobRow& row) const
{
  QStringList marks;
  for (int i = 0; i < fiFieldCount; ++i)
    marks.push_back(u"?"_s);
  // No column list is given, so the marks must be as many as the table's columns and in their
  // order.
  Stmt insert(db, u"INSERT INTO TblXMLExport VALUES (%1)"_s.arg(marks.join(u',')).toUtf8());
  if (!insert.Ok())
    return Status::Error(Error(db));
  // SQLite numbers parameters from 1, so field 0 goes to position 1.
  for (int i = 0; i < fiFieldCount; ++i)
    Bind(insert.get(), i + 1, TJobFieldIndex(i), row.Values[i]);
  if (sqlite3_step(insert.get()) != SQLITE_DONE)
    return Status::Error(Error(db));
  return Status::Ok();
}

namespace {

// A file in write-ahead-log mode (as the sqlite3 client leaves one after "pragma
// journal_mode=wal") says so in bytes 18 and 19 of its header, which an in-memory database
// cannot open. When its log is gone or empty, the file holds every row: it is read as a file in
// the rollback mode (the bytes in memory are marked so; the file is not touched). A log that
// still holds changes would be lost, so such a file is refused with the way to mend it.
Status AcceptWalMode(const QString& fileName, QByteArray& bytes)
{
  constexpr qsizetype kWriteVersion = 18, kReadVersion = 19;
  // The header of a database file is 100 bytes long and starts with this text and its zero byte.
  // Anything else is left as it is, for SQLite to judge when it opens the bytes.
  if (bytes.size() < 100 || !bytes.startsWith(QByteArrayLiteral("SQLite format 3\0")) ||
      bytes[kWriteVersion] != 2 || bytes[kReadVersion] != 2)
    return Status::Ok();
  struct stat log;
  const QByteArray logName = QFile::encodeName(fileName + u"-wal"_s);
  // A failing stat counts as no log, and a log of zero bytes holds no changes; both let the file
  // through.
  if (::stat(logName.constData(), &log) == 0 && log.st_size > 0)
    return Status::Error(
        u"the file is in WAL mode and its changes are still in \"%1-wal\"; stop every program "
        "that uses it, then run: sqlite3 \"%1\" \"pragma journal_mode=delete\""_s.arg(fileName));
  bytes[kWriteVersion] = 1;
  bytes[kReadVersion] = 1;
  return Status::Ok();
}

}  // namespace

// Runs in a fixed order: read the file, check its structure, copy the rows into a fresh database
// through CheckValue, then add missing default styles. It may be called again; a success replaces
// the earlier table, a failure empties it.
Status TJobTable::Load(const QString& fileName)
{
  AssertThread();
  FFileName = fileName;
  // Cleared before the first step that can fail, so that an early return leaves Save refused.
  FLoaded = false;
  // The temporary file of a save that a kill interrupted is never finished: the start removes it.
  TAtomicFile::RemoveStale(fileName);
  sqlite3* fresh = nullptr;
  sqlite3_open(":memory:", &fresh);
  CreateTable(fresh);

  // Closes the fresh database, so every use must return its result at once and touch fresh no
  // more.
  auto fail = [&](const QString& reason) {
    // Nothing of a failed load is taken into use: the table stays empty and not loaded.
    sqlite3_close(fresh);
    sqlite3_close(FDb);
    sqlite3_open(":memory:", &FDb);
    CreateTable(FDb);
    // The cache goes before the signal, since a slot may call Rows() while it handles Changed and
    // would otherwise get rows of the closed database.
    FCache.reset();
    Q_EMIT Changed(0);
    return Status::Error(u"Cannot read job table file \"%1\": %2"_s.arg(FFileName, reason));
  };

  QByteArray bytes;
  bool missing = false;
  const Status read = ReadWholeFile(fileName, bytes, &missing, FFiles);
  if (!read)
    return fail(read.Message());

  int rows = 0;
  // A missing file is a normal first start and gives default rows for styles 1 to 11, in memory
  // until a save. A file that exists but is empty is an error instead, so it is not taken for a
  // first start.
  if (missing) {
    for (int style = 1; style <= kDefaultStyles; ++style)
      if (const Status inserted = InsertRow(fresh, TJobRow::Default(style)); !inserted)
        return fail(inserted.Message());
    rows = kDefaultStyles;
  } else {
    if (bytes.isEmpty())
      return fail(u"the file is empty"_s);
    const Status wal = AcceptWalMode(fileName, bytes);
    if (!wal)
      return fail(wal.Message());
    // The file's bytes are read into a scratch database, read-only: the file itself is never
    // opened by SQLite, so loading cannot change, lock or journal it.
    sqlite3* scratch = nullptr;
    sqlite3_open(":memory:", &scratch);
    // Declared before the statements on scratch, so it runs after they are finalised;
    // sqlite3_close refuses a connection that still has open statements.
    const ScopeExit closeScratch([scratch] { sqlite3_close(scratch); });
    // The buffer must come from SQLite's own allocator, because SQLITE_DESERIALIZE_FREEONCLOSE
    // hands it over and SQLite frees it, even when the call fails. It must not be freed here.
    auto* copy =
        static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(bytes.size())));
    std::memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (sqlite3_deserialize(scratch, "main", copy, bytes.size(), bytes.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK)
      return fail(Error(scratch));
    {
      Stmt check(scratch, "PRAGMA quick_check");
      if (!check.Ok())
        return fail(Error(scratch));
      const int rc = sqlite3_step(check.get());
      if (rc != SQLITE_ROW)
        return fail(Error(scratch));
      const QString result =
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
      if (result != u"ok"_s)
        return fail(u"database disk image is malformed"_s);
    }
    int fileColumns = 0;
    {
      // The match on the SQL text leaves out virtual tables, whose definition starts with CREATE
      // VIRTUAL TABLE; the type test leaves out views.
      Stmt table(scratch,
                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                 "lower(name) = lower('TblXMLExport') AND sql LIKE 'CREATE TABLE%'");
      if (!table.Ok() || sqlite3_step(table.get()) != SQLITE_ROW)
        return fail(Error(scratch));
      if (sqlite3_column_int(table.get(), 0) == 0)
        return fail(u"no table TblXMLExport"_s);
      Stmt info(scratch, "SELECT count(*) FROM pragma_table_info('TblXMLExport')");
      if (!info.Ok() || sqlite3_step(info.get()) != SQLITE_ROW)
        return fail(Error(scratch));
      fileColumns = sqlite3_column_int(info.get(), 0);
    }
    // Rows are copied by field name; fields the file lacks stay empty, fields the table lacks
    // are dropped. A file of the current field count is taken whole; an older or newer one gives
    // at most its first 1000 rows.
    const int limit = fileColumns == fiFieldCount ? INT_MAX : kMigratedRowLimit;
    // Rowid order is kept in the copy, because lookups by style take the first matching row.
    Stmt select(scratch, "SELECT * FROM TblXMLExport ORDER BY rowid");
    if (!select.Ok())
      return fail(Error(scratch));
    const int columns = sqlite3_column_count(select.get());
    // Maps each column of the file to a field index, or -1 for a name kFields does not have.
    // Columns may therefore stand in another order or differ in case.
    std::vector<int> target(columns);
    for (int c = 0; c < columns; ++c)
      target[c] = JobFieldIndex(QString::fromUtf8(sqlite3_column_name(select.get(), c)));
    int rc;
    // The limit is tested before the step, so no row beyond it is even read.
    while (rows < limit && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      // Counted before the checks, so that messages number the rows from 1.
      ++rows;
      TJobRow row;
      for (int c = 0; c < columns; ++c) {
        if (target[c] < 0)
          continue;
        const auto field = TJobFieldIndex(target[c]);
        bool invalidUtf8 = false;
        QByteArray raw;
        const QVariant value = ColumnValue(select.get(), c, invalidUtf8, raw);
        if (invalidUtf8)
          return fail(
              u"row %1, field %2: the text is not valid UTF-8"_s.arg(rows).arg(FieldName(field)));
        QVariant normalised;
        const Status checked = CheckValue(field, value, normalised);
        // One refused value fails the whole load; no row is skipped or repaired.
        if (!checked)
          return fail(u"row %1, %2"_s.arg(rows).arg(checked.Message()));
        row.Values[field] = normalised;
      }
      const Status inserted = InsertRow(fresh, row);
      if (!inserted)
        return fail(inserted.Message());
    }
    // Below the limit the loop can only have ended because the step gave no row, and then anything
    // but SQLITE_DONE is a read error. At the limit, rc still holds SQLITE_ROW from the last
    // copied row and says nothing.
    if (rows < limit && rc != SQLITE_DONE)
      return fail(Error(scratch));
  }

  // Completion: only style numbers above the row count are looked for.
  sqlite3* previous = FDb;
  // Swapped in before the completion, because RowIdOfStyle searches FDb.
  FDb = fresh;
  // With 10 rows, styles 1 to 7 and 9 to 11, only style 11 is looked for and found, so a removed
  // row 8 does not come back. With styles 1 to 9 alone, 10 and 11 are added.
  for (int style = rows + 1; style <= kDefaultStyles; ++style) {
    if (RowIdOfStyle(style))
      continue;
    if (const Status inserted = InsertRow(FDb, TJobRow::Default(style)); !inserted) {
      FDb = previous;  // fail() drops the fresh table and empties this one
      return fail(inserted.Message());
    }
  }
  // The old table is given up only here, when nothing can fail any more.
  sqlite3_close(previous);
  FLoaded = true;
  FCache.reset();
  Q_EMIT Changed(0);
  return Status::Ok();
}

Status TJobTable::Save()
{
  AssertThread();
  if (!FLoaded)
    return Status::Error(
        u"Job table not saved: \"%1\" was not loaded at start-up"_s.arg(FFileName));
  sqlite3_int64 size = 0;
  // Gives the same bytes SQLite would write to a database file. The buffer is the caller's, so it
  // is copied and then freed.
  unsigned char* data = sqlite3_serialize(FDb, "main", &size, 0);
  if (!data)
    return Status::Error(u"Cannot save job table file \"%1\": %2"_s.arg(FFileName, Error(FDb)));
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  sqlite3_free(data);
  // The image has the current field count even if the loaded file did not, so the next load takes
  // all its rows.
  const Status written = AtomicWriteFile(FFileName, bytes, SecretFileMode(), FFiles);
  if (!written)
    return Status::Error(
        u"Cannot save job table file \"%1\": %2"_s.arg(FFileName, written.Message()));
  return Status::Ok();
}

int TJobTable::RowCount() const
{
  Stmt count(FDb, "SELECT count(*) FROM TblXMLExport");
  // Counts in the database, not the cache; a failing query reads as 0.
  return count.Ok() && sqlite3_step(count.get()) == SQLITE_ROW ? sqlite3_column_int(count.get(), 0)
                                                               : 0;
}

namespace {

// A stored row in its typed form: every stored value passed the checks.
TJobRow ReadRow(sqlite3_stmt* select)
{
  // Columns are taken by position, which holds because the table was made by CreateTable from the
  // same field list.
  TJobRow row;
  for (int i = 0; i < fiFieldCount; ++i) {
    bool invalid = false;
    QByteArray raw;
    QVariant normalised;
    // Every stored value passed the checks when it was loaded or posted: here the check only
    // gives its typed form.
    static_cast<void>(
        TJobTable::CheckValue(TJobFieldIndex(i), ColumnValue(select, i, invalid, raw), normalised));
    row.Values[i] = normalised;
  }
  return row;
}

}  // namespace

const std::vector<TJobRow>& TJobTable::CachedRows() const
{
  // The launchers read rows at every tick; the table is tiny, so its typed rows are kept until
  // the next write instead of being read back through SQL each time.
  if (!FCache) {
    std::vector<TJobRow> rows;
    Stmt select(FDb, "SELECT * FROM TblXMLExport ORDER BY rowid");
    while (select.Ok() && sqlite3_step(select.get()) == SQLITE_ROW)
      rows.push_back(ReadRow(select.get()));
    FCache = std::move(rows);
  }
  return *FCache;
}

std::vector<TJobRow> TJobTable::Rows() const
{
  AssertThread();
  // Returns a copy, which a caller may keep while later writes drop the cache.
  return CachedRows();
}

std::optional<qint64> TJobTable::RowIdOfStyle(int style) const
{
  // With duplicates of a style the lowest rowid wins, so writes and deletes reach the same row
  // that RowOfStyle shows.
  Stmt select(FDb, "SELECT rowid FROM TblXMLExport WHERE Style = ? ORDER BY rowid LIMIT 1");
  sqlite3_bind_int(select.get(), 1, style);
  if (select.Ok() && sqlite3_step(select.get()) == SQLITE_ROW)
    return sqlite3_column_int64(select.get(), 0);
  return std::nullopt;
}

std::optional<TJobRow> TJobTable::RowOfStyle(int style) const
{
  AssertThread();
  // A NULL style would read as 0 through Style(), so the validity test keeps such a row from
  // answering for style 0.
  for (const TJobRow& row : CachedRows())
    if (row.Values[fiStyle].isValid() && row.Style() == style)
      return row;
  return std::nullopt;
}

// All values are checked before any SQL runs, and one UPDATE writes them together, so a refused
// value leaves the row wholly unchanged. Only memory changes; the file follows with Save.
Status TJobTable::PostFields(int style,
                             const std::vector<std::pair<TJobFieldIndex, QVariant>>& values)
{
  AssertThread();
  const std::optional<qint64> rowId = RowIdOfStyle(style);
  if (!rowId)
    return Status::Error(u"style %1: there is no such row"_s.arg(style));
  QStringList assignments;
  std::vector<std::pair<TJobFieldIndex, QVariant>> checked;
  for (const auto& [field, value] : values) {
    if (field == fiStyle || field == fiLastRun)
      return Status::Error(u"style %1, field %2 is not posted"_s.arg(style).arg(FieldName(field)));
    QVariant normalised;
    const Status ok = CheckValue(field, value, normalised);
    if (!ok)
      return Status::Error(u"style %1, %2"_s.arg(style).arg(ok.Message()));
    assignments.push_back(Quoted(FieldName(field)) + u" = ?"_s);
    checked.emplace_back(field, normalised);
  }
  // Without assignments the UPDATE would be invalid SQL, so an empty post succeeds and emits
  // nothing.
  if (checked.empty())
    return Status::Ok();
  Stmt update(
      FDb, u"UPDATE TblXMLExport SET %1 WHERE rowid = ?"_s.arg(assignments.join(u", "_s)).toUtf8());
  if (!update.Ok())
    return Status::Error(Error(FDb));
  // Marks are filled in the order of the assignments: for Active and Zip they are 1 and 2, which
  // leaves position 3 for the rowid.
  int position = 1;
  for (const auto& [field, value] : checked)
    Bind(update.get(), position++, field, value);
  sqlite3_bind_int64(update.get(), position, *rowId);
  if (sqlite3_step(update.get()) != SQLITE_DONE)
    return Status::Error(Error(FDb));
  FCache.reset();
  Q_EMIT Changed(style);
  return Status::Ok();
}

Status TJobTable::SetLastRun(int style, const QDateTime& when)
{
  AssertThread();
  const std::optional<qint64> rowId = RowIdOfStyle(style);
  if (!rowId)
    return Status::Error(u"style %1: there is no such row"_s.arg(style));
  Stmt update(FDb, "UPDATE TblXMLExport SET LastRun = ? WHERE rowid = ?");
  // The parameter is already a QDateTime, so it is bound without CheckValue; Bind writes it to the
  // second.
  Bind(update.get(), 1, fiLastRun, when);
  sqlite3_bind_int64(update.get(), 2, *rowId);
  if (sqlite3_step(update.get()) != SQLITE_DONE)
    return Status::Error(Error(FDb));
  FCache.reset();
  Q_EMIT Changed(style);
  return Status::Ok();
}

// Removes one row at most: if the style has a duplicate, that one is found from then on. An absent
// style changes nothing and emits nothing.
void TJobTable::DeleteStyle(int style)
{
  AssertThread();
  const std::optional<qint64> rowId = RowIdOfStyle(style);
  if (!rowId)
    return;
  Stmt remove(FDb, "DELETE FROM TblXMLExport WHERE rowid = ?");
  sqlite3_bind_int64(remove.get(), 1, *rowId);
  sqlite3_step(remove.get());
  FCache.reset();
  Q_EMIT Changed(0);
}

// Only removes: a true flag does not bring back a row the loaded table lacks.
void TJobTable::ApplyClientSwitches(bool keep8, bool keep9)
{
  if (!keep8)
    DeleteStyle(8);
  if (!keep9)
    DeleteStyle(9);
}
