/*
 * Describes the eleven export styles as data: grid names, launchers with their timers and worker
 * factories, and the buttons of the styles that have some. Small helpers build the launchers and
 * buttons that follow a common pattern, and StyleTable assembles them once into a constant table.
 * FindStyle and FindLauncher search that table and return pointers into it. A launcher's factory
 * creates a worker from a RunSettings; the launchers of the two pool styles carry a planner too.
 */
#include "exporter/StyleTable.h"

#include "exporter/styles/TPriceListXMLStyle1.h"
#include "exporter/styles/TPriceListXMLStyle10.h"
#include "exporter/styles/TPriceListXMLStyle11.h"
#include "exporter/styles/TPriceListXMLStyle2.h"
#include "exporter/styles/TPriceListXMLStyle3.h"
#include "exporter/styles/TPriceListXMLStyle4.h"
#include "exporter/styles/TPriceListXMLStyle5.h"
#include "exporter/styles/TPriceListXMLStyle6.h"
#include "exporter/styles/TPriceListXMLStyle7.h"
#include "exporter/styles/TPriceListXMLStyle8.h"
#include "exporter/styles/TPriceListXMLStyle9.h"

using namespace Qt::StringLiterals;

namespace {

// The lambda takes its own copy of the settings and moves it into the worker's constructor. It
// captures nothing, so one factory can create many workers.
template <typename Worker>
WorkerFactory Make()
{
  return [](RunSettings settings) { return std::make_unique<Worker>(std::move(settings)); };
}

constexpr TRunVariant N = TRunVariant::rvNormal;
constexpr TRunVariant EB = TRunVariant::rvEarlyBooking;

// The normal run of styles 1-7: every TimePeriod minutes, with the warm-up, into its folder.
TStyleLauncher Normal(int style, WorkerFactory factory = {},
                      TLaunchKind kind = TLaunchKind::lkNormal)
{
  // The number completes both names: style 3 gives "TPriceListXMLStyle3" and "TimerXMLStyle3".
  return {.Variant = N,
          .Kind = kind,
          .ClassName = u"TPriceListXMLStyle%1"_s.arg(style),
          .TimerName = u"TimerXMLStyle%1"_s.arg(style),
          .Interval = TTimerInterval::tiTimePeriod,
          .WarmUp = true,
          .NeedsFolder = true,
          .Factory = std::move(factory)};
}

// The early-booking run of styles 1-7: daily at the PEB time, with the warm-up and the address.
TStyleLauncher Early(int style, WorkerFactory factory = {}, bool readsImageFolder = false)
{
  // Here EB stands before the number: style 3 gives "TPriceListXMLStyleEB3" and
  // "TimerXMLStyleEB3".
  return {.Variant = EB,
          .Kind = TLaunchKind::lkEarlyBooking,
          .ClassName = u"TPriceListXMLStyleEB%1"_s.arg(style),
          .TimerName = u"TimerXMLStyleEB%1"_s.arg(style),
          .Interval = TTimerInterval::tiMinute,
          .WarmUp = true,
          .NeedsFolder = true,
          .CopiesErrMail = true,
          .ReadsImageFolder = readsImageFolder,
          .Factory = std::move(factory)};
}

// The daily run of styles 8 and 9: at the PEB time (empty: midnight), into its folder.
TStyleLauncher Daily(int style, WorkerFactory factory = {})
{
  // The variant is N although the run is daily, so FindLauncher finds it under rvNormal and Build,
  // called with EarlyBooking false, keeps the error address.
  return {.Variant = N,
          .Kind = TLaunchKind::lkDaily,
          .ClassName = u"TPriceListXMLStyle%1"_s.arg(style),
          .TimerName = u"TimerXMLStyle%1"_s.arg(style),
          .NeedsFolder = true,
          .CopiesErrMail = true,
          .Factory = std::move(factory)};
}

// Style 5's normal run: a pool, dealt out by its planner.
TStyleLauncher Pool5()
{
  // Starts from Normal so that the names, interval and folder rule follow the other styles, then
  // adds the planner, for which Normal has no argument.
  TStyleLauncher launcher = Normal(5, Make<TPriceListXMLStyle5>(), TLaunchKind::lkPool5);
  launcher.Planner = &TPriceListXMLStyle5::Planner;
  return launcher;
}

TRunNowButton EarlyButton(QString caption, int waitsForStylesUpTo)
{
  return {.Caption = std::move(caption),
          .Variant = EB,
          .WaitsForStylesUpTo = waitsForStylesUpTo,
          .ShownAtStart = true};
}

TRunNowButton NormalButton(QString caption, bool clearsLog = false)
{
  // Style 7's normal button also waits and is never shown, so its row spells it out instead of
  // calling this helper.
  return {.Caption = std::move(caption), .Variant = N, .ClearsLog = clearsLog};
}

}  // namespace

