// TmpFlightQry and InsTmpFlight: the session table pg_temp.Flights of one package.

#include "tests/data/TemplatesTest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Fills the session's flight table for a package and reads it back as one line of text per row.
// Flights orders by flight and date, the same two columns the index covers, so the expected lists
// are stable. One test checks the content, also when a second package follows in the same session,
// and the other checks the table itself in the PostgreSQL catalogue.
class FlightsTest : public TemplateTest<FlightsTest>
{
protected:
  // concat_ws leaves out NULL values, so a missing name makes the line one part shorter and the
  // comparison fails.
  QStringList Flights()
  {
    db::Query q(FConnection,
                uR"(
      select concat_ws('|', Flight, DepAir, ArrAir, DepCity, ArrCity,
                       to_char(Date, 'YYYY-MM-DD HH24:MI:SS'), DepTime, ArrTime, AirLine,
                       AirLineName, LatinAirLineName, AirLineCarCode, Airport, AirPortName,
                       LatinAirPortName, AirportCity, AirportCityCode, AirportCityName,
                       AirportCityLatinName, Direction) as f
      from pg_temp.Flights order by Flight, Date)"_s);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next())
      rows << q.FieldByName(u"f").AsString();
    return rows;
  }
};

TEST_F(FlightsTest, EachUsedFlightDayOfThePackageIsOneRow)
{
  Load(u"base.sql"_s);
  Load(u"flights.sql"_s);
  // Only days in use appear: XQ100 on 1 and 8 June, the return flight XQ101 on 8 and 15 June.
  // XQ200 lands at 01:20 after leaving at 21:05, and its row keeps the departure day.
  BuildFlights(12345);
  // Names are local in the market DE where the back office has them; Direction says whether
  // the flight leaves the package's departure city.
  const QString out =
      u"TXL|AYT|Berlin|Antalya|%1|XQ|Sonne <Air>|Sun & Air|XQ|TXL|"
      "Flughafen \"Tegel\"|Tegel|10|BER|Berlin|Berlin|Departure"_s;
  // The placeholder takes date, departure time and arrival time together, as these are the only
  // parts that differ between rows of one direction.
  const QString back =
      u"AYT|TXL|Antalya|Berlin|%1|XQ|Sonne <Air>|Sun & Air|XQ|AYT|"
      "Antalya Airport|Antalya Airport|20|AYT|Antalya (Türkei)|Antalya|Arrival"_s;
  EXPECT_EQ(Flights(),
            (QStringList{u"XQ100|"_s + out.arg(u"2030-06-01 00:00:00|08:30:00|12:45:00"_s),
                         u"XQ100|"_s + out.arg(u"2030-06-08 00:00:00|08:30:00|12:45:00"_s),
                         u"XQ101|"_s + back.arg(u"2030-06-08 00:00:00|14:00:00|16:10:00"_s),
                         u"XQ101|"_s + back.arg(u"2030-06-15 00:00:00|14:00:00|16:10:00"_s),
                         u"XQ200|"_s + out.arg(u"2030-06-01 00:00:00|21:05:00|01:20:00"_s)}));

  // The next package starts from an empty table; a package without flights leaves it empty.
  BuildFlights(99999);
  EXPECT_EQ(Flights(), QStringList{});
}

TEST_F(FlightsTest, TheTableIsTheSessionsOwnAndIndexed)
{
  // Run twice on purpose: the second run meets an existing table and must not fail.
  db::Statement create(FConnection, SqlTemplate(u"TmpFlightQry"_s), u"TmpFlightQry"_s);
  create.Execute();
  create.Execute();
  // The columns are joined in table order, not in index order, so this proves which columns are
  // indexed but not which one leads.
  db::Query q(FConnection,
              uR"(
    select c.relpersistence::text as persistence, n.nspname = pg_my_temp_schema()::regnamespace::text
             as own, (select string_agg(a.attname, ',' order by a.attnum)
                      from pg_index i join pg_attribute a on a.attrelid = c.oid
                       and a.attnum = any (i.indkey)
                      where i.indrelid = c.oid and i.indexrelid = 'pg_temp.MyIndex'::regclass)
             as keys
    from pg_class c join pg_namespace n on n.oid = c.relnamespace
    where c.oid = 'pg_temp.Flights'::regclass)"_s);
  q.Open();
  // PostgreSQL marks temporary relations with the letter t.
  EXPECT_EQ(q.FieldByName(u"persistence").AsString(), u"t"_s);
  EXPECT_TRUE(q.FieldByName(u"own").AsBoolean());
  // Lower case, because PostgreSQL folds unquoted names.
  EXPECT_EQ(q.FieldByName(u"keys").AsString(), u"flight,date"_s);
}
