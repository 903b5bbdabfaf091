#pragma once

#include <QDateTime>
#include <QString>

// The main window as the data module sees it: what the data module's handlers read from it and
// write back to it. The defaults stand for no window (a post then only saves).
class TDMHost
{
public:
  virtual ~TDMHost() = default;

  // The client registration id read after a connect (empty when absent).
  virtual void SetCustomRecID(const QString& CustomRecID) = 0;

  // True while the scheduler itself loads or posts job rows: the post handlers stay quiet.
  virtual bool isLoad() const { return false; }

  // Shows or hides the run-now buttons of a style after a post (a style without any: nothing).
  virtual void SetRunNowButtonVisible(int /*Style*/, bool /*Visible*/) {}

  // The time the data module stamps (the start time after a connect): the scheduler's clock.
  virtual QDateTime Now() const { return QDateTime::currentDateTime(); }

  // Re-arms the timers of a style from its posted row.
  virtual void SetParams(const QString& /*TaskType*/, int /*Style*/) {}
};
