#include "exporter/styles/TPriceListXMLStyle6.h"
#include "tests/exporter/WorkerFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class TPriceListXMLStyle6Test : public WorkerFixture<TPriceListXMLStyle6Test>
{
};

TEST_F(TPriceListXMLStyle6Test, ARefusedConnectionRecordsNothing)
{
  for (const bool earlyBooking : {false, true}) {
    RunSettings s = Snapshot(6, earlyBooking);
    s.MainConnection.DataBaseName = Db().Name() + u"_none"_s;
    if (earlyBooking)
      TPriceListXMLStyleEB6(s).Execute();
    else
      TPriceListXMLStyle6(s).Execute();
    EXPECT_EQ(FLog.Count(u"Connection error for "_s + s.ClassName + u'.'), 1) << FLog.Text();
  }
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"0"_s);
}
