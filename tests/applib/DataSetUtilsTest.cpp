/*
 * Tests the in-memory table and the helpers that open, close, copy and empty the data sets of a
 * module. The memory tables live in a TMemDatabase and are found there by name, so several table
 * objects can work on the same rows. The helpers run against a module that mixes real PostgreSQL
 * queries with such a table, and against the program's own data module. Much of the checking
 * concerns state after a failure: row counts, positions, and which sets are open.
 */
#include "applib/DataSetUtils.h"
#include "data/TDM.h"
#include "db/EDatabaseError.h"
#include "db/mem/TMemTable.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}
using db::FieldType;
using mem::TMemField;
using mem::TMemTable;

namespace {

// The style-5 work pool's shape: an auto-increment id and the copied fields.
std::vector<TMemField> PoolFields()
{
  // ID carries the auto-increment flag and Hotel holds at most 10 characters. Tests below address
  // CatPackID by its index 1, so the first two fields must keep their places.
  return {{u"ID"_s, FieldType::ftInteger, 0, false, true}, {u"CatPackID"_s, FieldType::ftInteger},
          {u"Hotel"_s, FieldType::ftString, 10},           {u"Active"_s, FieldType::ftBoolean},
          {u"MinCheckIn"_s, FieldType::ftDateTime},        {u"Nights"_s, FieldType::ftSmallInt}};
}

}  // namespace

// ---- The memory table ----

TEST(TMemTable, ValuesConvertToTheFieldTypeAndTextIsNeverCut)
{
  mem::TMemDatabase database;
  TMemTable table(database, u"Values"_s, PoolFields());
  table.Open();
  struct Case
  {
    const char* Field;
    db::Value In;
    bool Accepted;
    db::Value Stored;
  };
  // A leap day with a fraction of a second, so that a conversion dropping the 120 ms would be
  // noticed.
  const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 120));
  // Text is trimmed before it becomes a number, and "12.00" is accepted as the whole number 12.
  // 2^40 does not fit an integer, nor 40000 a small integer, whose limit is 32767. "ÄÖÜ-12345!"
  // has exactly 10 characters though 13 bytes in UTF-8, so the size counts characters;
  // "ELEVEN-CHAR" has 11 and is refused, not shortened. A NULL takes on the type of its field.
  const Case cases[] = {
      {"catpackid", db::Value::String(u" 42 "_s), true, db::Value::Integer(42)},
      {"CatPackID", db::Value::Decimal(u"12.00"_s), true, db::Value::Integer(12)},
      {"CatPackID", db::Value::String(u"x"_s), false, {}},
      {"CatPackID", db::Value::LargeInt(1LL << 40), false, {}},
      {"Hotel", db::Value::String(u"ÄÖÜ-12345!"_s), true, db::Value::String(u"ÄÖÜ-12345!"_s)},
      {"Hotel", db::Value::String(u"ELEVEN-CHAR"_s), false, {}},
      {"Hotel", db::Value::Integer(7), true, db::Value::String(u"7"_s)},
      {"Active", db::Value::String(u"N"_s), true, db::Value::Boolean(false)},
      {"Active", db::Value::Integer(1), true, db::Value::Boolean(true)},
      {"Active", db::Value::String(u"maybe"_s), false, {}},
      {"MinCheckIn", db::Value::DateTime(when), true, db::Value::DateTime(when)},
      {"MinCheckIn", db::Value::String(u"2024-02-29T23:59:58.120"_s), true,
       db::Value::DateTime(when)},
      {"MinCheckIn", db::Value::String(u"soon"_s), false, {}},
      {"Nights", db::Value::Integer(40000), false, {}},
      {"Nights", db::Value::Null(FieldType::ftString), true,
       db::Value::Null(FieldType::ftSmallInt)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    const int before = table.RecordCount();
    const int field = table.FieldIndex(QString::fromLatin1(c.Field));
    ASSERT_GE(field, 0);
    if (!c.Accepted) {
      EXPECT_THROW(table.Append({{field, c.In}}), db::EDatabaseError);
      // A refused value must not leave a half-filled row behind.
      EXPECT_EQ(table.RecordCount(), before);
      continue;
    }
    table.Append({{field, c.In}});
    ASSERT_EQ(table.RecordCount(), before + 1);
    // RecNo counts from 0, so the count before the append is the number of the new row.
    EXPECT_EQ(table.RecNo(), before);  // the new row is current
    EXPECT_EQ(table.Field(field), c.Stored);
  }
  // The auto-increment field belongs to the table: giving it a value is an error, even one that is
  // not taken yet.
  EXPECT_THROW(table.Append({{table.FieldIndex(u"id"), db::Value::Integer(5)}}),
               db::EDatabaseError);
}

