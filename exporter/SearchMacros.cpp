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

// The package search's macros as the run's flags ask, with the given package-type condition.
std::vector<std::pair<QString, QString>> PackageMacros(const RunSettings& s, QString onlyHotel)
{
  return {
      {u"B2B"_s,
       s.Fields.XMLB2B == 1 ? u"WebPub='Y' and pg_temp.HbNow() >= WebPubDate and "_s : QString()},
      {u"B2C"_s,
       s.Fields.XMLB2C == 1 ? u"B2CPub=1 and pg_temp.HbNow() >= B2CPubDate and "_s : QString()},
      {u"OnlyHotel"_s, std::move(onlyHotel)},
      {u"Market"_s,
       s.Fields.XMLMarket.isEmpty() ? QString() : MarketFilter(s.Fields.XMLMarket, false)},
      {u"HbS"_s, QString()},
  };
}

std::vector<std::pair<QString, QString>> OnlyHotelMacros(const RunSettings& s)
{
  if (!s.HotelOnly)
    return PackageMacros(s,
                         u"not exists(select 1 from HolPackPlan where HolPack = P.HolPack and "
                         "Service in ('FLIGHT','TRANSPORT')) and "_s);
  // The listed client: the unpublished packages of type 'O', whatever the run's flags say; the
  // market list still applies.
  std::vector<std::pair<QString, QString>> macros = PackageMacros(s, u"P.PackType = 'O' and "_s);
  for (auto& [name, text] : macros) {
    if (name == u"B2B"_s)
      text = u" coalesce(WebPub,'N')='N' and "_s;
    else if (name == u"B2C"_s)
      text = u" coalesce(B2CPub,0) = 0 and  "_s;
    else if (name == u"HbS"_s)
      text = u" coalesce(HbSearchPub,0)=0 and "_s;
  }
  return macros;
}

// The period searches: style 1's texts, OnlyHotel for the hotel-only clients (with pool, also
// those of the pool's own switch), HbSearchPub in style 6's normal run when its flag is set.
std::vector<std::pair<QString, QString>> PeriodMacros(const RunSettings& s, bool pool)
{
  const bool onlyHotel = s.HotelOnly || (pool && s.PoolHotelOnly);
  const bool hbSearchPub = !pool && s.Style == 6 && !s.EarlyBooking && s.XMLHbS == 1;
  std::vector<std::pair<QString, QString>> macros =
      PackageMacros(s, onlyHotel ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString());
  macros.emplace_back(u"HbSearchPub"_s, hbSearchPub ? u"HbSearchPub=1 and "_s : QString());
  return macros;
}

}  // namespace

std::vector<std::pair<QString, QString>> SearchMacros(const RunSettings& s, SearchVariant variant)
{
  switch (variant) {
    case SearchVariant::Group:
      return GroupMacros(s);
    case SearchVariant::PriceListAllTypes:
      return PackageMacros(s, QString());
    case SearchVariant::OnlyHotel:
      return OnlyHotelMacros(s);
    case SearchVariant::Period:
      return PeriodMacros(s, false);
    case SearchVariant::PeriodPool:
      return PeriodMacros(s, true);
    case SearchVariant::PriceList:
      break;
  }
  return PackageMacros(s, s.HotelOnly ? u"coalesce(P.PackType, 'H') = 'H' and "_s : QString());
}

void SetSearchMacros(db::Command& search, const RunSettings& settings, SearchVariant variant)
{
  for (const auto& [name, text] : SearchMacros(settings, variant))
    if (search.HasMacro(name))
      search.SetMacro(name, text);
}
