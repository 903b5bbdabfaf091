#include "tests/exporter/WorkerFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <cstdio>
#include <pugixml.hpp>

using namespace Qt::StringLiterals;

namespace {

bool Parses(const QByteArray& bytes)
{
  pugi::xml_document document;
  return document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The single entry of an archive, or a null array when it is no archive of one entry.
QByteArray EntryOf(const QString& path)
{
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive)
    return {};
  QByteArray bytes;
  zip_stat_t stat;
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &stat) == 0) {
    zip_file_t* entry = zip_fopen_index(archive, 0, 0);
    if (entry) {
      bytes.resize(static_cast<qsizetype>(stat.size));
      if (zip_fread(entry, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        bytes = QByteArray();
      zip_fclose(entry);
    }
  }
  zip_close(archive);
  return bytes;
}

// A file the run writes before it publishes: ".<name>.part", or the zip writer's ".<name>.<x>.tmp".
bool Unfinished(const QString& name)
{
  return name.startsWith(u'.') && (name.endsWith(u".part"_s) || name.contains(u".tmp"_s));
}

}  // namespace

// A style-1 run killed at a random moment never leaves an incomplete published file or a booked
// name without its file.
class Style1KillTest : public WorkerFixture<Style1KillTest>
{
protected:
  void RunAndKill(int zip, int delayMs)
  {
    QProcess run;
    run.start(QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun"),
              {Db().Name(), FOut.Path(), u"1"_s, QString::number(zip), u"2019-03-04 10:15:00"_s});
    ASSERT_TRUE(run.waitForStarted(10000));
    if (!run.waitForFinished(delayMs) && run.processId() > 0) {
      ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
      run.waitForFinished(10000);
    }
  }

  void CheckFolder(const std::string& trial)
  {
    for (const QString& name : Files()) {
      if (Unfinished(name))
        continue;  // a killed run's unfinished file, never published
      if (name.endsWith(u".XML"_s))
        EXPECT_TRUE(Parses(FOut.Read(name))) << trial << " " << name.toStdString();
      else if (name.endsWith(u".Zip"_s))
        EXPECT_TRUE(Parses(EntryOf(FOut.File(name)))) << trial << " " << name.toStdString();
      else
        ADD_FAILURE() << trial << " unexpected file " << name.toStdString();
    }
    const QStringList booked = Db().Scalar(u"select string_agg(FileName, '|') from CatXMLExp"_s)
                                   .split(u'|', Qt::SkipEmptyParts);
    for (const QString& name : booked)
      EXPECT_TRUE(QFile::exists(name)) << trial << " booked but missing: " << name.toStdString();
  }
};

TEST_F(Style1KillTest, KilledRunsLeaveOnlyWholeFilesAndTrueBookings)
{
  const quint32 seed = QRandomGenerator::global()->generate();
  std::printf("Style1KillTest seed %u\n", seed);
  QRandomGenerator random(seed);
  // One run, unkilled, tells how long a run takes.
  QElapsedTimer clock;
  clock.start();
  RunAndKill(0, 60000);
  const int runMs = std::max<int>(50, int(clock.elapsed()));
  for (int trial = 0; trial < 20; ++trial) {
    if (trial % 4 == 0)
      Db().Exec(u"truncate CatXMLExp"_s);  // new work for the next runs
    RunAndKill(trial % 2, int(random.bounded(runMs)));
    CheckFolder("seed " + std::to_string(seed) + " trial " + std::to_string(trial));
  }
  // A final run removes what killed runs left and books each pair once.
  RunAndKill(0, 60000);
  CheckFolder("final run");
  for (const QString& name : Files())
    EXPECT_FALSE(Unfinished(name)) << name.toStdString();
  EXPECT_EQ(Db().Scalar(u"select count(*) from CatXMLExp"_s), u"4"_s);
  EXPECT_EQ(Db().Scalar(u"select count(distinct (CatPackID, Hotel)) from CatXMLExp"_s), u"4"_s);
}
