#pragma once

#include "applib/SendMail.h"
#include "corvid/TCorvidSettings.h"
#include "db/ConnectionSettings.h"

#include <QString>

#include <any>
#include <functional>

class Clock;

// A style's fields as its launch copies them from its job row and parameter row.
struct TStyleFields
{
  QString XMLFilePath;
  QString XMLURL;
  qint16 XMLZip = 0;
  QString XMLMarket;
  qint16 XMLPEB = 0;
  qint16 XMLB2B = 0;
  qint16 XMLB2C = 0;
  QString XMLErrMail;
};

// Everything a worker reads of the main thread's state, copied by the launcher when it creates
// the worker. The worker reads nothing else: a job row posted, a dialog saved or a reconnect
// during its run counts from the next launch. Holds passwords: never logged.
struct RunSettings
{
  QString ClassName;
  int Style = 0;
  bool EarlyBooking = false;

  // The style's fields as its launch copied them (the error address only for the runs that
  // take it), the HbS flag and the pool's size.
  TStyleFields Fields;
  qint16 XMLHbS = 0;
  qint32 ThreadCount = 1;

  // Pool workers: their number (from 1; 0 in a style-5 pool of one) and their share of the work.
  int WorkerNumber = 0;
  std::any WorkList;

  // Both connection pairs with their logins, and the main database's name.
  db::ConnectionSettings MainConnection;
  db::ConnectionSettings ReadOnlyConnection;
  QString DBName;

  // The client registration id and the client switches that the workers test.
  QString CustomRecID;
  bool HotelOnly = false;
  bool PoolHotelOnly = false;
  bool LatestEB = false;

  QString XmlImageFilesPath;
  QString XmlImageFilesUrl;

  // Style 9: the Corvid feed's settings as the launch read them (passwords in clear).
  TCorvidSettings Corvid;

  // The mail settings for notices (whether sendmail takes HTML is the process-wide probe's).
  MailSettings Mail;

  // The scheduler's clock (tests fix it). Outlives every worker.
  const Clock* WorkerClock = nullptr;

  // The worker's way back to the main thread, callable from the worker's thread. AddLogLine and
  // ClearLog go through one batched queue, so a clear stays in order with the lines around it;
  // RequestRestart queues the program's restart. Empty outside the scheduler (tools, tests): the
  // callers test them before use. The scheduler joins every worker before it frees what these
  // reach.
  std::function<void(const QString& line)> AddLogLine;
  std::function<void()> ClearLog;
  std::function<void()> RequestRestart;
};
