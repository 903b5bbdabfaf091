// Style 8 against the plainest program that does the same: a stand-in G7 procedure returns one
// stored document (100 MB; 1 MB with --smoke), and each side runs in a process of its own:
//   ours: HbStyleRun's style-8 run (statement through the layer, cleaning device into the scratch
//         file, blanking, zip through the file writer);
//   raw:  this program with --raw: PQexecParams, write(2) of the value, bare libzip level 9.
// Prints both wall times and peak memories and their ratios.
//   G7Bench [--smoke]
// Targets: wall ours / raw <= 1.15, peak memory ours / raw <= 1.2 (a second copy of the
// document in memory shows as about 1.5). The smoke run checks no target.

#include "bench/BenchDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr double kWallTarget = 1.15;
constexpr double kMemoryTarget = 1.2;

// One child process's figures: wall in seconds, rss as the peak resident set in kB.
struct Result
{
  double wall = 0;
  long rss = 0;
};

// PQexec runs several statements joined by semicolons as one implicit transaction and returns the
// last result, so one failing statement rolls back the whole setup script. Both success statuses
// count, as a script may end in a command or a select. The message belongs to the result and is
// printed before PQclear frees it.
bool Exec(PGconn* conn, const char* sql)
{
  PGresult* result = PQexec(conn, sql);
  const bool ok =
      PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
  if (!ok)
    std::fprintf(stderr, "G7Bench: %s", PQresultErrorMessage(result));
  PQclear(result);
  return ok;
}

// Returns an open connection that the caller must PQfinish, or nullptr with the reason printed.
// The two arrays run in parallel and end at the null key; settings not named here come from
// libpq's environment variables and defaults.
PGconn* Connect(const QByteArray& database)
{
  const QByteArray dbname = database;
  const char* keys[] = {"dbname", "application_name", nullptr};
  const char* values[] = {dbname.constData(), "hb-bench", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "G7Bench: %s", PQerrorMessage(conn));
    // libpq hands back a connection object even when connecting failed, and it still has to be
    // freed.
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

// The raw side, in its own process: the document, written whole, zipped bare.
int RawRun(const QByteArray& database, const QString& folder)
{
  PGconn* conn = Connect(database);
  if (!conn)
    return 1;
  // The clock starts once connected, so the raw wall time covers the query, the scratch file and
  // the zip.
  const auto started = std::chrono::steady_clock::now();
  const char* params[] = {"2019-03-04 00:00:00", "2020-03-03 00:00:00", "HOLLAND"};
  PGresult* result = PQexecParams(conn,
                                  "select dbo.usp_PriceListForG7(null, null, null, null, "
                                  "$1::timestamp, $2::timestamp, null, $3)",
                                  3, nullptr, params, nullptr, nullptr, 0);
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "G7Bench: %s", PQresultErrorMessage(result));
    return 1;
  }
  const QByteArray scratch = QFile::encodeName(folder + u"/raw.XML"_s);
  const int fd = ::open(scratch.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* value = PQgetvalue(result, 0, 0);
  // write may take fewer bytes than asked for, so the loop moves on by what was accepted until
  // nothing is left.
  size_t left = size_t(PQgetlength(result, 0, 0));
  while (left > 0) {
    const ssize_t n = ::write(fd, value, left);
    if (n <= 0)
      return 1;
    value += n;
    left -= size_t(n);
  }
  ::close(fd);
  // Frees the fetched document before zipping, so that it does not add to libzip's memory in the
  // measured peak.
  PQclear(result);
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(folder + u"/raw.zip"_s).constData(),
                            ZIP_CREATE | ZIP_TRUNCATE, &error);
  // Only names the scratch file, from offset 0 to its end (-1). libzip reads and compresses it
  // inside zip_close, so the file must exist until that returns.
  zip_source_t* source = zip_source_file(archive, scratch.constData(), 0, -1);
  const zip_int64_t index = zip_file_add(archive, "raw.XML", source, ZIP_FL_ENC_UTF_8);
  zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
  if (zip_close(archive) != 0)
    return 1;
  ::unlink(scratch.constData());
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  PQfinish(conn);
  // ru_maxrss is the highest value over the life of the process, in kB on Linux, which is why each
  // side needs a process of its own.
  rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("wall %.3f rss_kb %ld\n", wall, usage.ru_maxrss);
  return 0;
}

