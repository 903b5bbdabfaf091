// THelper::ZipFile of a 20 MB price-list file against bare libzip at level 9, and
// THelper::UnzipFile with its checks against a bare libzip extraction of the same archive.
// The variants run interleaved, several times; the fastest run counts. Targets: ZipFile at most
// 1.10x, UnzipFile at most 1.15x.

#include "common/Helper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

// A price list with varied numbers, so that it compresses like the real ones.
QByteArray PriceList(qsizetype size)
{
  // The fixed seed repeats the same number sequence on each run, so timings of different runs
  // compare like with like.
  QRandomGenerator generator(7);
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><PriceLists><PriceList>";
  xml.reserve(size + 200);
  int row = 0;
  // Size is tested before a row is added, so the result ends slightly above it; the 200 spare
  // bytes reserved are for that last row and the closing tags.
  while (xml.size() < size) {
    // Fifty consecutive rows share a hotel: rows 0 to 49 give H0, row 50 starts H1. Upper bounds
    // are exclusive, so nights run from 3 to 14, and days stop at 28, which every month has.
    xml += "<Hotel Hotel=\"H" + QByteArray::number(row / 50) + "\" Room=\"" +
           QByteArray::number(generator.bounded(40)) + "\" Board=\"" +
           QByteArray::number(generator.bounded(6)) + "\"><Date CheckIn=\"2024-" +
           QByteArray::number(1 + generator.bounded(12)) + "-" +
           QByteArray::number(1 + generator.bounded(28)) + "T00:00:00\" Night=\"" +
           QByteArray::number(generator.bounded(3, 15)) + "\"><Price PriceRecID=\"" +
           QByteArray::number(generator.bounded(1000000)) + "\" SalePrice=\"" +
           QByteArray::number(generator.bounded(100, 4000)) + ".00\"/></Date></Hotel>\n";
    ++row;
  }
  return xml + "</PriceList></PriceLists>\n";
}

bool BareZip(const QByteArray& archive, const QByteArray& source)
{
  int code = 0;
  // ZIP_TRUNCATE drops the archive left by the previous round, so each round compresses into an
  // empty one.
  zip_t* za = zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za)
    return false;
  zip_source_t* data = zip_source_file(za, source.constData(), 0, -1);
  const zip_int64_t index = data ? zip_file_add(za, "x.xml", data, ZIP_FL_ENC_UTF_8) : -1;
  // libzip reads and compresses the source only in zip_close, so nearly all the measured work
  // happens there and the source file must still exist. A failed zip_close leaves za allocated,
  // hence the discard below.
  if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0 ||
      zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  return true;
}

bool BareUnzip(const QByteArray& archive, const QString& folder)
{
  int code = 0;
  zip_t* za = zip_open(archive.constData(), ZIP_RDONLY, &code);
  if (!za)
    return false;
  std::vector<char> buffer(256 * 1024);
  bool ok = true;
  for (zip_int64_t i = 0; ok && i < zip_get_num_entries(za, 0); ++i) {
    const QByteArray target =
        QFile::encodeName(folder) + '/' + zip_get_name(za, zip_uint64_t(i), 0);
    zip_file_t* file = zip_fopen_index(za, zip_uint64_t(i), 0);
    // O_TRUNC lets later rounds write over the file of the round before.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ok = file && fd >= 0;
    zip_int64_t n;
    while (ok && (n = zip_fread(file, buffer.data(), buffer.size())) > 0)
      ok = ::write(fd, buffer.data(), size_t(n)) == n;
    if (file)
      zip_fclose(file);
    if (fd >= 0)
      ::close(fd);
  }
  // Opened read-only, the archive has nothing to write back, so discarding it is enough to free
  // it.
  zip_discard(za);
  return ok;
}

}  // namespace

