/*
 * Opens and closes one libpq session and tracks which thread owns it. EnsureOpen goes through Open
 * to Connect, which ends the old session, turns the settings into keyword and value lists and
 * stores the new handle once the server has accepted it. Open then runs the after-connect hook and
 * closes the session again if the hook throws a standard exception. Failures travel as a Status
 * until EnsureOpen turns them into an EDatabaseError.
 */
#include "db/Connection.h"

#include "db/EDatabaseError.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <libpq-fe.h>

#include <cassert>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {

namespace {

bool AllDigits(QStringView s)
{
  // An empty port is no port: "db1:" is not split and stays whole as the host.
  if (s.isEmpty())
    return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9')
      return false;
  return true;
}

// The session's TimeZone setting: the local zone, so that localtimestamp in the templates is the
// time the program shows and stamps into file names.
QString LocalZoneName()
{
  const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
  // The zone goes unquoted into the options string, where a blank separates options. A name that
  // does not match gives an empty result, and Connect then sends no TimeZone.
  static const QRegularExpression safe(u"^[A-Za-z0-9_+\\-/]+$"_s);
  return safe.match(zone).hasMatch() ? zone : QString();
}

// libpq's message without its trailing line break, on one line.
QString OneLine(const char* text)
{
  QString s = QString::fromUtf8(text).trimmed();
  s.replace(u"\r\n"_s, u" "_s);
  s.replace(u'\n', u' ');
  return s;
}

void DropNotice(void*, const char*) {}

}  // namespace

ServerAddress SplitServerName(const QString& serverName)
{
  const QString name = serverName.trimmed();
  ServerAddress address;
  if (name.startsWith(u'[')) {
    // "[::1]:5433" has its bracket at 4, so the host is "::1" and the port "5433".
    const qsizetype close = name.indexOf(u']');
    if (close > 0) {
      address.Host = name.mid(1, close - 1);
      const QString rest = name.mid(close + 1);
      if ((rest.startsWith(u':') || rest.startsWith(u',')) && AllDigits(QStringView(rest).mid(1)))
        address.Port = rest.mid(1);
      return address;
    }
  }
  // A comma wins over a colon, and a colon counts when it is the only one: "db1:5433" is split,
  // while the bare IPv6 address "fe80::1" stays whole.
  qsizetype cut = name.lastIndexOf(u',');
  if (cut < 0 && name.count(u':') == 1)
    cut = name.indexOf(u':');
  if (cut > 0 && AllDigits(QStringView(name).mid(cut + 1))) {
    address.Host = name.left(cut);
    address.Port = name.mid(cut + 1);
  } else {
    address.Host = name;
  }
  return address;
}

Connection::Connection(QString name) : FName(std::move(name)) {}

Connection::~Connection()
{
  Close();
}

void Connection::SetSettings(ConnectionSettings settings)
{
  FSettings = std::move(settings);
}

bool Connection::Connected() const
{
  return FHandle && PQstatus(FHandle) == CONNECTION_OK;
}

int Connection::BackendPid() const
{
  return FHandle ? PQbackendPID(FHandle) : 0;
}

bool Connection::IsOwnerThread() const
{
  // A default id means that nobody owns the connection, so any thread passes until Connect sets
  // the owner.
  return FOwner == std::thread::id() || FOwner == std::this_thread::get_id();
}

void Connection::AssertOwner() const
{
  assert(IsOwnerThread());
}

void Connection::Close()
{
  if (FHandle) {
    PQfinish(FHandle);
    FHandle = nullptr;
  }
  // A closed connection may be opened by another thread, which then owns it.
  FOwner = std::thread::id();
}

