#pragma once

#include "common/Status.h"

#include <QString>

#include <vector>

namespace db {
class Connection;
}

// One style's publication settings from the back office.
struct TStyleParams
{
  bool IncPEB = false;
  bool B2B = false;
  bool B2C = false;
  bool HbS = false;
  QString Market;
};

// The exporter's parameter table "HbQMXMLExpParams", read once at start-up into a snapshot that
// stays as it was read: back-office changes apply at the next start.
class TParamTable
{
public:
  // Reads the table with the HbPrmQry template on the given (main-thread) connection.
  // On failure the snapshot stays as it was and the message reads
  // "Cannot read HbQMXMLExpParams: <server message>".
  Status Load(db::Connection& connection);
  bool IsLoaded() const { return FLoaded; }

  // The first row of the style; without one every flag is false and Market is "".
  TStyleParams Row(int style) const;

private:
  struct Entry
  {
    bool HasStyle = false;
    int StyleNo = 0;
    TStyleParams Params;
  };
  std::vector<Entry> FRows;
  bool FLoaded = false;
};
