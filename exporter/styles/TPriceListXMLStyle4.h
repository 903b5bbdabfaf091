#pragma once

#include "exporter/TPriceListXMLWorker.h"

// Style 4 "Only Hotel": one TourIndexOnlyHotelQry price-list file per pair of a hotel-only
// package. A client listed in HotelOnlyClients gets the unpublished packages of type 'O', any
// other the packages without a flight or transport step. The template reads no flights, so
// neither run builds them.
class TPriceListXMLStyle4 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyle4(RunSettings settings);

  // What the normal or the early-booking run of the style says about itself.
  static TPriceListStyle Style(bool earlyBooking);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};

class TPriceListXMLStyleEB4 : public TPriceListXMLWorker
{
public:
  explicit TPriceListXMLStyleEB4(RunSettings settings);

protected:
  void SetPriceListParams(db::Statement& statement, int CatPackID, const QString& Hotel) override;
};