// Exit status: 0 when both targets hold or in a smoke run, 1 when either is missed, 2 when the
// input cannot be prepared or a variant fails.
int main(int argc, char** argv)
{
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const qsizetype size = smoke ? 200 * 1000 : 20 * 1000 * 1000;
  const int rounds = smoke ? 1 : 7;

  QTemporaryDir work(QDir::tempPath() + u"/hbzipbench-XXXXXX"_s);
  const QString source = work.filePath(u"x.xml"_s);
  {
    // The inner scope closes the file, which flushes it to disk before a variant reads it.
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(PriceList(size)) < 0)
      return 2;
  }
  const QByteArray sourceName = QFile::encodeName(source);
  const QByteArray bareArchive = QFile::encodeName(work.filePath(u"bare.zip"_s));
  const QString helperOut = work.filePath(u"helper"_s), bareOut = work.filePath(u"bare"_s);
  QDir().mkdir(helperOut);
  QDir().mkdir(bareOut);
  const QString helperArchive = helperOut + u"/x.zip"_s;

  bool ok = true;
  // Order matters: each helper call sits at an even index with its bare counterpart right after
  // it, and the timing loop and the ratios index by that. The call stands left of && ok so that it
  // still runs, and is timed, after an earlier failure.
  const std::vector<std::function<void()>> variants = {
      [&] { ok = THelper::ZipFile(source, QString()).IsOk() && ok; },
      [&] { ok = BareZip(bareArchive, sourceName) && ok; },
      [&] { ok = THelper::UnzipFile(helperArchive, QString()).IsOk() && ok; },
      [&] { ok = BareUnzip(bareArchive, bareOut) && ok; },
  };
  // The archive both extractions read.
  if (!BareZip(bareArchive, sourceName) ||
      !QFile::copy(QFile::decodeName(bareArchive), helperArchive))
    return 2;
  // Extraction is quick, so it gets more rounds against noise.
  const int roundsOf[] = {rounds, rounds, 4 * rounds, 4 * rounds};
  // The huge start value is replaced by the first measured time.
  std::vector<double> best(variants.size(), 1e300);
  // Steps over pairs, so only entries 0 and 2 of roundsOf are read: a full run does 7 rounds of
  // zipping, then 28 of unzipping. Helper and bare alternate within a round, so a slow spell of
  // the machine tends to hit both.
  for (size_t pair = 0; pair < variants.size(); pair += 2) {
    for (int r = 0; r < roundsOf[pair]; ++r) {
      for (size_t v = pair; v < pair + 2; ++v) {
        const auto t0 = Clock::now();
        variants[v]();
        best[v] = std::min(best[v], std::chrono::duration<double>(Clock::now() - t0).count());
      }
    }
  }
  // Checked before any ratio is formed, because a variant that fails early would leave a
  // misleadingly short best time.
  if (!ok) {
    std::fprintf(stderr, "ZipBench: a zip or unzip failed\n");
    return 2;
  }

  // Helper over bare, so 1.0 means no overhead: 1.05 s against 1.00 s gives 1.05, within the zip
  // target.
  const double zipRatio = best[0] / best[1];
  const double unzipRatio = best[2] / best[3];
  std::printf(
      "ZipBench: %lld bytes: ZipFile %.0f ms, bare libzip %.0f ms; UnzipFile %.1f ms, "
      "bare extraction %.1f ms\n",
      static_cast<long long>(size), best[0] * 1e3, best[1] * 1e3, best[2] * 1e3, best[3] * 1e3);
  const char* unchecked = "not checked (smoke run)";
  std::printf("ZipBench: ZipFile ratio %.3f (target <= 1.10): %s\n", zipRatio,
              smoke ? unchecked : (zipRatio <= 1.10 ? "holds" : "FAILS"));
  std::printf("ZipBench: UnzipFile ratio %.3f (target <= 1.15): %s\n", unzipRatio,
              smoke ? unchecked : (unzipRatio <= 1.15 ? "holds" : "FAILS"));
  return smoke || (zipRatio <= 1.10 && unzipRatio <= 1.15) ? 0 : 1;
}
