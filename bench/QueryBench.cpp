// The database layer's overhead: a small parameterised select run through Query against the
// same select through raw PQexecParams, interleaved in blocks within one run. Target: the layer
// costs less than 10 % more than raw libpq.

#include "bench/BenchDatabase.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QCoreApplication>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

// Runs the same ids through two connections opened with the same settings, block by block, the
// layer's half first and the raw half second, and adds up each side's time separately. Exits with
// 0 when the ratio holds or is not checked, 1 when it is too high, 2 when a connection fails to
// open and 3 when the sums read back differ.
int main(int argc, char** argv)
{
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const int total = smoke ? 200 : 20000;
  // Must divide total: the loop runs whole blocks (20000 / 1000 = 20), while the averages divide
  // by total.
  const int block = smoke ? 50 : 1000;

  db::Connection layer;
  layer.SetSettings(BenchConnectionSettings());
  if (!layer.Open()) {
    std::fprintf(stderr, "QueryBench: cannot connect\n");
    return 2;
  }
  db::Query query(layer, u"select :Id + 1 as n, 'price list' as label"_s);

  db::Connection rawConnection;
  rawConnection.SetSettings(BenchConnectionSettings());
  if (!rawConnection.Open())
    return 2;
  PGconn* raw = rawConnection.Handle();
  const char* rawSql = "select $1::int4 + 1 as n, 'price list' as label";

  Clock::duration layerTime{}, rawTime{};
  // The layer adds each n and the raw side subtracts it (id 0 gives +1, then -1), so equal results
  // end at zero.
  long long checksum = 0;
  for (int done = 0; done < total; done += block) {
    const auto t0 = Clock::now();
    for (int i = done; i < done + block; ++i) {
      query.ParamByName(u"Id").SetInteger(i);
      query.Open();
      checksum += query.FieldByName(u"n").AsInteger();
    }
    const auto t1 = Clock::now();
    for (int i = done; i < done + block; ++i) {
      // Named so that its bytes outlive the call; values holds only a pointer.
      const QByteArray text = QByteArray::number(i);
      const char* values[] = {text.constData()};
      // The final 0 asks for text results, hence the atoi below.
      PGresult* result = PQexecParams(raw, rawSql, 1, nullptr, values, nullptr, nullptr, 0);
      checksum -= std::atoi(PQgetvalue(result, 0, 0));
      PQclear(result);
    }
    const auto t2 = Clock::now();
    layerTime += t1 - t0;
    rawTime += t2 - t1;
  }
  const double ratio = std::chrono::duration<double>(layerTime).count() /
                       std::chrono::duration<double>(rawTime).count();
  std::printf("QueryBench: %d executions; Query %.1f us each, PQexecParams %.1f us each\n", total,
              std::chrono::duration<double, std::micro>(layerTime).count() / total,
              std::chrono::duration<double, std::micro>(rawTime).count() / total);
  std::printf("QueryBench: ratio %.3f (target < 1.10): %s\n", ratio,
              smoke ? "not checked (smoke run)" : (ratio < 1.10 ? "holds" : "FAILS"));
  // Also checked in a smoke run.
  if (checksum != 0)
    return 3;
  return smoke || ratio < 1.10 ? 0 : 1;
}