Status Connection::Connect()
{
  // The old session ends before anything is checked, so a failed Connect leaves the connection
  // closed.
  Close();
  // Without a database name libpq would pick one from the environment; a connection that was
  // never configured must not quietly reach some other database.
  if (FSettings.DataBaseName.isEmpty())
    return Status::Error(u"no database name is set"_s);
  const ServerAddress address = SplitServerName(FSettings.ServerName);

  // Explicit keywords only: no value is ever parsed as a connection string.
  std::vector<QByteArray> keys;
  std::vector<QByteArray> values;
  auto add = [&](const char* key, const QString& value) {
    keys.emplace_back(key);
    values.push_back(value.toUtf8());
  };
  if (!address.Host.isEmpty())
    add("host", address.Host);
  if (!address.Port.isEmpty())
    add("port", address.Port);
  add("dbname", FSettings.DataBaseName);
  if (FSettings.Authentication == 0) {
    if (!FSettings.UserName.isEmpty())
      add("user", FSettings.UserName);
    add("password", FSettings.Password);
  }
  add("application_name", FSettings.ApplicationName);
  // libpq waits without limit when the timeout is zero or negative, hence the lower bound of 1.
  add("connect_timeout", QString::number(qMax(1, FSettings.ConnectTimeoutSeconds)));
  add("client_encoding", u"UTF8"_s);
  QString options = u"-c standard_conforming_strings=on"_s;
  const QString zone = LocalZoneName();
  if (!zone.isEmpty())
    options += u" -c TimeZone="_s + zone;
  if (FSettings.StatementTimeoutMs > 0)
    options += u" -c statement_timeout="_s + QString::number(FSettings.StatementTimeoutMs);
  add("options", options);
  add("keepalives", u"1"_s);
  add("keepalives_idle", u"30"_s);
  add("keepalives_interval", u"10"_s);
  add("keepalives_count", u"3"_s);
  add("tcp_user_timeout", u"60000"_s);

  // These pointers lead into the byte arrays above, so keys and values must stay unchanged until
  // PQconnectdbParams returns. A null keyword ends the list.
  std::vector<const char*> keyPtrs;
  std::vector<const char*> valuePtrs;
  for (size_t i = 0; i < keys.size(); ++i) {
    keyPtrs.push_back(keys[i].constData());
    valuePtrs.push_back(values[i].constData());
  }
  keyPtrs.push_back(nullptr);
  valuePtrs.push_back(nullptr);

  PGconn* handle = PQconnectdbParams(keyPtrs.data(), valuePtrs.data(), /*expand_dbname=*/0);
  if (!handle)
    return Status::Error(u"out of memory while connecting"_s);
  // libpq returns a handle for a failed connect too. It must be freed, and its message copied
  // first, because the text belongs to the handle.
  if (PQstatus(handle) != CONNECTION_OK) {
    const QString reason = OneLine(PQerrorMessage(handle));
    PQfinish(handle);
    return Status::Error(reason.isEmpty() ? u"connection failed"_s : reason);
  }
  PQsetNoticeProcessor(handle, DropNotice, nullptr);
  FHandle = handle;
  FSessionScripts.clear();
  FOwner = std::this_thread::get_id();
  ++FGeneration;
  return Status::Ok();
}

Status Connection::Open()
{
  AssertOwner();
  Status status = Connect();
  if (!status || !FAfterConnect || FInHook)
    return status;
  // A hook that runs statements here and loses the session reconnects without running again.
  FInHook = true;
  try {
    FAfterConnect(*this);
  } catch (const EDatabaseError& e) {
    // Left set, FInHook would keep later connects from running the hook. EDatabaseError has its
    // own handler, placed first, because the general one would lose the SQLSTATE.
    FInHook = false;
    Close();
    return Status::Error(e.Message(), e.SqlState());
  } catch (const std::exception& e) {
    FInHook = false;
    Close();
    return Status::Error(QString::fromUtf8(e.what()));
  }
  FInHook = false;
  return Status::Ok();
}

void Connection::EnsureOpen()
{
  AssertOwner();
  if (Connected())
    return;
  const Status status = Open();
  if (!status)
    throw EDatabaseError(status.Message(), status.Code(), /*connectionLost=*/false);
}

}  // namespace db
