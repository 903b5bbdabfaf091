#pragma once

#include "common/TList.h"

#include <QString>

// One room of the hotel being written: its feed code, the name by which room items merge (the
// item's room code), its local name and beds, and the price record ids that lead to it.
struct TRoom
{
  QString Code;
  QString Name;
  QString LocalName;
  QString Beds;
  QString Extra_Beds;
  QString RoomHb;
  QString Accom;
  IList<int> PriceRecIDs = TList<int>::Create();
};
