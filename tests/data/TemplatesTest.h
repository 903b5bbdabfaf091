#pragma once

#include "data/SqlTemplates.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "tests/support/DatabaseTest.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
  *os << '"' << text.toStdString() << '"';
}

// Shared by the tests of the export templates: a connection to the suite's own back office whose
// clock (hbxmlexport.now) stands at the suite's time, again after every reconnect, and the
// suite's fixture files under tests/data/<folder>. Derive as
//   class FooTest : public TemplateTest<FooTest>
// A suite may declare its own static constexpr const char* kClock ("yyyy-MM-dd hh:mm:ss") and
// kFixtures (the folder); without them the clock stands at 2030-01-15 10:00:00 and the fixtures
// are those of the TourIndex templates.
namespace templates_test {

inline constexpr const char* kClock = "2030-01-15 10:00:00";
inline constexpr const char* kFixtures = "tourindex";

inline QString FixturePath(const QString& folder, const QString& file)
{
  return QStringLiteral(HB_SOURCE_DIR "/tests/data/") + folder + u'/' + file;
}

inline QByteArray ReadFixture(const QString& folder, const QString& file)
{
  QFile f(FixturePath(folder, file));
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read fixture " + folder.toStdString() + "/" +
                             file.toStdString());
  return f.readAll();
}

// The document as the tests print it: one element per line, indented (the text as it is when it
// does not parse).
std::string Indented(const QByteArray& document);

// Compares a document with tests/data/<folder>/<name>.xml (one line; its final LF is not part of
// the document). A mismatch writes <name>.actual.xml into the build folder and reports the first
// differing offset with 60 bytes of context and both documents indented.
::testing::AssertionResult SameDocument(const QString& name, const QByteArray& actual,
                                        const QString& folder = QString::fromLatin1(kFixtures));

// Whether pugixml parses the document.
bool Parses(const QByteArray& document, std::string* error = nullptr);

}  // namespace templates_test

template <typename Suite>
class TemplateTest : public DatabaseTest<Suite>
{
protected:
  void SetUp() override
  {
    UseEmbeddedSessionScripts();
    FConnection.SetSettings(this->Db().Settings());
    FConnection.SetAfterConnect([clock = Clock()](db::Connection& connection) {
      db::Statement(connection, QStringLiteral("set hbxmlexport.now = '%1'").arg(clock)).Execute();
    });
    ASSERT_TRUE(FConnection.Open());
  }

  // The suite's clock and fixture folder.
  static QString Clock()
  {
    if constexpr (requires { Suite::kClock; })
      return QString::fromLatin1(Suite::kClock);
    else
      return QString::fromLatin1(templates_test::kClock);
  }
  static QString Fixtures()
  {
    if constexpr (requires { Suite::kFixtures; })
      return QString::fromLatin1(Suite::kFixtures);
    else
      return QString::fromLatin1(templates_test::kFixtures);
  }

  // Runs a fixture file (tests/data/<the suite's folder>/<file>) on the suite's database.
  void Load(const QString& file)
  {
    this->Db().Exec(QString::fromUtf8(templates_test::ReadFixture(Fixtures(), file)));
  }
  // Empties every back-office table that the fixtures fill (and clears the market settings
  // they change), then loads the files in order.
  void Reload(std::initializer_list<QString> files)
  {
    this->Db().Exec(QStringLiteral(
        "truncate Location, LocalName, CurRate, Room, RoomAccom, Board, GrpRoom, GrpRoomDet, "
        "GrpBoard, GrpBoardDet, HotelCat, HotelRoom, HotelBoard, HotelAccom, HotelAccomPax, "
        "HotelFeed, HotelNetPrice, HotelSeason, Hotel, CatalogPack, CatPriceA, CatPriceP, "
        "CatPackAgency, CatPackPlan, CatHotelChd, HolPackPlan, HolPackSer, GrpHolPackDet, PasEB, "
        "PasEBPer, PasEBHot, CatPriceSPO, CatPriceSPOVal, CatPriceSPOSer, CatHotelSpo, AirLine, "
        "Airport, Flight, FlightDay, CatXMLExp, CatXMLExpDet, CatXMLExpDetBatch restart identity; "
        "update ParamPrice set PLAdlCap = null, PLChdCap = null; "
        "update ParamSystem set HbQM_XMLMaxAdl = null, HbQM_XMLMaxChd = null, "
        "HbQM_XMLMaxNight = null"));
    for (const QString& file : files)
      Load(file);
  }
  void Exec(const QString& sql) { this->Db().Exec(sql); }
  QString Scalar(const QString& sql) { return this->Db().Scalar(sql); }

  // (Re)builds pg_temp.Flights of a package on the test connection, as a worker does whenever
  // the package changes.
  void BuildFlights(int catPackId)
  {
    db::Statement create(FConnection, SqlTemplate(QStringLiteral("TmpFlightQry")),
                         QStringLiteral("TmpFlightQry"));
    create.Execute();
    db::Statement fill(FConnection, SqlTemplate(QStringLiteral("InsTmpFlight")),
                       QStringLiteral("InsTmpFlight"));
    fill.ParamByName(u"CatPackID").SetInteger(catPackId);
    fill.Execute();
  }

  db::Connection FConnection;
};
