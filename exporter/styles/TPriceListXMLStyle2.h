#pragma once

#include "exporter/TGroupXMLWorker.h"

// Style 2 "MerlinX": one MerlinX price-list file per hotel, holiday package, market and
// operator. The normal run exports new groups and re-export requests; the early-booking run every
// group with prices, with a notice when some were neither written nor marked.
class TPriceListXMLStyle2 : public TGroupXMLWorker
{
public:
  explicit TPriceListXMLStyle2(RunSettings settings);

  // Style 2's values of both runs.
  static TGroupStyle Style(bool earlyBooking);
};

class TPriceListXMLStyleEB2 : public TGroupXMLWorker
{
public:
  explicit TPriceListXMLStyleEB2(RunSettings settings);
};