TEST(TMemTable, RowsKeepTheirOrderAndTheCounterRestartsOnlyWhenReset)
{
  mem::TMemDatabase database;
  TMemTable table(database, u"Pool"_s, PoolFields());
  EXPECT_THROW(table.Append({}), db::EDatabaseError);  // closed
  table.Open();
  for (int i = 1; i <= 3; ++i)
    table.Append({{1, db::Value::Integer(i * 10)}});
  std::vector<int> ids, packs;
  for (table.First(); !table.Eof(); table.Next()) {
    ids.push_back(table.FieldByName(u"id").AsInteger());
    packs.push_back(table.FieldByName(u"CATPACKID").AsInteger());
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(packs, (std::vector<int>{10, 20, 30}));

  // Another table object over the same table sees the rows.
  TMemTable again(database, u"POOL"_s, PoolFields());
  again.Open();
  EXPECT_EQ(again.RecordCount(), 3);

  // Emptying removes the rows and keeps the counter: after 1, 2 and 3 the next ID is 4. With
  // ResetAutoInc after the emptying it is 1 again.
  table.EmptyTable();
  table.Append({});
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 4);
  table.EmptyTable();
  table.ResetAutoInc();
  table.Append({});
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 1);

  // Deleting closes this table object as well and takes the name out of the database.
  table.DeleteTable();
  EXPECT_FALSE(table.Active());
  EXPECT_FALSE(database.TableExists(u"pool"_s));
}

// ---- The module-wide helpers ----

class DataSetUtilsTest : public DatabaseTest<DataSetUtilsTest>
{
protected:
  // A module of tagged real queries, a memory table and a connection, in declaration order.
  struct TestModule : TDataModule
  {
    // Tag 1 marks a query and the memory table, tag 2 the query that cannot open, so each group
    // can be opened by itself.
    explicit TestModule(const db::ConnectionSettings& settings)
    {
      Connection.SetSettings(settings);
      Tagged.Tag = 1;
      BadTagged.Tag = 2;
      Pool.Tag = 1;
    }
    // The helpers take the module's sets from this list; a set missing here would be neither
    // opened nor closed by them.
    std::vector<db::DataSet*> DataSets() override
    {
      return {&Untagged, &Tagged, &BadTagged, &Pool};
    }

    // Members are built in declaration order and destroyed in reverse. The connection must
    // therefore stand before its queries, and Memory before Pool.
    db::Connection Connection;
    db::Query Untagged{Connection, u"select 1 as One"_s};
    db::Query Tagged{Connection, u"select 2 as Two"_s};
    // PostgreSQL allows an empty select list, so the error is the missing table (42P01) and not
    // the syntax.
    db::Query BadTagged{Connection, u"select from nowhere"_s};
    mem::TMemDatabase Memory;
    TMemTable Pool{Memory, u"Pool"_s, PoolFields()};
  };

  // Rows of a query as a memory table would get them from the search.
  static QString SearchSql()
  {
    // Nights is text here, so the copy has to convert it: '7' and '14' succeed, 'seven' cannot.
    // The quoted "HOTEL" keeps its capitals while PostgreSQL lowers the other names, which makes
    // the copy match names in differing case.
    return u"select * from (values "
           "(1, 101, 'H1', true, timestamp '2024-03-01 10:00', '7', 'extra'),"
           "(2, 102, null, null, null, '14', null),"
           "(3, 103, 'H3', false, timestamp '2024-03-03 00:00', 'seven', 'x')) "
           "as s(id, CatPackID, \"HOTEL\", active, MinCheckIn, Nights, Extra) order by id"_s;
  }
};

TEST_F(DataSetUtilsTest, OpenByTagOpensOnlyTheTaggedSetsAndPassesErrorsOn)
{
  TestModule module(Db().Settings());
  OpenDataSetsByTag(module, 1);
  EXPECT_FALSE(module.Untagged.Active());
  EXPECT_TRUE(module.Tagged.Active());
  EXPECT_EQ(module.Tagged.FieldByName(u"two").AsInteger(), 2);
  EXPECT_TRUE(module.Pool.Active());
  // Tag 1 must pass over this set; trying it would already have thrown above.
  EXPECT_FALSE(module.BadTagged.Active());

  try {
    OpenDataSetsByTag(module, 2);
    FAIL() << "no error";
  } catch (const db::EDatabaseError& error) {
    EXPECT_EQ(error.SqlState(), u"42P01"_s) << error.Message().toStdString();
  }
  EXPECT_FALSE(module.BadTagged.Active());
}

TEST_F(DataSetUtilsTest, CloseDropsTheMemoryTablesAndLeavesTheConnection)
{
  TestModule module(Db().Settings());
  module.Untagged.Open();
  module.Tagged.Open();
  module.Pool.Open();
  // A row in the pool makes sure that closing also drops a table that is not empty.
  module.Pool.Append({{1, db::Value::Integer(1)}});
  CloseDataModuleDataSets(module);
  for (db::DataSet* set : module.DataSets())
    EXPECT_FALSE(set->Active());
  EXPECT_FALSE(module.Pool.Exists());
  // The connection has to outlive the closing, so that the query below can open again without
  // further set-up.
  ASSERT_TRUE(module.Connection.Connected());
  module.Untagged.Open();
  EXPECT_EQ(module.Untagged.FieldByName(u"one").AsInteger(), 1);
}

