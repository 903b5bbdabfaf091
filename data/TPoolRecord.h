#pragma once

#include <QDate>
#include <QString>

#include <vector>

// One row of the style-5 work pool ("CopyOfHotelSearchExQry"): the launcher fills a vector of
// them from its search, owns it for one launch, and hands each worker its share by move.
struct TPoolRecord
{
  qint32 Type = 0;
  // Check-in dates as dates: their local midnight may not exist (a zone that skips it).
  QDate MinCheckIn;
  QDate MaxCheckIn;
  qint32 CatPackID = 0;
  QString Hotel;  // kept whole, never cut
};

using TPoolTable = std::vector<TPoolRecord>;

namespace db {
class Query;
}

// Appends every row of an open query (from its current row on) to the pool, each field taken
// by its name: Type, MinCheckIn, MaxCheckIn, CatPackID, Hotel.
void AppendPoolRecords(db::Query& query, TPoolTable& pool);
