// INVIANewQry, INVIAQry and INVIAFacPresQry: the group list of the INVIA runs, the INVIA price
// list of one group and the hotel's presentations. Documents are compared byte for byte with
// those under tests/data/invia (each case's arithmetic is in its .sql file).
//
// PostgreSQL writes characters outside ASCII in attribute values as character references
// ("&#x41D;"); the expected documents are written that way.

#include "tests/data/TemplatesTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <pugixml.hpp>
#include <vector>

using namespace Qt::StringLiterals;
using templates_test::Parses;
using templates_test::SameDocument;

namespace {

struct Group
{
  QString Hotel = u"ABC1"_s;
  QString HolPack = u"PK01"_s;
  QString Market = u"RU"_s;
  QString Operator = u"OP1"_s;
  QString ImageFilesUrl = u"http://img/"_s;
  int HotelRecId = 12;
  QString Macro;
};

struct Priced
{
  bool HasDocument = false;
  QByteArray Document;
  int HasEB = -1;
  int HasPrice = -1;
};

}  // namespace

class INVIATemplatesTest : public TemplateTest<INVIATemplatesTest>
{
public:
  static constexpr const char* kFixtures = "invia";

protected:
  // The worker's photo list on the test connection: pg_temp.FileList holding the names.
  void Photos(std::initializer_list<const char*> names)
  {
    db::Statement(FConnection,
                  u"create temporary table if not exists pg_temp.FileList "
                  u"(Line varchar(512))"_s)
        .Execute();
    db::Statement(FConnection, u"truncate pg_temp.FileList"_s).Execute();
    for (const char* name : names) {
      db::Statement insert(FConnection, u"insert into pg_temp.FileList (Line) values (:Line)"_s);
      if (name)
        insert.ParamByName(u"Line").SetString(QString::fromUtf8(name));
      else
        insert.ParamByName(u"Line").SetNull(db::FieldType::ftString);
      insert.Execute();
    }
  }

  bool HasFileList()
  {
    db::Query q(FConnection, u"select to_regclass('pg_temp.filelist') is not null as there"_s);
    q.Open();
    return q.FieldByName(u"there").AsBoolean();
  }

  // Runs INVIAQry as the worker does: hasEB and hasPrice in-out with the start values 0 and 1
  // (here 1 and 0, so that the template's own values show).
  Priced Price(const Group& group)
  {
    db::Statement q(FConnection, SqlTemplate(u"INVIAQry"_s), u"INVIAQry"_s);
    q.ParamByName(u"hasEB").SetInOut(true);
    q.ParamByName(u"hasPrice").SetInOut(true);
    q.SetMacro(u"INVIAMacro", group.Macro);
    q.ParamByName(u"Hotel").SetString(group.Hotel);
    q.ParamByName(u"HolPack").SetString(group.HolPack);
    q.ParamByName(u"Market").SetString(group.Market);
    q.ParamByName(u"Operator").SetString(group.Operator);
    q.ParamByName(u"ImageFilesUrl").SetString(group.ImageFilesUrl);
    q.ParamByName(u"HotelRecId").SetInteger(group.HotelRecId);
    q.ParamByName(u"hasEB").SetSmallInt(1);
    q.ParamByName(u"hasPrice").SetSmallInt(0);
    Priced result;
    result.HasDocument = q.ExecuteXml(result.Document);
    result.HasEB = q.ParamByName(u"hasEB").GetValue().AsInteger();
    result.HasPrice = q.ParamByName(u"hasPrice").GetValue().AsInteger();
    return result;
  }
};

TEST_F(INVIATemplatesTest, DocumentsFollowTheRules)
{
  struct Case
  {
    const char* document;
    std::vector<QString> fixtures;
    const char* change;
    int hasEB;
  };
  const Case cases[] = {
      {"basic", {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Reload({u"base.sql"_s});
    for (const QString& file : c.fixtures)
      Load(file);
    if (*c.change)
      Exec(QString::fromLatin1(c.change));
    Photos({"b_L.JPG", "B_L.JPG", nullptr});
    const Priced p = Price(Group());
    EXPECT_TRUE(p.HasDocument);
    EXPECT_TRUE(SameDocument(QString::fromLatin1(c.document), p.Document, Fixtures()));
    std::string error;
    EXPECT_TRUE(Parses(p.Document, &error)) << error;
    EXPECT_EQ(p.HasEB, c.hasEB);
    EXPECT_EQ(p.HasPrice, 1);
    // The photo list goes with the document.
    EXPECT_FALSE(HasFileList());
  }
}
