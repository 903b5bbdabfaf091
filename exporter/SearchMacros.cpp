#include "exporter/SearchMacros.h"

#include "db/Command.h"
#include "exporter/MarketFilter.h"

using namespace Qt::StringLiterals;

std::vector<std::pair<QString, QString>> SearchMacros(const RunSettings& s, SearchVariant variant)
{
  if (variant != SearchVariant::PriceList)
    return {};
  return {
      {u"B2B"_s,
       s.Fields.XMLB2B == 1 ? u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s : QString()},
      {u"B2C"_s, s.Fields.XMLB2C == 1 ? u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s : QString()},
      {u"OnlyHotel"_s, s.HotelOnly ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString()},
      {u"Market"_s, s.Fields.XMLMarket.isEmpty() ? QString() : MarketFilter(s.Fields.XMLMarket, false)},
      {u"HbS"_s, QString()},
  };
}

void SetSearchMacros(db::Command& search, const RunSettings& settings, SearchVariant variant)
{
  for (const auto& [name, text] : SearchMacros(settings, variant))
    if (search.HasMacro(name))
      search.SetMacro(name, text);
}
