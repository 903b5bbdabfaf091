/*
 * Feeds SQL texts to ScanSql and compares the parameter names, the macro names and the number of
 * statements it finds. No database is involved; the cases mix real marks with look-alikes in
 * strings, comments and operators.
 */
#include "db/SqlScanner.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using db::ScanSql;

namespace {

QStringList Names(const std::vector<db::SqlScan::Token>& tokens)
{
  QStringList names;
  for (const auto& token : tokens)
    names.push_back(token.Name);
  return names;
}

// Segments without content are left out, so "select 1;;  ; -- only a comment" counts as 1.
int Statements(const db::SqlScan& scan)
{
  int n = 0;
  for (const auto& segment : scan.Statements)
    n += segment.HasContent ? 1 : 0;
  return n;
}

struct ScanCase
{
  const char* sql;
  QStringList params;
  QStringList macros;
  int statements;
};

}  // namespace

TEST(SqlScanner, FindsOnlyRealParametersMacrosAndStatements)
{
  // Names are listed in order of appearance with spelling and repeats kept: :A, :b, :A gives A, b,
  // A. Block comments nest, so :y and the semicolon stay inside theirs. An ampersand that starts a
  // line marks a macro, while y & 3 remains an operator.
  const std::vector<ScanCase> cases = {
      {"select :A, :b from t where x = :A", {u"A"_s, u"b"_s, u"A"_s}, {}, 1},
      {"select x::text, y::int4[] from t", {}, {}, 1},
      {"select '10:30:00' as t, 'it''s :x' as s", {}, {}, 1},
      {"select E'a\\' :x' as s, :y", {u"y"_s}, {}, 1},
      {"select \"col:x\" from \"t;u\"", {}, {}, 1},
      {"select $$ :x ; $$ as a, $fn$ :y $fn$ as b, :z", {u"z"_s}, {}, 1},
      {"select 1 -- :x ; &Y\n, 2 /* :y /* nested ; */ still */ , :z", {u"z"_s}, {}, 1},
      {"do $$ begin v := 1; end $$", {}, {}, 1},
      {"select arr[1:2] from t", {}, {}, 1},
      {"create temp table a (x int); insert into a values (:V); select * from a;", {u"V"_s}, {}, 3},
      {"select 1;;  ; -- only a comment\n", {}, {}, 1},
      {"select * from t where\n&B2B -- filter\n  &Market\nx = 1 and y & 3 = 1",
       {},
       {u"B2B"_s, u"Market"_s},
       1},
      {"select '\n&NotAMacro' as s", {}, {}, 1},
      {"select $1, a$b$ from t", {}, {}, 1},
  };
  for (const ScanCase& c : cases) {
    const db::SqlScan scan = ScanSql(QString::fromUtf8(c.sql));
    EXPECT_EQ(Names(scan.Params), c.params) << c.sql;
    EXPECT_EQ(Names(scan.Macros), c.macros) << c.sql;
    EXPECT_EQ(Statements(scan), c.statements) << c.sql;
  }
}
