#include "exporter/MarketFilter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MarketFilter, QuotesEachCodeAndDropsEmptyEntries)
{
  struct Case
  {
    QString markets;
    bool last;
    QString condition;
  };
  const std::vector<Case> cases = {
      {u"RU,,DE,"_s, false, u"P.TargetMarket in ('RU','DE') and "_s},
      {u"RU,DE"_s, false, u"P.TargetMarket in ('RU','DE') and "_s},
      {u",RU"_s, false, u"P.TargetMarket in ('','RU') and "_s},
      {u"O'X"_s, false, u"P.TargetMarket in ('O''X') and "_s},
      {u"RU, DE"_s, true, u"P.TargetMarket in ('RU',' DE') "_s},
      {u"A\\' or 1=1 --"_s, false, u"P.TargetMarket in ('A\\'' or 1=1 --') and "_s},
      {u"DE,,,,AT,,"_s, true, u"P.TargetMarket in ('DE','AT') "_s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarketFilter(c.markets, c.last), c.condition) << c.markets.toStdString();
  // A search that compares another column names it.
  EXPECT_EQ(MarketFilter(u"RU,DE,"_s, true, u"C.Market"_s), u"C.Market in ('RU','DE') "_s);
}
