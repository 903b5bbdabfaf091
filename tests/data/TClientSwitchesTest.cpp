/*
 * Writes a small INI file, reads it through TClientSwitches::Read and asks IsListedIn about the
 * resulting lists. Blanks around entries disappear on reading, while the id asked for must match
 * exactly, including its case and blanks.
 */
#include "data/TClientSwitches.h"
#include "data/TSettingsIni.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TClientSwitches, ListedInTakesEntriesWithoutTheirBlanks)
{
  TempFolder home;
  home.Write(u"HbDataProvider.INI"_s,
             "[Client Switches]\nKeepStyle8Clients=C1, C2\nKeepStyle9Clients=C1,C2\n"
             "HotelOnlyClients= C3 \nPoolHotelOnlyClients=\nLatestEarlyBookingClients=,C4,\n");
  TSettingsIni ini(home.File(u"HbDataProvider.INI"_s), nullptr);
  const auto switches = TClientSwitches::Read(ini);
  struct Case
  {
    QString id;
    // Refers to a list inside switches, which must therefore outlive the cases.
    const QStringList& list;
    bool listed;
  };
  // An empty id is never listed, neither in an empty list nor in one with stray commas such as
  // ",C4,".
  const std::vector<Case> cases = {
      {u"C1"_s, switches->KeepStyle8Clients, true},
      {u"C2"_s, switches->KeepStyle8Clients, true},
      {u"C2"_s, switches->KeepStyle9Clients, true},
      {u"c2"_s, switches->KeepStyle9Clients, false},
      {u"C3"_s, switches->HotelOnlyClients, true},
      {u"C1"_s, switches->HotelOnlyClients, false},
      {QString(), switches->PoolHotelOnlyClients, false},
      {QString(), switches->LatestEarlyBookingClients, false},
      {u"C4"_s, switches->LatestEarlyBookingClients, true},
      {u"C1 "_s, switches->KeepStyle8Clients, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TClientSwitches::IsListedIn(c.id, c.list), c.listed) << c.id.toStdString();
}
