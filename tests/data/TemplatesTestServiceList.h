#pragma once

// Shared by the tests of the two templates that price from the package's services
// (Style3Qry, TourIndexOnlyHotelQry): running a template as its worker does, the prices of a
// document by UKey, and the session's working tables.

#include "tests/data/TemplatesTest.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <optional>
#include <pugixml.hpp>

namespace service_list_test {

struct Call
{
  int CatPackId = 12345;
  std::optional<QString> Hotel = QStringLiteral("ABC1");
  std::optional<QDateTime> MinCheckIn;
  std::optional<QDateTime> MaxCheckIn;
  int WithEB = 0;
};

struct Result
{
  bool HasDocument = false;
  QByteArray Document;
  int HasEB = -1;
};

// The values of the Price elements' attributes p_Names, joined by blanks, by UKey.
inline QMap<QString, QString> PricesByUKey(const QByteArray& document,
                                           std::initializer_list<const char*> names)
{
  pugi::xml_document doc;
  doc.load_buffer(document.constData(), static_cast<size_t>(document.size()));
  QMap<QString, QString> prices;
  for (const pugi::xpath_node& node : doc.select_nodes("//Price")) {
    QStringList values;
    for (const char* name : names)
      values << QString::fromUtf8(node.node().attribute(name).value());
    prices.insert(QString::fromUtf8(node.node().attribute("UKey").value()), values.join(u' '));
  }
  return prices;
}

}  // namespace service_list_test

template <typename Suite>
class ServiceListTest : public TemplateTest<Suite>
{
protected:
  using Call = service_list_test::Call;
  using Result = service_list_test::Result;

  void SetUp() override
  {
    TemplateTest<Suite>::SetUp();
    const QString name = QString::fromLatin1(Suite::kTemplate);
    FQuery = std::make_unique<db::Statement>(this->FConnection, SqlTemplate(name), name);
    FQuery->ParamByName(u"hasEB").SetInOut(true);
  }

  // Runs the template as a worker does: hasEB set before (here 1, so that the reset shows).
  Result Run(const Call& call)
  {
    db::Statement& q = *FQuery;
    q.ParamByName(u"CatPackId").SetInteger(call.CatPackId);
    if (call.Hotel)
      q.ParamByName(u"Hotel").SetString(*call.Hotel);
    else
      q.ParamByName(u"Hotel").SetNull(db::FieldType::ftString);
    for (const auto& [name, value] : {std::pair{QStringLiteral("MinCheckIn"), call.MinCheckIn},
                                      std::pair{QStringLiteral("MaxCheckIn"), call.MaxCheckIn}}) {
      if (value)
        q.ParamByName(name).SetDateTime(*value);
      else
        q.ParamByName(name).SetNull(db::FieldType::ftDateTime);
    }
    q.ParamByName(u"WithEB").SetSmallInt(static_cast<qint16>(call.WithEB));
    q.ParamByName(u"hasEB").SetSmallInt(1);
    Result result;
    result.HasDocument = q.ExecuteXml(result.Document);
    result.HasEB = q.ParamByName(u"hasEB").GetValue().AsInteger();
    return result;
  }

  // The number of rows of each table of the session's temporary schema, as "name=count", but
  // for the look-up cache, which is the run's.
  QStringList TableCounts()
  {
    db::Query names(this->FConnection, QStringLiteral(R"(
      select relname from pg_class where relnamespace = pg_my_temp_schema() and relkind = 'r'
        and relname <> 'lookups'
      order by relname)"));
    QStringList tables;
    for (names.Open(); !names.Eof(); names.Next())
      tables << names.FieldByName(u"relname").AsString();
    QStringList counts;
    for (const QString& table : tables) {
      db::Query q(this->FConnection,
                  QStringLiteral("select count(*) as n from pg_temp.%1").arg(table));
      q.Open();
      counts << table + u'=' + q.FieldByName(u"n").AsString();
    }
    return counts;
  }

  std::unique_ptr<db::Statement> FQuery;
};