// The table is built on the first call, once even when threads arrive together, and does not
// change afterwards, so callers may keep pointers into it.
const std::vector<TStyle>& StyleTable()
{
  // Rows are copied out of the initialiser list, so their members must be copyable. Styles 10 and
  // 11 leave CopiesFields out, so CopyFields stores nothing for them. Style 11's second launcher
  // is written by hand because its timer is "TimerXMLStyle11EB", not the "TimerXMLStyleEB11" that
  // Early would build, and its kind is lkDaily.
  static const std::vector<TStyle> table = {
      {.Style = 1,
       .GridName = u"TourIndex"_s,
       .CopiesFields = true,
       .Launchers = {Normal(1, Make<TPriceListXMLStyle1>()),
                     Early(1, Make<TPriceListXMLStyleEB1>())},
       .Buttons = {EarlyButton(u"PEB TourIndex"_s, 4)}},
      {.Style = 2,
       .GridName = u"MerlinX"_s,
       .CopiesFields = true,
       .Launchers = {Normal(2, Make<TPriceListXMLStyle2>()),
                     Early(2, Make<TPriceListXMLStyleEB2>())},
       .Buttons = {EarlyButton(u"PEB Merlin"_s, 7)}},
      {.Style = 3,
       .GridName = u"Style 3"_s,
       .CopiesFields = true,
       .Launchers = {Normal(3, Make<TPriceListXMLStyle3>()),
                     Early(3, Make<TPriceListXMLStyleEB3>())}},
      {.Style = 4,
       .GridName = u"Only Hotel"_s,
       .CopiesFields = true,
       .Launchers = {Normal(4, Make<TPriceListXMLStyle4>()),
                     Early(4, Make<TPriceListXMLStyleEB4>())},
       .Buttons = {EarlyButton(u"PEB Only Hotel"_s, 6)}},
      {.Style = 5,
       .GridName = u"TourIndex Ex"_s,
       .CopiesFields = true,
       .Launchers = {Pool5(), Early(5, Make<TPriceListXMLStyleEB5>())}},
      {.Style = 6,
       .GridName = u"Cache Process"_s,
       .CopiesFields = true,
       .CopiesHbS = true,
       .Launchers = {Normal(6, Make<TPriceListXMLStyle6>()),
                     Early(6, Make<TPriceListXMLStyleEB6>())}},
      {.Style = 7,
       .GridName = u"INVIA"_s,
       .CopiesFields = true,
       .Launchers = {Normal(7, Make<TPriceListXMLStyle7>()),
                     Early(7, Make<TPriceListXMLStyleEB7>(), /*readsImageFolder=*/true)},
       // "Normal INVIA" and "RUN !!" are built but never shown.
       .Buttons = {EarlyButton(u"PEB INVIA"_s, 7),
                   {.Caption = u"Normal INVIA"_s,
                    .Variant = N,
                    .WaitsForStylesUpTo = 7,
                    .NeverShown = true},
                   {.Caption = u"RUN !!"_s, .NeverShown = true, .StartsPoolWorker = 99}}},
      {.Style = 8,
       .GridName = u"G7"_s,
       .CopiesFields = true,
       .Launchers = {Daily(8, Make<TPriceListXMLStyle8>())},
       .Buttons = {NormalButton(u"G7"_s)}},
      {.Style = 9,
       .GridName = u"Corvid"_s,
       .CopiesFields = true,
       .Launchers = {Daily(9, Make<TPriceListXMLStyle9>())},
       .Buttons = {NormalButton(u"Corvid"_s)}},
      {.Style = 10,
       .GridName = u"Hotel Sale"_s,
       .Launchers = {{.Variant = N,
                      .Kind = TLaunchKind::lkPool10,
                      .ClassName = u"TPriceListXMLStyle10"_s,
                      .TimerName = u"TimerXMLStyle10"_s,
                      .WarmUp = true,
                      .Factory = Make<TPriceListXMLStyle10>(),
                      .Planner = &TPriceListXMLStyle10::Planner}},
       .Buttons = {NormalButton(u"Hotel Sales"_s, /*clearsLog=*/true)}},
      {.Style = 11,
       .GridName = u"Cache Hotel Allotments"_s,
       .Launchers = {{.Variant = N,
                      .Kind = TLaunchKind::lkStyle11,
                      .ClassName = u"TPriceListXMLStyle11"_s,
                      .TimerName = u"TimerXMLStyle11"_s,
                      .Factory = Make<TPriceListXMLStyle11>()},
                     {.Variant = EB,
                      .Kind = TLaunchKind::lkDaily,
                      .ClassName = u"TPriceListXMLStyleEB11"_s,
                      .TimerName = u"TimerXMLStyle11EB"_s,
                      .Factory = Make<TPriceListXMLStyleEB11>()}},
       .Buttons = {NormalButton(u"Cache Hotel Allotments"_s)}},
  };
  return table;
}

// Compares the Style number instead of using it as an index, since style 3 sits at index 2. A
// number without a row, such as 12, gives null.
const TStyle* FindStyle(int style)
{
  for (const TStyle& row : StyleTable())
    if (row.Style == style)
      return &row;
  return nullptr;
}

// Null means an unknown style or a style without that variant: style 8 has only a normal launcher,
// so asking for its rvEarlyBooking gives null. The first match wins, so a second launcher of the
// same variant would never be found.
const TStyleLauncher* FindLauncher(int style, TRunVariant variant)
{
  if (const TStyle* row = FindStyle(style))
    for (const TStyleLauncher& launcher : row->Launchers)
      if (launcher.Variant == variant)
        return &launcher;
  return nullptr;
}
