#pragma once

#include "data/TPoolRecord.h"

#include <QDateTime>
#include <QString>

namespace db {
class Command;
class Connection;
}  // namespace db

// The bookkeeping templates' parameters, set in one place for every style: UpdCatXMLExp books
// an export under its master row, UpdCatXMLExpEx refreshes the signatures of a pair's master
// row, UpdCatXMLExpDet books a check-in period under it. A period travels as dates (its local
// midnight may not exist); the templates cast it back to a timestamp.

// What an export books: its time, early-booking flag, file (or item) name and URL.
struct TExportBooking
{
  QDateTime ExpDate;
  bool WithEB = false;
  QString FileName;
  QString URL;
};

// UpdCatXMLExp: package-keyed with the codes empty, market-keyed with package 0 and the codes.
void SetUpdCatXMLExpParams(db::Command& command, int CatPackID, const QString& Hotel,
                           const QString& HolPack, const QString& Market, const QString& Operator,
                           int StyleNo, const TExportBooking& booking);

// UpdCatXMLExpEx: CatPackID, Hotel, WithEB, StyleNo.
void SetUpdCatXMLExpExParams(db::Command& command, const TPoolRecord& row, int StyleNo,
                             bool WithEB);

// UpdCatXMLExpDet: the row's package, hotel and period, and the booking.
void SetUpdCatXMLExpDetParams(db::Command& command, const TPoolRecord& row, int StyleNo,
                              const TExportBooking& booking);

// Whether a booking landed, for a booking whose reply was lost with its session (its commit may
// have happened): the master row of the key and style holds FileName. A package-keyed key (the
// codes empty) is found by package, hotel and style, a market-keyed one by all six. Reads only.
bool ExportBooked(db::Connection& connection, int CatPackID, const QString& Hotel,
                  const QString& HolPack, const QString& Market, const QString& Operator,
                  int StyleNo, const QString& FileName);

// The same for a period: the row of row's package, hotel, period and style holds FileName.
bool PeriodBooked(db::Connection& connection, const TPoolRecord& row, int StyleNo,
                  const QString& FileName);
