/*
 * Loads comma-separated client lists from the settings into one shared, read-only object and tests
 * ids against them by exact, case-sensitive comparison.
 */
#include "data/TClientSwitches.h"

#include "data/TSettingsIni.h"

using namespace Qt::StringLiterals;

namespace {

QStringList ReadList(const TSettingsIni& settings, const QString& key)
{
  QStringList entries;
  // A missing key reads as empty text, which split turns into one empty entry, not an empty list.
  // "7, 8," gives "7", "8" and "".
  const QString text = settings.ReadString(u"Client Switches"_s, key, QString());
  for (const QString& entry : text.split(u','))
    entries.push_back(entry.trimmed());
  return entries;
}

}  // namespace

std::shared_ptr<const TClientSwitches> TClientSwitches::Read(const TSettingsIni& settings)
{
  auto switches = std::make_shared<TClientSwitches>();
  switches->KeepStyle8Clients = ReadList(settings, u"KeepStyle8Clients"_s);
  switches->KeepStyle9Clients = ReadList(settings, u"KeepStyle9Clients"_s);
  switches->HotelOnlyClients = ReadList(settings, u"HotelOnlyClients"_s);
  switches->PoolHotelOnlyClients = ReadList(settings, u"PoolHotelOnlyClients"_s);
  switches->LatestEarlyBookingClients = ReadList(settings, u"LatestEarlyBookingClients"_s);
  return switches;
}

bool TClientSwitches::IsListedIn(const QString& CustomRecID, const QStringList& list)
{
  // Without this test an empty id would match such an empty entry.
  if (CustomRecID.isEmpty())
    return false;
  for (const QString& entry : list)
    if (entry.trimmed() == CustomRecID)
      return true;
  return false;
}
