#include "exporter/StyleTable.h"

#include "exporter/styles/TPriceListXMLStyle1.h"

using namespace Qt::StringLiterals;

namespace {

template <typename Worker>
WorkerFactory Make()
{
  return [](RunSettings settings) { return std::make_unique<Worker>(std::move(settings)); };
}

using L = TStyleLauncher;
using B = TRunNowButton;
constexpr TRunVariant N = TRunVariant::rvNormal;
constexpr TRunVariant EB = TRunVariant::rvEarlyBooking;

// The normal run of styles 1-7: every TimePeriod minutes, with the warm-up, into its folder.
L Normal(int style, TLaunchKind kind = TLaunchKind::lkNormal, WorkerFactory factory = {})
{
  return {N,    kind,  u"TPriceListXMLStyle%1"_s.arg(style), u"TimerXMLStyle%1"_s.arg(style),
          TTimerInterval::tiTimePeriod, true, true, false, false, std::move(factory), {}};
}

// The early-booking run of styles 1-7: daily at the PEB time, with the warm-up and the address.
L Early(int style, WorkerFactory factory = {}, bool readsImageFolder = false)
{
  return {EB,   TLaunchKind::lkEarlyBooking, u"TPriceListXMLStyleEB%1"_s.arg(style),
          u"TimerXMLStyleEB%1"_s.arg(style), TTimerInterval::tiMinute, true, true, true,
          readsImageFolder, std::move(factory), {}};
}

// A run checked every minute: the daily runs, the pool of style 10 and style 11.
L EveryMinute(TRunVariant variant, TLaunchKind kind, QString className, QString timerName,
              bool warmUp, bool needsFolder, bool copiesErrMail)
{
  return {variant, kind, std::move(className), std::move(timerName), TTimerInterval::tiMinute,
          warmUp, needsFolder, copiesErrMail, false, {}, {}};
}

B EarlyButton(QString caption, int waitsForStylesUpTo)
{
  return {std::move(caption), EB, waitsForStylesUpTo, true, false};
}

B NormalButton(QString caption, bool clearsLog = false)
{
  return {std::move(caption), N, 0, false, clearsLog};
}

}  // namespace

const std::vector<TStyle>& StyleTable()
{
  using K = TLaunchKind;
  static const std::vector<TStyle> table = {
      {1, u"TourIndex"_s, true, false,
       {Normal(1, K::lkNormal, Make<TPriceListXMLStyle1>()), Early(1, Make<TPriceListXMLStyleEB1>())},
       {EarlyButton(u"PEB TourIndex"_s, 4)}},
      {2, u"MerlinX"_s, true, false, {Normal(2), Early(2)}, {EarlyButton(u"PEB Merlin"_s, 7)}},
      {3, u"Style 3"_s, true, false, {Normal(3), Early(3)}, {}},
      {4, u"Only Hotel"_s, true, false, {Normal(4), Early(4)}, {EarlyButton(u"PEB Only Hotel"_s, 6)}},
      {5, u"TourIndex Ex"_s, true, false, {Normal(5, K::lkPool5), Early(5)}, {}},
      {6, u"Cache Process"_s, true, true, {Normal(6), Early(6)}, {}},
      {7, u"INVIA"_s, true, false, {Normal(7), Early(7, {}, true)}, {EarlyButton(u"PEB INVIA"_s, 7)}},
      {8, u"G7"_s, true, false,
       {EveryMinute(N, K::lkDaily, u"TPriceListXMLStyle8"_s, u"TimerXMLStyle8"_s, false, true, true)},
       {NormalButton(u"G7"_s)}},
      {9, u"Corvid"_s, true, false,
       {EveryMinute(N, K::lkDaily, u"TPriceListXMLStyle9"_s, u"TimerXMLStyle9"_s, false, true, true)},
       {NormalButton(u"Corvid"_s)}},
      {10, u"Hotel Sale"_s, false, false,
       {EveryMinute(N, K::lkPool10, u"TPriceListXMLStyle10"_s, u"TimerXMLStyle10"_s, true, false,
                    false)},
       {NormalButton(u"Hotel Sales"_s, true)}},
      {11, u"Cache Hotel Allotments"_s, false, false,
       {EveryMinute(N, K::lkStyle11, u"TPriceListXMLStyle11"_s, u"TimerXMLStyle11"_s, false, false,
                    false),
        EveryMinute(EB, K::lkDaily, u"TPriceListXMLStyleEB11"_s, u"TimerXMLStyle11EB"_s, false,
                    false, false)},
       {NormalButton(u"Cache Hotel Allotments"_s)}},
  };
  return table;
}

const TStyle* FindStyle(int style)
{
  for (const TStyle& row : StyleTable())
    if (row.Style == style)
      return &row;
  return nullptr;
}

const TStyleLauncher* FindLauncher(int style, TRunVariant variant)
{
  if (const TStyle* row = FindStyle(style))
    for (const TStyleLauncher& launcher : row->Launchers)
      if (launcher.Variant == variant)
        return &launcher;
  return nullptr;
}
