#include "corvid/provider/THotel.h"

#include "corvid/provider/ProviderQuery.h"

using db::Value;
using provider_query::Name;
using provider_query::Render;
using provider_query::Session;

IXMLNode THotel::GetHotelTextCategory(const QString& Token)
{
  QString ignored;
  const auto session = Session(Token, ignored);
  if (!session)
    return {};
  return Render("GetHotelTextCategory", {Name("Market"), Value::String(session->Market)}, u"Root",
                ignored);
}
