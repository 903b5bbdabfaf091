#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TSettingsIni;

// The [Client Switches] lists, read once by the initialisation and never changed afterwards, so
// that any thread may test them. Each key is a comma-separated list of client registration ids.
struct TClientSwitches
{
  QStringList KeepStyle8Clients;
  QStringList KeepStyle9Clients;
  QStringList HotelOnlyClients;
  QStringList PoolHotelOnlyClients;
  QStringList LatestEarlyBookingClients;

  static std::shared_ptr<const TClientSwitches> Read(const TSettingsIni& settings);

  // The registration id is listed when it is not empty and equals an entry of the list, each
  // entry taken with the blanks around it removed. An empty list holds no id.
  static bool IsListedIn(const QString& CustomRecID, const QStringList& list);
};
