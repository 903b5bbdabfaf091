#include "corvid/provider/TDatabaseManager.h"
#include "tests/corvid/CorvidFixture.h"

#include <gtest/gtest.h>

namespace {

class TDatabaseManagerTest : public CorvidFixture<TDatabaseManagerTest>
{
};

// The rendered document without its declaration.
QString Rendered(const QString& sql, const QString& root = QStringLiteral("X"))
{
  auto query = TDatabaseManager::CreateDataSet(sql, true);
  const IXMLNode node = TDatabaseManager::DataSetToXML(*query, root);
  QString text = QString::fromUtf8(node.OwnerDocument().SaveToBytes());
  return text.mid(text.indexOf(u"?>") + 2);
}

TEST_F(TDatabaseManagerTest, RendersEachColumnTypeAsTheFeedReadsIt)
{
  struct Case
  {
    const char* Select;
    const char* Xml;
  };
  const Case cases[] = {
      {"select null::date as \"D\", timestamp '1899-12-30 10:15' as \"T\", 2.5::float8 as \"F\", "
       "true as \"B\", 1 as \"1st col\"",
       "<X><ROW><D isEmpty=\"1\"/><T>T10:15:00.000</T><F>2.5</F><B>1</B><zst_col>1</zst_col>"
       "</ROW></X>"},
      {"select 'a b'::text as \"t\", 'x'::varchar as \"v\", 'c'::char(3) as \"c\", "
       "'n'::name as \"n\", ''::text as \"e\"",
       "<X><ROW><t>a b</t><v>x</v><c>c  </c><n>n</n><e/></ROW></X>"},
      {"select 7::int2 as \"s\", 9000000000::int8 as \"l\", 12.50::numeric(6,2) as \"d\", "
       "0.1::float4 as \"f\", 1e20::float8 as \"g\"",
       "<X><ROW><s>7</s><l>9000000000</l><d>12.5</d><f>0.1</f><g>1e+20</g>"
       "</ROW></X>"},
      {"select date '2019-03-21' as \"d\", time '03:00:15.123456' as \"t\", "
       "timestamp '2019-10-31 23:59:58.9876' as \"ts\", false as \"b\", '\\x0102'::bytea as "
       "\"y\"",
       "<X><ROW><d>2019-03-21</d><t>03:00:15.123</t><ts>2019-10-31T23:59:58.987</ts><b>0</b>"
       "<y>AQI=</y></ROW></X>"},
      {"select g as \"RecID\" from generate_series(1, 2) g",
       "<X><ROW><RecID>1</RecID></ROW>"
       "<ROW><RecID>2</RecID></ROW></X>"},
      {"select 1 as \"a\" where false", "<X/>"},
      {"select 'Vysoké Tatry <&>' as \"Name\"",
       "<X><ROW><Name>Vysoké Tatry &lt;&amp;&gt;</Name></ROW></X>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rendered(QString::fromUtf8(c.Select)).toStdString(), c.Xml) << c.Select;
}

TEST_F(TDatabaseManagerTest, RenderingErrorsNameTheirCause)
{
  auto query = TDatabaseManager::CreateDataSet(QStringLiteral("select 1 as \"a\""), true);
  for (const char* blank : {"", "  "}) {
    try {
      TDatabaseManager::DataSetToXML(*query, QString::fromLatin1(blank));
      ADD_FAILURE() << "a blank root name was accepted";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "DatasetToXMLString: rootTag must not be empty");
    }
  }
  auto zoned = TDatabaseManager::CreateDataSet(
      QStringLiteral("select 1 as \"A\", timestamptz '2019-03-21 03:00+00' as \"Z\""), true);
  try {
    TDatabaseManager::DataSetToXML(*zoned, QStringLiteral("X"));
    ADD_FAILURE() << "timestamptz was rendered";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Unsupported column type in column Z");
  }
}

TEST_F(TDatabaseManagerTest, ArgumentsPairNamesWithValues)
{
  const QString sql = QStringLiteral(
      "select cast(:A as integer) as \"A\", cast(:B as varchar) is null as \"BNull\"");
  using db::Value;
  const auto S = [](const char* s) { return Value::String(QString::fromLatin1(s)); };

  auto query = TDatabaseManager::CreateDataSet(
      sql,
      {S("A"), Value::Integer(1), S("Unused"), Value::Integer(5), S("B"),
       Value::Null(db::FieldType::ftString), S("a"), Value::Integer(2)},
      true);
  EXPECT_EQ(query->FieldByName(u"A").AsInteger(), 2) << "a later pair of the same name wins";
  EXPECT_TRUE(query->FieldByName(u"BNull").AsBoolean());

  try {
    TDatabaseManager::CreateDataSet(sql, {S("A"), Value::Integer(1), S("B")}, true);
    ADD_FAILURE() << "three arguments were accepted";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Invalid dataset parameters.");
  }
}

TEST_F(TDatabaseManagerTest, NoBindingNoConnection)
{
  FScope.reset();
  try {
    TDatabaseManager::CreateDataSet(QStringLiteral("select 1"), true);
    ADD_FAILURE() << "a query ran without a binding";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "No data connection");
  }
}

}  // namespace
