#pragma once

#include "exporter/TPriceListXMLWorker.h"
#include "exporter/styles/TPriceListXMLStyle3.h"

// A run of style 3 or 4 (Real gives the style's values and parameters) whose price list is the
// worker fixture's stand-in: each attempt returns the next queued (document, hasEB) and records
// the parameters it was given in WorkerCall, the window as "<type> <value>".
template <typename Real>
class ScriptedPairStyle : public TPriceListXMLWorker
{
public:
  // search: the search template (by default the run's own).
  explicit ScriptedPairStyle(RunSettings settings, const QString& search = {})
      : TPriceListXMLWorker(settings, Style(settings.EarlyBooking, search))
  {
  }

  static TPriceListStyle Style(bool earlyBooking, const QString& search)
  {
    TPriceListStyle style = Real::Style(earlyBooking);
    if (!search.isEmpty())
      style.SearchComponent = search;
    style.PriceListSql = QStringLiteral(
        "with next as (delete from WorkerQueue where Seq = (select min(Seq) from WorkerQueue) "
        "returning Doc, HasEB), "
        "called as (insert into WorkerCall (CatPackID, Hotel, MinCheckIn, MaxCheckIn, WithEB) "
        "values (:CatPackId, :Hotel, "
        "concat_ws(' ', pg_typeof(:MinCheckIn)::text, :MinCheckIn::text), "
        "concat_ws(' ', pg_typeof(:MaxCheckIn)::text, :MaxCheckIn::text), :WithEB)) "
        "select (select Doc from next) as \"doc\", "
        "coalesce((select HasEB from next), cast(:hasEB as integer)) as \"hasEB\"");
    return style;
  }

protected:
  // The real classes' parameters (styles 3 and 4 set the same).
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override
  {
    TPriceListXMLStyle3::SetPairParams(statement, Settings(), CatPackID, Hotel);
  }
};
