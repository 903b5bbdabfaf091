#pragma once

#include "exporter/RunSettings.h"

#include <QString>

#include <utility>
#include <vector>

namespace db {
class Command;
}

// The package searches' macros, built here only, from the run's flags: the market list is the
// only outside text, and MarketFilter quotes it. Each variant is the set one family of searches
// takes; a template receives the macros it names and ignores the rest.
enum class SearchVariant {
  PriceList,  // SearchHotelQry / SearchHotelEBQry: B2B, B2C, OnlyHotel, Market, HbS
  // MerlinNewQry: B2B, B2C, Market (conditions on the package P); and MerlinMacro, the price
  // list's filter of its catalogue packages CP (" and " followed by the conditions, or empty).
  Group,
  // Style 3's SearchHotelQry / SearchHotelEBQry: B2B, B2C, Market as PriceList; OnlyHotel and
  // HbS empty whatever the client switches say (every package type).
  PriceListAllTypes,
  // Style 4's: the hotel-only packages. A client listed in HotelOnlyClients gets the unpublished
  // packages of type 'O' (RunSettings::HotelOnly); any other the packages without a flight or
  // transport step, published as the run's flags ask.
  OnlyHotel,
  // The period searches (SearchHotelExQry / SearchHotelExEBQry): B2B, B2C, Market as PriceList;
  // OnlyHotel for the HotelOnly clients; HbSearchPub in style 6's normal run when its HbS flag
  // is set.
  Period,
  // The style-5 pool's search: as Period, OnlyHotel also for the PoolHotelOnly clients, and no
  // HbSearchPub.
  PeriodPool,
};

// (name, text) of every macro of the variant. Pure; any thread.
std::vector<std::pair<QString, QString>> SearchMacros(const RunSettings& settings,
                                                      SearchVariant variant);

// Sets on search each macro of the variant that its text names.
void SetSearchMacros(db::Command& search, const RunSettings& settings, SearchVariant variant);
