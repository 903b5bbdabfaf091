/*
 * Turns the remaining rows of an open query into pool records, looking the columns up by name once
 * and then moving each finished record into the caller's vector.
 */
#include "data/TPoolRecord.h"

#include "db/Query.h"

void AppendPoolRecords(db::Query& query, TPoolTable& pool)
{
  const int type = query.FieldIndex(u"Type");
  const int minCheckIn = query.FieldIndex(u"MinCheckIn");
  const int maxCheckIn = query.FieldIndex(u"MaxCheckIn");
  const int catPackId = query.FieldIndex(u"CatPackID");
  const int hotel = query.FieldIndex(u"Hotel");
  for (; !query.Eof(); query.Next()) {
    TPoolRecord record;
    // A negative index means the query has no such column; the record then keeps its default, such
    // as 0 for Type.
    if (type >= 0)
      record.Type = query.Field(type).AsInteger();
    if (minCheckIn >= 0)
      record.MinCheckIn = query.Field(minCheckIn).AsDate();
    if (maxCheckIn >= 0)
      record.MaxCheckIn = query.Field(maxCheckIn).AsDate();
    if (catPackId >= 0)
      record.CatPackID = query.Field(catPackId).AsInteger();
    if (hotel >= 0)
      record.Hotel = query.Field(hotel).AsString();
    pool.push_back(std::move(record));
  }
}
