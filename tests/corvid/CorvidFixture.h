#pragma once

#include "corvid/provider/TDatabaseManager.h"
#include "corvid/provider/TGlobalVars.h"
#include "data/SqlTemplates.h"
#include "db/Statement.h"
#include "tests/support/DatabaseTest.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>

#include <memory>
#include <vector>

// The shared fixture of the Corvid tests: a database copied from the demo back office with the
// rows of tests/data/corvid/seed.sql, a connection whose sessions see the clock
// (hbxmlexport.now) bound as the providers' data connection, a home folder, the statements the
// connection ran, and the event log.
template <typename Suite>
class CorvidFixture : public DatabaseTest<Suite>
{
public:
  static void PrepareDatabase(TestDatabase& db) { db.Exec(ReadText(u"seed.sql")); }

  static QString ReadText(QStringView name)
  {
    QFile file(QStringLiteral(HB_SOURCE_DIR "/tests/data/corvid/") + name.toString());
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("cannot read tests/data/corvid/" + name.toString().toStdString());
    return QString::fromUtf8(file.readAll());
  }

public:
  using DatabaseTest<Suite>::Db;

  void SetUp() override
  {
    UseEmbeddedSessionScripts();
    Sessions().Clear();
    FConnection = std::make_unique<db::Connection>(QStringLiteral("corvid-test"));
    FConnection->SetSettings(Db().Settings());
    FConnection->SetAfterConnect([this](db::Connection& c) {
      db::Statement set(c, QStringLiteral("select set_config('hbxmlexport.now', :Now, false)"),
                        QStringLiteral("SetNow"));
      set.ParamByName(u"Now").SetString(FNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
      set.Execute();
    });
    FConnection->SetObserver([this](const db::StatementEvent& event) {
      if (event.Before)
        FStatements.push_back(event.Component);
    });
    FScope = std::make_unique<TDataConnectionScope>(*FConnection, [this] { return FNow; });
  }

  void TearDown() override
  {
    FScope.reset();
    FConnection.reset();
    Sessions().Clear();
  }

  QDateTime FNow{QDate(2019, 3, 21), QTime(3, 0, 15)};
  std::unique_ptr<db::Connection> FConnection;
  std::unique_ptr<TDataConnectionScope> FScope;
  std::vector<QString> FStatements;
  TempFolder FHome;
  EventLogCapture FLog;
};
