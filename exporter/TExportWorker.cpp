/*
 * Opens the connections of one export run, hands over to the style's Run and takes everything down
 * again. Execute drives it: OpenConnection prepares each connection, AfterConnect sets up its
 * session, and then either ConnectFailed or Run follows. Release ends both paths.
 */
#include "exporter/TExportWorker.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/ScopeExit.h"
#include "db/Statement.h"
#include "exporter/Clock.h"

using namespace Qt::StringLiterals;

TExportWorker::TExportWorker(RunSettings settings) : FSettings(std::move(settings)) {}

TExportWorker::~TExportWorker()
{
  Release();
}

QString TExportWorker::ThreadName() const
{
  // "TPriceListXMLStyleEB1" -> "XMLStyleEB1": within the 15 characters Linux allows.
  QString name = FSettings.ClassName;
  // The 10 is the length of the prefix; a class name without it is returned whole, whatever its
  // length.
  if (name.startsWith(u"TPriceList"_s))
    name = name.mid(10);
  return name;
}

QDateTime TExportWorker::Now() const
{
  return FSettings.WorkerClock ? FSettings.WorkerClock->Now() : QDateTime::currentDateTime();
}

std::unique_ptr<db::Connection> TExportWorker::OpenConnection(const db::ConnectionSettings& pair,
                                                              Status& opened)
{
  auto connection = std::make_unique<db::Connection>(FSettings.ClassName);
  db::ConnectionSettings settings = pair;
  settings.ApplicationName = u"HbXmlExport"_s;
  settings.StatementTimeoutMs = 0;  // a large price list may take long
  connection->SetSettings(settings);
  // Set before Open, so that the first session also passes through AfterConnect.
  connection->SetAfterConnect([this](db::Connection& c) { AfterConnect(c); });
  connection->SetObserver(Observer);
  opened = connection->Open();
  return connection;
}

void TExportWorker::ConnectFailed(const Status& reason)
{
  LogServiceError(u"Connection error for %1."_s.arg(FSettings.ClassName));
  EventLog::Instance().Write(EventType::etWarning, kServiceName, reason.Message());
}

void TExportWorker::AfterConnect(db::Connection& connection)
{
  // Room for the templates' session tables, set before the session's first one (large price
  // lists then stay in memory).
  db::Statement buffers(connection, u"set temp_buffers = '64MB'"_s, u"SetTempBuffers"_s);
  buffers.Execute();
  if (!FSettings.WorkerClock || !FSettings.WorkerClock->IsFixed())
    return;
  // The last argument, false, makes the value last for the whole session rather than one
  // transaction.
  db::Statement set(connection, u"select set_config('hbxmlexport.now', :Now, false)"_s,
                    u"SetNow"_s);
  set.ParamByName(u"Now").SetString(
      FSettings.WorkerClock->Now().toString(u"yyyy-MM-dd HH:mm:ss"_s));
  set.Execute();
}

void TExportWorker::Release()
{
  // A command deallocates its prepared statements on its connection when it goes.
  FCommands.clear();
  FReadOnlyConnection.reset();
  FConnection.reset();
}

void TExportWorker::Execute()
{
  // Declared before the first open, so it also covers a failed connection and an exception leaving
  // Run.
  const ScopeExit release([this] { Release(); });
  Status opened;
  FConnection = OpenConnection(FSettings.MainConnection, opened);
  // The second open is tried only after the first succeeded and reuses its status, so the test
  // below covers both.
  if (opened && UsesReadOnlyConnection())
    FReadOnlyConnection = OpenConnection(FSettings.ReadOnlyConnection, opened);
  if (!opened) {
    ConnectFailed(opened);
    return;
  }
  Run();
}
