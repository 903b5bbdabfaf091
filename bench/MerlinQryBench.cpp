// MerlinQry at growing sizes against a flat baseline (bench/GroupQryBench.h says how and what
// the target is).

#include "bench/GroupQryBench.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
  group_bench::Bench bench;
  bench.Program = "MerlinQryBench";
  bench.Tag = "merlin";
  bench.Template = u"MerlinQry"_s;
  bench.SetUp = [](db::Statement& q) {
    q.SetMacro(u"MerlinMacro", QString());
    q.ParamByName(u"LatestEB").SetSmallInt(0);
  };
  return group_bench::Run(argc, argv, bench);
}
