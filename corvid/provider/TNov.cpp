#include "corvid/provider/TNov.h"

#include "corvid/provider/ProviderQuery.h"

#include <exception>

using db::Value;
using provider_query::DateFilter;
using provider_query::IdFilter;
using provider_query::Name;
using provider_query::Render;
using provider_query::Session;

IXMLNode TNov::GetCatalogPackList(const QString& Token, int ACountry, int ADepCity, int AArrCity,
                                  const QDateTime& minCalcDate, const QDateTime& MinRecordDate,
                                  QString& ErrorMsg)
{
  const auto session = Session(Token, ErrorMsg);
  if (!session)
    return {};
  QDateTime now;
  try {
    now = DataNow();
  } catch (const std::exception& error) {
    ErrorMsg = QString::fromUtf8(error.what());
    return {};
  }
  return Render("GetCatalogPackList",
                {Name("Market"), Value::String(session->Market), Name("IsB2C"),
                 Value::Boolean(session->isB2CAgency), Name("Date"), Value::DateTime(now),
                 Name("CalcDate"), DateFilter(minCalcDate), Name("MinRecordDate"),
                 DateFilter(MinRecordDate), Name("ArrCity"), IdFilter(AArrCity), Name("DepCity"),
                 IdFilter(ADepCity), Name("Country"), IdFilter(ACountry)},
                u"Package", ErrorMsg);
}
