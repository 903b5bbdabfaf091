/*
 * Runs Statement against a live server to fetch XML documents, feed a result column back into a
 * parameter, and record what each statement of a text did. Statements run in order, each with its
 * own outcome and observer events, and the first failure ends the run with an exception.
 * Parameters keep their values, so a statement can be executed again as it stands.
 */
#include "db/EDatabaseError.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "tests/support/DatabaseTest.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using db::Connection;
using db::Statement;

class StatementTest : public DatabaseTest<StatementTest>
{
protected:
  void SetUp() override
  {
    FConnection.SetSettings(Db().Settings());
    ASSERT_TRUE(FConnection.Open());
  }
  Connection FConnection;
};

TEST_F(StatementTest, DocumentArrivesByteForByte)
{
  // Text content keeps its UTF-8 characters; attribute values are escaped by the server (it
  // writes characters outside ASCII there as character references).
  Statement xml(FConnection,
                u"select xmlelement(name \"Hotel\", xmlattributes(:Code as \"Code\", "
                ":Price as \"Price\"), :Name) as doc"_s);
  xml.ParamByName(u"Code").SetString(u"A&<\"B"_s);
  xml.ParamByName(u"Price").SetDecimal(u"12.50"_s);
  xml.ParamByName(u"Name").SetString(u"Köln & <Мир> Ü"_s);
  // The array is not empty at the start, which shows that ExecuteXml appends and leaves existing
  // bytes alone.
  QByteArray bytes("prefix|");
  ASSERT_TRUE(xml.ExecuteXml(bytes));
  EXPECT_EQ(bytes, QByteArray("prefix|<Hotel Code=\"A&amp;&lt;&quot;B\" Price=\"12.50\">"
                              "K\xC3\xB6ln &amp; &lt;\xD0\x9C\xD0\xB8\xD1\x80&gt; \xC3\x9C"
                              "</Hotel>"));

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(xml.ExecuteXml(buffer));
  // Skips the 7 bytes of "prefix|": the device must receive the same document as the array.
  EXPECT_EQ(buffer.data(), bytes.mid(7));
}

TEST_F(StatementTest, NoDocumentWritesNothing)
{
  // There are three ways to have no document: a null value, a result without rows, and a statement
  // that returns no result at all. Each gives false without an error and leaves the target
  // untouched.
  for (const QString& sql : {u"select null::xml as doc"_s, u"select 'x'::text as doc where false"_s,
                             u"create temp table if not exists Nothing (x int)"_s}) {
    Statement s(FConnection, sql);
    QByteArray bytes;
    EXPECT_FALSE(s.ExecuteXml(bytes)) << sql.toStdString();
    EXPECT_TRUE(bytes.isEmpty());
  }
}

TEST_F(StatementTest, InOutParameterTakesTheLastRowsColumn)
{
  // The column hasEB turns 0 into 1 and anything else into 0, so its value shows whether the
  // parameter was really updated between runs.
  Statement s(FConnection,
              u"select xmlelement(name \"A\") as doc, case when :hasEB = 0 then 1 else 0 end "
              "as \"hasEB\""_s);
  db::Param& hasEB = s.ParamByName(u"HASEB");
  // An in-out parameter is sent like any other and then takes the value of the result column with
  // its name. The first run sends 0 and stores 1; the second sends that 1 and stores 0.
  hasEB.SetInOut(true);
  hasEB.SetInteger(0);
  QByteArray bytes;
  ASSERT_TRUE(s.ExecuteXml(bytes));
  EXPECT_EQ(bytes, QByteArray("<A/>"));
  EXPECT_EQ(hasEB.GetValue().AsInteger(), 1);
  s.Execute();
  EXPECT_EQ(hasEB.GetValue().AsInteger(), 0);
}

TEST_F(StatementTest, CountsChangedRowsPerStatement)
{
  Statement s(FConnection,
              u"create temp table if not exists Counted (x integer);\n"
              "delete from pg_temp.Counted;\n"
              "insert into pg_temp.Counted select generate_series(1, 3);\n"
              "update pg_temp.Counted set x = x + 10 where x >= :From;\n"
              "select * from pg_temp.Counted"_s);
  // The inserted rows are 1, 2 and 3, so a lower bound of 2 changes two of them, to 12 and 13.
  s.ParamByName(u"From").SetInteger(2);
  s.Execute();
  ASSERT_EQ(s.Outcomes().size(), 5u);
  EXPECT_EQ(s.Outcomes()[2].CommandTag, u"INSERT"_s);
  EXPECT_EQ(s.Outcomes()[2].RowsAffected, 3);
  EXPECT_EQ(s.Outcomes()[3].CommandTag, u"UPDATE"_s);
  EXPECT_EQ(s.Outcomes()[4].CommandTag, u"SELECT"_s);
  // The three rows read by the final select are not added to the total.
  EXPECT_EQ(s.RowsAffected(), 3 + 2);
}

TEST_F(StatementTest, FailingStatementRaisesAndKeepsEarlierEffects)
{
  // The statements do not share one transaction: the first insert stays although the second fails.
  Statement s(FConnection,
              u"create temp table if not exists Partial (x integer);\n"
              "insert into pg_temp.Partial values (1);\n"
              "insert into pg_temp.Partial values ('not a number')"_s);
  try {
    s.Execute();
    FAIL() << "no error";
  } catch (const db::EDatabaseError& e) {
    // PostgreSQL uses this code for text that cannot be read as the required type.
    EXPECT_EQ(e.SqlState(), u"22P02"_s);
  }
  db::Query q(FConnection, u"select count(*) as n from pg_temp.Partial"_s);
  q.Open();
  EXPECT_EQ(q.FieldByName(u"n").AsInteger(), 1);
}

TEST_F(StatementTest, ObserverSeesEachStatementBeforeAndAfter)
{
  std::vector<db::StatementEvent> events;
  FConnection.SetObserver([&](const db::StatementEvent& e) { events.push_back(e); });
  Statement s(FConnection, u"select 1;\nselect * from no_such_relation"_s, u"TwoSteps"_s);
  EXPECT_THROW(s.Execute(), db::EDatabaseError);
  // The observer refers to the local events, so it is removed before later statements could add to
  // the list.
  FConnection.SetObserver({});
  // Two statements give a before and an after event each. Index starts at 0, so events[2], from
  // the second statement, has 1. The after event of the failing statement arrives as well, with Ok
  // false and the error text, even though Execute throws.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[0].Before);
  EXPECT_EQ(events[0].Component, u"TwoSteps"_s);
  EXPECT_EQ(events[0].BackendPid, FConnection.BackendPid());
  EXPECT_FALSE(events[1].Before);
  EXPECT_TRUE(events[1].Ok);
  EXPECT_EQ(events[2].Index, 1);
  EXPECT_FALSE(events[3].Ok);
  EXPECT_TRUE(events[3].Error.contains(u"no_such_relation"_s));
}