TEST_F(DataSetUtilsTest, TheDataModuleHasNoTaggedSetsAndClosesItsQueryAtTheEnd)
{
  TempFolder home;
  TDM dm(nullptr, home.Path());
  ASSERT_TRUE(dm.Check_Server(Db().Settings().ServerName, Db().Name(), 1));
  // Opens nothing, because TmpQry is the module's one data set and does not carry tag 1.
  OpenDataSetsByTag(dm, 1);
  EXPECT_FALSE(dm.TmpQry.Active());
  ASSERT_EQ(dm.DataSets().size(), 1u);
  EXPECT_EQ(dm.DataSets()[0], &dm.TmpQry);
  dm.TmpQry.Open();
  CloseDataModuleDataSets(dm);
  EXPECT_FALSE(dm.TmpQry.Active());
  EXPECT_TRUE(dm.MSConnection.Connected());
}

TEST_F(DataSetUtilsTest, CopyMatchesNamesConvertsNullsAndStopsAtABadRow)
{
  db::Connection connection;
  connection.SetSettings(Db().Settings());
  db::Query search(connection, SearchSql());
  mem::TMemDatabase memory;
  TMemTable pool(memory, u"CopyOfHotelSearchExQry"_s, PoolFields());

  // Either set closed: false, nothing changed.
  pool.Open();
  // Here the pool is open and the query closed; the second call below has it the other way round.
  EXPECT_FALSE(CopyQueryToMemTable(search, pool));
  EXPECT_EQ(pool.RecordCount(), 0);
  pool.Close();
  search.Open();
  EXPECT_FALSE(CopyQueryToMemTable(search, pool));
  EXPECT_EQ(search.RecNo(), 0);
  pool.Open();

  // Leaves the first row on purpose. Row 1 must still arrive, so the copy has to go back to the
  // start by itself.
  search.Next();
  // Row 3's Nights "seven" is no number: the copy stops there, its error passes on.
  EXPECT_THROW(CopyQueryToMemTable(search, pool), db::EDatabaseError);
  // Rows 1 and 2 were complete before the error and stay; nothing of row 3 is kept.
  ASSERT_EQ(pool.RecordCount(), 2);
  // Even after the error both sets stand on their first row, so the checks below can read the pool
  // without moving it.
  EXPECT_EQ(search.RecNo(), 0);
  EXPECT_EQ(pool.RecNo(), 0);

  // Row 1: names matched without regard to case; "id" goes to no field (auto-increment), Extra
  // has none.
  EXPECT_EQ(pool.FieldByName(u"ID").AsInteger(), 1);
  EXPECT_EQ(pool.FieldByName(u"CatPackID").AsInteger(), 101);
  EXPECT_EQ(pool.FieldByName(u"Hotel").AsString(), u"H1"_s);
  EXPECT_TRUE(pool.FieldByName(u"Active").AsBoolean());
  EXPECT_EQ(pool.FieldByName(u"MinCheckIn").AsDateTime(),
            QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
  EXPECT_EQ(pool.FieldByName(u"Nights").AsInteger(), 7);
  // Row 2: NULL text and Boolean arrive as "" and false; other NULLs stay NULL.
  pool.Next();
  EXPECT_EQ(pool.FieldByName(u"ID").AsInteger(), 2);
  EXPECT_FALSE(pool.FieldByName(u"Hotel").IsNull());
  EXPECT_EQ(pool.FieldByName(u"Hotel").AsString(), u""_s);
  EXPECT_FALSE(pool.FieldByName(u"Active").IsNull());
  EXPECT_FALSE(pool.FieldByName(u"Active").AsBoolean());
  EXPECT_TRUE(pool.FieldByName(u"MinCheckIn").IsNull());
}

TEST_F(DataSetUtilsTest, EmptyMemTableRestartsTheCounter)
{
  mem::TMemDatabase memory;
  TMemTable pool(memory, u"Pool"_s, PoolFields());
  pool.Open();
  // Brings the counter to 3, so an ID of 4 after the emptying would mean that it had gone on.
  for (int i = 0; i < 3; ++i)
    pool.Append({{1, db::Value::Integer(i)}});

  // The flag says whether the table is open afterwards: false leaves it closed, and true opens it
  // again from that state.
  EmptyMemTable(pool, false);
  EXPECT_FALSE(pool.Active());
  EmptyMemTable(pool, true);
  ASSERT_TRUE(pool.Active());
  EXPECT_EQ(pool.RecordCount(), 0);
  pool.Append({{1, db::Value::Integer(9)}});
  EXPECT_EQ(pool.FieldByName(u"ID").AsInteger(), 1);
}