bool Measure(const QString& program, const QStringList& arguments, const QString& tmp, Result& out)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(u"TMPDIR"_s, tmp);
  child.setProcessEnvironment(environment);
  child.start(program, arguments);
  // -1 lifts QProcess's default limit of 30 seconds.
  child.waitForFinished(-1);
  const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
  const QStringList words = line.split(u' ');
  const int wall = int(words.indexOf(u"wall"_s)), rss = int(words.indexOf(u"rss_kb"_s));
  if (child.exitCode() != 0 || wall < 0 || rss < 0) {
    std::fprintf(stderr, "G7Bench: %s failed: %s\n", qPrintable(program), qPrintable(line));
    return false;
  }
  out.wall = words.value(wall + 1).toDouble();
  out.rss = words.value(rss + 1).toLong();
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  // Measure starts this same program with --raw, a database and a folder. That case must leave
  // before any database is created.
  if (argc == 4 && std::strcmp(argv[1], "--raw") == 0)
    return RawRun(argv[2], QString::fromLocal8Bit(argv[3]));
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  const long megabytes = smoke ? 1 : 100;

  const QByteArray database = "hb_g7bench_" + QByteArray::number(::getpid());
  std::string error;
  if (!CopyBenchTemplate(database, &error)) {
    std::fprintf(stderr, "G7Bench: %s\n", error.c_str());
    return 1;
  }
  PGconn* conn = Connect(database);
  if (!conn)
    return 1;
  // One Hotel element is taken as 140 bytes: 100 MB gives 104857600 / 140 = 748982 hotels, the
  // smoke run 7489. The function ignores its arguments, so both sides receive the same stored
  // text.
  const QByteArray setup =
      "create table G7Doc (Doc text);"
      "insert into G7Doc select '<G7><Hotels>' || string_agg('<Hotel Code=\"H' || h || '\" "
      "Name=\"Hotel "
      "' || h || '\"><Price Package=\"1\" Room=\"R1\" CheckIn=\"2019-04-01T00:00:00\" Night=\"7\" "
      "Adult=\"' || (h % 997) || '.50\"/></Hotel>', '' order by h) || '</Hotels></G7>' "
      "from generate_series(1, " +
      QByteArray::number(megabytes * 1024 * 1024 / 140) +
      ") h;"
      "create or replace function dbo.usp_PriceListForG7(p_Hotel text, p_HolPack text, "
      "p_Location text, p_Category text, p_BegDate timestamp, p_EndDate timestamp, "
      "p_Operator text, p_Market text) returns text language sql stable as "
      "$$ select Doc from G7Doc $$";
  const bool ready = Exec(conn, setup.constData());
  // Closed before the runs, as PostgreSQL refuses to drop a database that still has sessions.
  PQfinish(conn);

  QTemporaryDir ours, raw;
  QDir().mkpath(ours.path() + u"/out"_s);
  Result mine, theirs;
  const QString tool = QCoreApplication::applicationDirPath() + u"/../tools/HbStyleRun"_s;
  // The sides run one after the other, so they do not compete for the machine; a failed step skips
  // the rest.
  const bool measured =
      ready &&
      Measure(tool,
              {QString::fromUtf8(database), ours.path() + u"/out"_s, u"8"_s, u"0"_s,
               u"2019-03-04 02:00:00"_s},
              ours.path(), mine) &&
      Measure(QCoreApplication::applicationFilePath(),
              {u"--raw"_s, QString::fromUtf8(database), raw.path()}, raw.path(), theirs);
  // Drops the copy from another database, since a session cannot drop its own, and does so before
  // the outcome is judged, so failed runs are tidied up too.
  if (PGconn* admin = Connect("postgres")) {
    Exec(admin, ("drop database if exists " + database).constData());
    PQfinish(admin);
  }
  if (!measured)
    return 1;
  const bool published = !QDir(ours.path() + u"/out"_s).entryList({u"S8_*.zip"_s}).isEmpty();
  const double wallRatio = theirs.wall > 0 ? mine.wall / theirs.wall : 0;
  const double memoryRatio = theirs.rss > 0 ? double(mine.rss) / double(theirs.rss) : 0;
  std::printf(
      "G7Bench: %ld MB document; style 8 %.3f s %ld kB, raw %.3f s %ld kB; wall %.2f "
      "(<= %.2f), memory %.2f (<= %.2f)%s\n",
      megabytes, mine.wall, mine.rss, theirs.wall, theirs.rss, wallRatio, kWallTarget, memoryRatio,
      kMemoryTarget, published ? "" : "; no archive published");
  // Checked ahead of the smoke exit, so a smoke run also needs a published archive.
  if (!published)
    return 1;
  if (smoke)
    return 0;
  // Both ratios must hold: 11 s against 10 s gives 1.10 and passes, 12 s gives 1.20 and misses
  // whatever the memory.
  const bool held = wallRatio <= kWallTarget && memoryRatio <= kMemoryTarget;
  std::printf("G7Bench: targets %s\n", held ? "hold" : "missed");
  return held ? 0 : 1;
}
