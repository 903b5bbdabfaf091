#pragma once

#include "common/XMLNode.h"

#include <QString>

// The hotel lists of the feed that TStaticData does not give, rendered as its lists are.
class THotel
{
public:
  THotel() = delete;

  // The hotel text categories of the session's market; nil on any error, without a message.
  static IXMLNode GetHotelTextCategory(const QString& Token);
};
