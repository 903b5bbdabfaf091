/*
 * Reads the style parameters through the HbPrmQry template into typed entries and answers lookups
 * from that list. Load finds the columns by name, builds the rows aside and swaps them in at the
 * end. Row scans them in query order and needs no connection.
 */
#include "data/TParamTable.h"

#include "data/SqlTemplates.h"
#include "db/EDatabaseError.h"
#include "db/Query.h"

using namespace Qt::StringLiterals;

namespace {

// A flag column may be boolean or integer (non-zero is true); NULL is false.
bool Flag(const db::Value& value)
{
  if (value.IsNull())
    return false;
  if (value.Type() == db::FieldType::ftBoolean)
    return value.AsBoolean();
  return value.AsLargeInt() != 0;
}

}  // namespace

Status TParamTable::Load(db::Connection& connection)
{
  try {
    db::Query query(connection, SqlTemplate(u"HbPrmQry"_s), u"HbPrmQry"_s);
    query.SetRepeatOnConnectionLoss(true);  // reads only
    query.Open();
    const QStringList columns = {u"StyleNo"_s, u"IncPEB"_s, u"B2B"_s,
                                 u"B2C"_s,     u"HbS"_s,    u"Market"_s};
    std::vector<int> index;
    // Positions follow the order of columns: index[0] is StyleNo and index[5] is Market, so the
    // list and the reads below must change together.
    for (const QString& column : columns) {
      const int i = query.FieldIndex(column);
      if (i < 0)
        throw db::EDatabaseError(u"column %1 is missing"_s.arg(column));
      index.push_back(i);
    }
    std::vector<Entry> rows;
    for (; !query.Eof(); query.Next()) {
      Entry entry;
      const db::Value style = query.Field(index[0]);
      // A NULL style is marked apart, so its 0 never answers for style 0.
      entry.HasStyle = !style.IsNull();
      entry.StyleNo = entry.HasStyle ? static_cast<int>(style.AsLargeInt()) : 0;
      entry.Params.IncPEB = Flag(query.Field(index[1]));
      entry.Params.B2B = Flag(query.Field(index[2]));
      entry.Params.B2C = Flag(query.Field(index[3]));
      entry.Params.HbS = Flag(query.Field(index[4]));
      entry.Params.Market = query.Field(index[5]).AsString();
      rows.push_back(std::move(entry));
    }
    // An EDatabaseError on any earlier row skips this.
    FRows = std::move(rows);
    FLoaded = true;
    return Status::Ok();
  } catch (const db::EDatabaseError& error) {
    return Status::Error(u"Cannot read HbQMXMLExpParams: "_s + error.Message(), error.SqlState());
  }
}

TStyleParams TParamTable::Row(int style) const
{
  for (const Entry& entry : FRows)
    if (entry.HasStyle && entry.StyleNo == style)
      return entry.Params;
  return {};
}
