#pragma once

#include "exporter/WorkerRegistry.h"

#include <QString>

#include <vector>

// The two runs of a style: the normal run and the early-booking run (style 11: its daily run).
enum class TRunVariant { rvNormal, rvEarlyBooking };

// When a launcher starts and what its gate asks besides "not shut down, the previous worker of
// the class finished".
enum class TLaunchKind {
  lkNormal,        // each tick; no run of its style and no pool of it in progress
  lkEarlyBooking,  // daily at the row's PEB time, with the parameter row's IncPEB set; as lkNormal
  lkPool5,         // each tick, as a pool; no run of its style and no pool in progress
  lkDaily,         // daily at the row's PEB time (empty: midnight); a button needs its timer on
  lkPool10,        // each tick, as a pool; no pool in progress
  lkStyle11        // each tick; a button needs its timer on
};

// The interval its row gives a launcher's timer.
enum class TTimerInterval { tiTimePeriod, tiMinute };

// One launcher of a style: one timer, one worker class.
struct TStyleLauncher
{
  TRunVariant Variant = TRunVariant::rvNormal;
  TLaunchKind Kind = TLaunchKind::lkNormal;
  QString ClassName{};
  QString TimerName{};
  TTimerInterval Interval = TTimerInterval::tiMinute;
  bool WarmUp = false;            // a timer's launch runs the warm-up query first
  bool NeedsFolder = false;       // no launch while the row's FilePath is empty
  bool CopiesErrMail = false;     // the launch copies the row's ErrMail, and the worker gets it
  bool ReadsImageFolder = false;  // the image folder and URL are read again from the settings file
  WorkerFactory Factory{};        // empty until the class is built
  PoolPlanner Planner{};          // pool launchers only
};

// A run-now button. It is shown while its style's row is active: from the start-up on when
// ShownAtStart, otherwise from the first post of a row on. It starts its launcher without the
// warm-up and the time test, and acts only while no run of styles 1..WaitsForStylesUpTo is in
// progress (0: none) and its launcher's gate is open.
struct TRunNowButton
{
  QString Caption{};
  TRunVariant Variant = TRunVariant::rvNormal;
  int WaitsForStylesUpTo = 0;
  bool ShownAtStart = false;
  bool ClearsLog = false;  // the log view is cleared first
  // Built but never shown (its row being active shows it no more than the others hide it).
  bool NeverShown = false;
  // Not 0: the button starts no launcher; it tells the pool that this worker number has started,
  // as a pool worker does, with no gate.
  int StartsPoolWorker = 0;
};

// Everything the program knows of one export style.
struct TStyle
{
  int Style = 0;
  QString GridName{};         // the job grid's Style column
  bool CopiesFields = false;  // a launch copies the job row and parameter row into the fields
  bool CopiesHbS = false;     // a launch copies the parameter row's HbS flag
  std::vector<TStyleLauncher> Launchers{};
  std::vector<TRunNowButton> Buttons{};
};

// The program's one explicit table of styles, by style number (1..11). Adding a style is one
// row here plus its worker class pair.
const std::vector<TStyle>& StyleTable();

// The row of a style, or nullptr.
const TStyle* FindStyle(int style);
// The launcher of a style and variant, or nullptr.
const TStyleLauncher* FindLauncher(int style, TRunVariant variant);
