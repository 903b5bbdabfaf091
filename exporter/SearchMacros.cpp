#include "exporter/SearchMacros.h"

#include "db/Command.h"
#include "exporter/MarketFilter.h"

using namespace Qt::StringLiterals;

namespace {

std::vector<std::pair<QString, QString>> GroupMacros(const RunSettings& s)
{
  // The early-booking run names the package's alias in the group list's conditions.
  const QString alias = s.EarlyBooking ? u"P."_s : QString();
  QString b2b, b2c, market, filter;
  if (s.Fields.XMLB2B == 1) {
    filter += u"CP.WebPub='Y' and pg_temp.HbNow() >= CP.WebPubDate "_s;
    b2b = u"%1WebPub='Y' and pg_temp.HbNow() >= %1WebPubDate and "_s.arg(alias);
  }
  if (s.Fields.XMLB2C == 1) {
    if (!filter.isEmpty())
      filter += u" and "_s;
    filter += u"CP.B2CPub=1 and pg_temp.HbNow() >= CP.B2CPubDate "_s;
    b2c = u"%1B2CPub=1 and pg_temp.HbNow() >= %1B2CPubDate and "_s.arg(alias);
  }
  if (!s.Fields.XMLMarket.isEmpty()) {
    if (!filter.isEmpty())
      filter += u" and "_s;
    market = MarketFilter(s.Fields.XMLMarket, true) + u" and "_s;
    // The price list filters on the package's own market column.
    filter += MarketFilter(s.Fields.XMLMarket, true, u"CP.Market"_s);
  }
  if (!filter.isEmpty())
    filter.prepend(u" and "_s);
  return {{u"B2B"_s, b2b}, {u"B2C"_s, b2c}, {u"Market"_s, market}, {u"MerlinMacro"_s, filter}};
}

std::vector<std::pair<QString, QString>> PeriodMacros(const RunSettings& s, bool pool)
{
  const bool onlyHotel = s.HotelOnly || (pool && s.PoolHotelOnly);
  const bool hbSearchPub = !pool && s.Style == 6 && !s.EarlyBooking && s.XMLHbS == 1;
  std::vector<std::pair<QString, QString>> macros = SearchMacros(s, SearchVariant::PriceList);
  for (auto& [name, text] : macros)
    if (name == u"OnlyHotel"_s)
      text = onlyHotel ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString();
  macros.emplace_back(u"HbSearchPub"_s, hbSearchPub ? u"HbSearchPub=1 and "_s : QString());
  return macros;
}

}  // namespace

std::vector<std::pair<QString, QString>> SearchMacros(const RunSettings& s, SearchVariant variant)
{
  if (variant == SearchVariant::Group)
    return GroupMacros(s);
  if (variant == SearchVariant::Period || variant == SearchVariant::PeriodPool)
    return PeriodMacros(s, variant == SearchVariant::PeriodPool);
  return {
      {u"B2B"_s,
       s.Fields.XMLB2B == 1 ? u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s : QString()},
      {u"B2C"_s,
       s.Fields.XMLB2C == 1 ? u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s : QString()},
      {u"OnlyHotel"_s, s.HotelOnly ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString()},
      {u"Market"_s,
       s.Fields.XMLMarket.isEmpty() ? QString() : MarketFilter(s.Fields.XMLMarket, false)},
      {u"HbS"_s, QString()},
  };
}

void SetSearchMacros(db::Command& search, const RunSettings& settings, SearchVariant variant)
{
  for (const auto& [name, text] : SearchMacros(settings, variant))
    if (search.HasMacro(name))
      search.SetMacro(name, text);
}
