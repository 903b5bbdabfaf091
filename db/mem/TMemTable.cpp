/*
 * Stores typed rows in a private in-memory SQLite database and walks them with a cursor. A table
 * object keeps only the rowids of its rows and a position among them; the cell values stay in
 * SQLite and are fetched one at a time. Append checks the field list, converts each value while
 * binding it and adds the new rowid to the list, and Field goes the other way, from position to
 * rowid to a typed value. Open must come before Append and Field, since it creates the table when
 * needed and loads the rowids. Failures surface as db::EDatabaseError.
 */
#include "db/mem/TMemTable.h"

#include "db/EDatabaseError.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cassert>
#include <climits>

using namespace Qt::StringLiterals;

namespace mem {

namespace {

// Names cannot be bound as parameters, so they go into the SQL text quoted, with inner quotes
// doubled: a"b becomes "a""b". This also admits spaces and reserved words as names.
QByteArray QuotedName(const QString& name)
{
  QString quoted = name;
  quoted.replace(u'"', u"\"\""_s);
  return '"' + quoted.toUtf8() + '"';
}

QString SqliteError(sqlite3* db)
{
  return QString::fromUtf8(sqlite3_errmsg(db));
}

// Owns one prepared statement.
class Statement
{
public:
  Statement(sqlite3* db, const QByteArray& sql) : FDb(db)
  {
    // On failure SQLite leaves FStmt null, so throwing here, where the destructor will not run,
    // leaks nothing. Only the first statement of the text is compiled.
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &FStmt, nullptr) != SQLITE_OK)
      throw db::EDatabaseError(u"Memory table: "_s + SqliteError(db));
  }
  ~Statement() { sqlite3_finalize(FStmt); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return FStmt; }
  // SQLITE_ROW or SQLITE_DONE; anything else raises.
  int Step()
  {
    const int rc = sqlite3_step(FStmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      throw db::EDatabaseError(u"Memory table: "_s + SqliteError(FDb));
    return rc;
  }

private:
  sqlite3* FDb;
  sqlite3_stmt* FStmt = nullptr;
};

void Exec(sqlite3* db, const QByteArray& sql)
{
  Statement statement(db, sql);
  while (statement.Step() == SQLITE_ROW) {
  }
}

// Gives the column affinity. Decimals are TEXT because a numeric affinity would turn "12.50" into
// 12.5 and lose the scale.
const char* ColumnType(db::FieldType type)
{
  switch (type) {
    case db::FieldType::ftBoolean:
    case db::FieldType::ftSmallInt:
    case db::FieldType::ftInteger:
    case db::FieldType::ftLargeInt:
      return "INTEGER";
    case db::FieldType::ftFloat:
      return "REAL";
    case db::FieldType::ftBytes:
      return "BLOB";
    default:
      return "TEXT";
  }
}

// Binds a value converted to the field's type; raises (with the layer's conversion message) when
// it does not convert or does not fit.
void BindConverted(sqlite3_stmt* stmt, int position, const TMemField& field, const db::Value& value)
{
  if (value.IsNull()) {
    sqlite3_bind_null(stmt, position);
    return;
  }
  switch (field.Type) {
    case db::FieldType::ftBoolean:
      sqlite3_bind_int64(stmt, position, value.AsBoolean() ? 1 : 0);
      return;
    case db::FieldType::ftSmallInt: {
      // Read as 64 bits so that the range check sees the whole number: 40000 raises here instead
      // of wrapping to -25536.
      const qint64 v = value.AsLargeInt();
      if (v < SHRT_MIN || v > SHRT_MAX)
        throw db::EDatabaseError(u"%1 is not a valid 16-bit integer"_s.arg(v));
      sqlite3_bind_int64(stmt, position, v);
      return;
    }
    case db::FieldType::ftInteger:
      sqlite3_bind_int64(stmt, position, value.AsInteger());
      return;
    case db::FieldType::ftLargeInt:
      sqlite3_bind_int64(stmt, position, value.AsLargeInt());
      return;
    case db::FieldType::ftFloat:
      sqlite3_bind_double(stmt, position, value.AsFloat());
      return;
    case db::FieldType::ftDecimal: {
      const QString text = value.AsString().trimmed();
      bool ok = false;
      // The number itself is discarded; the parse only proves that the text is numeric. The
      // trimmed text is what gets stored, so " 12.50 " is kept as "12.50".
      text.toDouble(&ok);
      if (!ok)
        throw db::EDatabaseError(u"\"%1\" is not a valid decimal"_s.arg(value.AsString()));
      // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The UTF-8 buffer is a
      // temporary that is gone at the end of this statement, before the insert is stepped.
      sqlite3_bind_text(stmt, position, text.toUtf8().constData(), -1, SQLITE_TRANSIENT);
      return;
    }
    case db::FieldType::ftDateTime: {
      const QDateTime v = value.AsDateTime();
      if (!v.isValid())
        throw db::EDatabaseError(u"\"%1\" is not a valid date-time"_s.arg(value.AsString()));
      // Written without zone or offset, e.g. 2024-03-05T14:07:09.250, which ReadColumn parses back
      // as local time. The milliseconds are part of the format so that they survive the round
      // trip.
      sqlite3_bind_text(stmt, position,
                        v.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s).toUtf8().constData(), -1,
                        SQLITE_TRANSIENT);
      return;
    }
    case db::FieldType::ftDate: {
      const QDate v = value.AsDate();
      if (!v.isValid())
        throw db::EDatabaseError(u"\"%1\" is not a valid date"_s.arg(value.AsString()));
      sqlite3_bind_text(stmt, position, v.toString(u"yyyy-MM-dd"_s).toUtf8().constData(), -1,
                        SQLITE_TRANSIENT);
      return;
    }
    case db::FieldType::ftTime: {
      const QTime v = value.AsTime();
      if (!v.isValid())
        throw db::EDatabaseError(u"\"%1\" is not a valid time"_s.arg(value.AsString()));
      sqlite3_bind_text(stmt, position, v.toString(u"HH:mm:ss.zzz"_s).toUtf8().constData(), -1,
                        SQLITE_TRANSIENT);
      return;
    }
    case db::FieldType::ftBytes: {
      const QByteArray v = value.AsBytes();
      // constData() is not null even for an empty array, so empty bytes are stored as a
      // zero-length blob and stay distinct from NULL.
      sqlite3_bind_blob64(stmt, position, v.constData(), static_cast<sqlite3_uint64>(v.size()),
                          SQLITE_TRANSIENT);
      return;
    }
    case db::FieldType::ftString:
    case db::FieldType::ftUnknown:
      break;
  }
  const QString text = value.AsString();
  // size() counts UTF-16 units, not encoded bytes: "Müller" counts as 6 though its UTF-8 form has
  // 7 bytes, so it fits a field of size 6 and raises for size 5.
  if (field.Size > 0 && text.size() > field.Size)
    throw db::EDatabaseError(
        u"the text of %1 characters is longer than the field's %2"_s.arg(text.size())
            .arg(field.Size));
  const QByteArray utf8 = text.toUtf8();
  // The explicit length keeps text with an embedded zero character whole, where -1 would stop at
  // the first one.
  sqlite3_bind_text64(stmt, position, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                      SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The inverse of BindConverted: the field's type, not SQLite's storage class, decides how the cell
// is decoded, so a change to a stored format has to be made in both.
db::Value ReadColumn(sqlite3_stmt* stmt, int column, db::FieldType type)
{
  // Must come first, because SQLite's column readers turn NULL into 0 or empty data, which would
  // then look like a real value.
  if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
    return db::Value::Null(type);
  const auto text = [&] {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
  };
  switch (type) {
    case db::FieldType::ftBoolean:
      return db::Value::Boolean(sqlite3_column_int64(stmt, column));
    case db::FieldType::ftSmallInt:
      return db::Value::SmallInt(static_cast<qint16>(sqlite3_column_int64(stmt, column)));
    case db::FieldType::ftInteger:
      return db::Value::Integer(static_cast<qint32>(sqlite3_column_int64(stmt, column)));
    case db::FieldType::ftLargeInt:
      return db::Value::LargeInt(sqlite3_column_int64(stmt, column));
    case db::FieldType::ftFloat:
      return db::Value::Float(sqlite3_column_double(stmt, column));
    case db::FieldType::ftDecimal:
      return db::Value::Decimal(text());
    case db::FieldType::ftDateTime:
      return db::Value::DateTime(QDateTime::fromString(text(), Qt::ISODateWithMs));
    case db::FieldType::ftDate:
      return db::Value::Date(QDate::fromString(text(), Qt::ISODate));
    case db::FieldType::ftTime:
      return db::Value::Time(QTime::fromString(text(), Qt::ISODateWithMs));
    case db::FieldType::ftBytes: {
      const void* blob = sqlite3_column_blob(stmt, column);
      return db::Value::Bytes(
          QByteArray(static_cast<const char*>(blob), sqlite3_column_bytes(stmt, column)));
    }
    case db::FieldType::ftString:
    case db::FieldType::ftUnknown:
      break;
  }
  return db::Value::String(text());
}

}  // namespace

TMemDatabase::TMemDatabase() : FOwner(std::this_thread::get_id())
{
  // A private in-memory database; no mutex of SQLite's own, since one thread owns it.
  if (sqlite3_open_v2(":memory:", &FDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX |
                          SQLITE_OPEN_PRIVATECACHE,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it carries the message. The
    // text has to be copied before the close; the handle is null only when it could not be
    // allocated.
    const QString reason = FDb ? SqliteError(FDb) : u"out of memory"_s;
    sqlite3_close(FDb);
    throw db::EDatabaseError(u"Cannot create the memory database: "_s + reason);
  }
}

TMemDatabase::~TMemDatabase()
{
  AssertOwner();
  sqlite3_close_v2(FDb);
}

void TMemDatabase::AssertOwner() const
{
  // Compiled out when NDEBUG is defined, so release builds rely on callers keeping to the owning
  // thread.
  assert(std::this_thread::get_id() == FOwner && "memory database used by a foreign thread");
}

bool TMemDatabase::TableExists(const QString& name) const
{
  AssertOwner();
  Statement statement(FDb,
                      "select 1 from sqlite_master where type = 'table' and name = ?1 "
                      "collate nocase");
  const QByteArray utf8 = name.toUtf8();
  sqlite3_bind_text(statement.get(), 1, utf8.constData(), -1, SQLITE_TRANSIENT);
  return statement.Step() == SQLITE_ROW;
}

TMemTable::TMemTable(TMemDatabase& database, QString tableName, std::vector<TMemField> fields)
    : FDatabase(database), FTableName(std::move(tableName)), FFields(std::move(fields))
{
  // Only checks the definition; the database is not touched until Open. Each field is compared
  // with those before it, so "Id", "Name", "ID" raises at the third.
  int autoIncrements = 0;
  for (size_t i = 0; i < FFields.size(); ++i) {
    if (FFields[i].AutoIncrement)
      ++autoIncrements;
    for (size_t j = 0; j < i; ++j)
      if (FFields[j].Name.compare(FFields[i].Name, Qt::CaseInsensitive) == 0)
        Raise(u"field %1 is defined twice"_s.arg(FFields[i].Name));
  }
  if (autoIncrements > 1)
    Raise(u"a table has at most one auto-increment field"_s);
}

void TMemTable::Raise(const QString& message) const
{
  // The two-argument arg() substitutes both in one pass, so a "%1" or "%2" inside the table name
  // or message is left as it is.
  throw db::EDatabaseError(u"Memory table %1: %2"_s.arg(FTableName, message));
}

void TMemTable::CheckOpen(const char* operation) const
{
  if (!FActive)
    Raise(u"cannot %1 a closed table"_s.arg(QLatin1StringView(operation)));
}

bool TMemTable::Exists() const
{
  return FDatabase.TableExists(FTableName);
}

void TMemTable::CreateTable()
{
  QByteArray sql = "create table " + QuotedName(FTableName) + " (";
  for (size_t i = 0; i < FFields.size(); ++i) {
    const TMemField& field = FFields[i];
    if (i > 0)
      sql += ", ";
    sql += QuotedName(field.Name) + ' ';
    // An auto-increment field is declared INTEGER whatever its Type, as AUTOINCREMENT demands.
    // Such a column is an alias of the rowid, so its value equals the entry in FRowIds.
    sql += field.AutoIncrement ? "INTEGER PRIMARY KEY AUTOINCREMENT" : ColumnType(field.Type);
  }
  sql += ')';
  Exec(FDatabase.Handle(), sql);
}

// New rows get a rowid above the existing ones, so ordering by rowid restores the order of
// appending.
void TMemTable::ReadRowIds()
{
  FRowIds.clear();
  Statement statement(FDatabase.Handle(),
                      "select rowid from " + QuotedName(FTableName) + " order by rowid");
  while (statement.Step() == SQLITE_ROW)
    FRowIds.push_back(sqlite3_column_int64(statement.get(), 0));
}

void TMemTable::Open()
{
  FDatabase.AssertOwner();
  // Opening an open table changes nothing, not even the current row.
  if (FActive)
    return;
  if (!Exists())
    CreateTable();
  ReadRowIds();
  FRow = 0;
  // Set last, so that the table stays closed if creating it or reading the rowids raises.
  FActive = true;
}

// Drops only the cursor state; the rows stay in the database and the next Open finds them again.
void TMemTable::Close()
{
  FActive = false;
  FRowIds.clear();
  FRow = 0;
}

void TMemTable::DeleteTable()
{
  FDatabase.AssertOwner();
  Close();
  Exec(FDatabase.Handle(), "drop table if exists " + QuotedName(FTableName));
}

void TMemTable::EmptyTable()
{
  FDatabase.AssertOwner();
  if (!Exists())
    return;
  // Leaves the counter in sqlite_sequence alone: after rows 1 to 3 are deleted, the next
  // auto-increment value is 4. FActive is also kept, so an open table stays open, now at Eof.
  Exec(FDatabase.Handle(), "delete from " + QuotedName(FTableName));
  FRowIds.clear();
  FRow = 0;
}

void TMemTable::ResetAutoInc()
{
  FDatabase.AssertOwner();
  // SQLite keeps the counters of AUTOINCREMENT tables in sqlite_sequence, which exists once
  // such a table was created.
  if (!FDatabase.TableExists(u"sqlite_sequence"_s))
    return;
  Statement statement(FDatabase.Handle(),
                      "delete from sqlite_sequence where name = ?1 collate nocase");
  const QByteArray utf8 = FTableName.toUtf8();
  sqlite3_bind_text(statement.get(), 1, utf8.constData(), -1, SQLITE_TRANSIENT);
  // With its counter row gone, an emptied table numbers from 1 again.
  statement.Step();
}

// The constructor refuses names that differ only in case, so at most one field can match.
int TMemTable::FieldIndex(QStringView name) const
{
  for (size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

void TMemTable::Append(const std::vector<std::pair<int, db::Value>>& values)
{
  FDatabase.AssertOwner();
  CheckOpen("append to");
  QByteArray names, places;
  for (size_t k = 0; k < values.size(); ++k) {
    const int index = values[k].first;
    // The checks in this loop finish before a statement is prepared, so a refused field list
    // leaves both the table and the cursor unchanged.
    if (index < 0 || index >= FieldCount())
      Raise(u"there is no field %1"_s.arg(index));
    const TMemField& field = FFields[static_cast<size_t>(index)];
    if (field.ReadOnly || field.AutoIncrement)
      Raise(u"field %1 cannot be modified"_s.arg(field.Name));
    for (size_t j = 0; j < k; ++j)
      if (values[j].first == index)
        Raise(u"field %1 is given twice"_s.arg(field.Name));
    if (k > 0) {
      names += ", ";
      places += ", ";
    }
    names += QuotedName(field.Name);
    // Placeholders follow the position in values, not the field index: values for fields 2 and 0
    // name those two columns in that order with ?1 and ?2. The binding loop below relies on the
    // same numbering.
    places += '?' + QByteArray::number(static_cast<int>(k) + 1);
  }
  // SQLite does not accept empty column and value lists, so a row without values needs the
  // "default values" form.
  const QByteArray sql =
      values.empty()
          ? "insert into " + QuotedName(FTableName) + " default values"
          : "insert into " + QuotedName(FTableName) + " (" + names + ") values (" + places + ')';
  Statement statement(FDatabase.Handle(), sql);
  for (size_t k = 0; k < values.size(); ++k) {
    const TMemField& field = FFields[static_cast<size_t>(values[k].first)];
    try {
      BindConverted(statement.get(), static_cast<int>(k) + 1, field, values[k].second);
    } catch (const db::EDatabaseError& error) {
      // Adds the table and field to the conversion message. The insert has not been stepped yet,
      // so no row is stored.
      Raise(u"field %1: %2"_s.arg(field.Name, error.Message()));
    }
  }
  statement.Step();
  // Has to follow the insert directly, since it reports the connection's latest insert, whichever
  // table that was.
  FRowIds.push_back(sqlite3_last_insert_rowid(FDatabase.Handle()));
  FRow = RecordCount() - 1;
}

// Stops one past the last row, which is the Eof position: with 3 rows, FRow goes 0, 1, 2, 3 and
// stays at 3.
void TMemTable::Next()
{
  if (FRow < RecordCount())
    ++FRow;
}

// Runs one query per call, for a single cell of the current row.
db::Value TMemTable::Field(int index) const
{
  FDatabase.AssertOwner();
  CheckOpen("read");
  if (index < 0 || index >= FieldCount())
    Raise(u"there is no field %1"_s.arg(index));
  const TMemField& field = FFields[static_cast<size_t>(index)];
  // Guards the FRowIds lookup below: in an empty table or past the last row there is no rowid to
  // take, and the caller gets a NULL of the field's type.
  if (Eof())
    return db::Value::Null(field.Type);
  Statement statement(FDatabase.Handle(), "select " + QuotedName(field.Name) + " from " +
                                              QuotedName(FTableName) + " where rowid = ?1");
  sqlite3_bind_int64(statement.get(), 1, FRowIds[static_cast<size_t>(FRow)]);
  // The rowid list is this object's own copy, so a row may have been deleted through another table
  // object on the same database; it then reads as NULL.
  if (statement.Step() != SQLITE_ROW)
    return db::Value::Null(field.Type);
  return ReadColumn(statement.get(), 0, field.Type);
}

db::Value TMemTable::FieldByName(QStringView name) const
{
  const int index = FieldIndex(name);
  // An unknown name raises here even on a closed table; the open check comes after it, in Field.
  if (index < 0)
    Raise(u"field '%1' not found"_s.arg(name));
  return Field(index);
}

}  // namespace mem
