// INVIAQry at growing sizes against a flat baseline (bench/GroupQryBench.h says how and what
// the target is), with a package offer that can apply to every line: the packages have special
// offers, every line a departure flight, and an offer of the holiday package for all its
// packages covers every check-in, so that the offer look-up runs on every key. Before each run
// the hotel's photo list holds 20 names, as the worker fills it. After each run the worker's
// merge of the hotel's presentations (INVIAFacPresQry's real document, read untimed) into the
// template's document is timed: at the largest size it may take at most 0.2 x the template.

#include "bench/GroupQryBench.h"
#include "exporter/styles/TPriceListXMLStyle7.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
  group_bench::Bench bench;
  bench.Program = "INVIAQryBench";
  bench.Tag = "invia";
  bench.Template = u"INVIAQry"_s;
  bench.Prepare = [](db::Connection& c) {
    db::Statement(c,
                  uR"(
      update CatalogPack set PLSpoExists = 1;
      update CatPriceP set DepFlight = coalesce(DepFlight, 'XQ100');
      insert into CatPriceSPO (PriceListNo, HolPack, SaleBegDate, SaleEndDate, ResBegDate,
                               ResEndDate, ValDays, RegDate, PasEBValid)
        values (0, 'HP0001', '2030-01-01', '2030-12-31', '2030-01-01', '2031-12-31', '1111111',
                '2029-01-01', 1);
      insert into CatPriceSPOVal (SpoID, CheckIn1, CheckIn2, MinNight, MaxNight, SpoPer)
        select max(RecID), '2030-01-01', '2031-12-31', 0, 999, -5 from CatPriceSPO)"_s)
        .Execute();
  };
  bench.SetUp = [](db::Statement& q) {
    q.SetMacro(u"INVIAMacro", QString());
    q.ParamByName(u"ImageFilesUrl").SetString(u"http://localhost/images/"_s);
    q.ParamByName(u"HotelRecId").SetInteger(1);
  };
  bench.BeforeRun = [](db::Connection& c) {
    db::Statement(c,
                  uR"(
      create temporary table if not exists pg_temp.FileList (Line varchar(512));
      truncate pg_temp.FileList;
      insert into pg_temp.FileList (Line)
        select 'photo' || n || '_L.JPG' from generate_series(1, 20) n)"_s)
        .Execute();
  };
  bench.AfterName = "merge";
  bench.AfterBound = 0.2;
  bench.After = [](db::Connection& c, QByteArray& document) {
    db::Statement facPres(c, SqlTemplate(u"INVIAFacPresQry"_s), u"INVIAFacPresQry"_s);
    facPres.ParamByName(u"Hotel").SetString(group_bench::kHotel);
    facPres.ParamByName(u"Market").SetString(u"DE"_s);
    QByteArray presentations;
    facPres.ExecuteXml(presentations);
    const auto t0 = group_bench::Clock::now();
    const Status merged = TPriceListXMLStyle7::MergePresentations(
        document, [&presentations] { return presentations; });
    const auto t1 = group_bench::Clock::now();
    if (!merged || !document.contains("<Presentations>"))
      throw db::EDatabaseError(u"the merge failed: "_s + merged.Message());
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  };
  return group_bench::Run(argc, argv, bench);
}
