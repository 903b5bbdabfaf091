#include "common/TAtomicFile.h"
#include "common/ZipWriter.h"
#include "tests/common/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

mode_t ModeOf(const QString& path)
{
  struct stat info;
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The real file system, where another worker's start clean-up of the folder runs once at one step
// of a save: right after the temporary file is made, when a file is opened for reading (the zip
// writer's output, before it is made durable), or just before the rename.
class CleanUpAt : public FileAccess
{
public:
  enum Step { create, reopen, rename };
  CleanUpAt(Step step, QString folder) : FStep(step), FFolder(std::move(folder)) {}

  int OpenAt(int folder, const QByteArray& name, int flags, mode_t mode) override
  {
    const int fd = FileAccess::OpenAt(folder, name, flags, mode);
    if (CleanUps == 0 && ((FStep == create && (flags & O_CREAT)) ||
                          (FStep == reopen && (flags & O_ACCMODE) == O_RDONLY)))
      CleanUp();
    return fd;
  }
  int RenameAt(int folder, const QByteArray& from, const QByteArray& to, bool noReplace) override
  {
    if (CleanUps == 0 && FStep == rename)
      CleanUp();
    return FileAccess::RenameAt(folder, from, to, noReplace);
  }
  int CleanUps = 0;

private:
  void CleanUp()
  {
    ++CleanUps;
    TAtomicFile::RemoveStaleMatching(FFolder, u"*"_s);
  }

  const Step FStep;
  const QString FFolder;
};

}  // namespace

TEST(TAtomicFileTest, PublishesWithTheModeAskedForOrTheUmasks)
{
  const mode_t old = ::umask(027);
  struct Case
  {
    const char* name;
    std::optional<mode_t> mode;
    mode_t expected;
  };
  const Case cases[] = {
      {"umask", std::nullopt, 0640}, {"exact", 0600, 0600}, {"wider", 0644, 0644}};
  for (const Case& c : cases) {
    TempFolder folder;
    folder.Write(u"f.xml"_s, "older");
    TAtomicFileOptions options;
    options.Mode = c.mode;
    TAtomicFile file(folder.File(u"f.xml"_s), options);
    const Status written = file.Publish("newer");
    ASSERT_TRUE(written) << c.name << ": " << written.Message().toStdString();
    EXPECT_EQ(folder.Read(u"f.xml"_s), "newer") << c.name;
    EXPECT_EQ(ModeOf(folder.File(u"f.xml"_s)), c.expected) << c.name;
    EXPECT_EQ(folder.Entries(), QStringList{u"f.xml"_s}) << c.name;
  }
  ::umask(old);
}

TEST(TAtomicFileTest, NoReplaceLeavesATakenNameAndAnUnfinishedFileLeavesNothing)
{
  TempFolder folder;
  folder.Write(u"f.xml"_s, "first");
  TAtomicFileOptions options;
  options.NoReplace = true;
  {
    TAtomicFile file(folder.File(u"f.xml"_s), options);
    const Status written = file.Publish("second");
    EXPECT_EQ(written.Message(), u"File exists"_s);
    EXPECT_TRUE(file.TargetExists());
  }
  EXPECT_EQ(folder.Read(u"f.xml"_s), "first");
  EXPECT_EQ(folder.Entries(), QStringList{u"f.xml"_s});

  {
    TAtomicFile file(folder.File(u"g.xml"_s), options);
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Write("half"));
    EXPECT_EQ(folder.Entries().size(), 2);
  }
  EXPECT_EQ(folder.Entries(), QStringList{u"f.xml"_s});
}

TEST(TAtomicFileTest, RemoveStaleRemovesOnlyTheWritersTemporariesOfThatFile)
{
  TempFolder folder;
  const QStringList stale = {u".XMLExport.qmf.0.tmp"_s, u".XMLExport.qmf.3kq0v1zz.tmp"_s};
  const QStringList kept = {u"XMLExport.qmf"_s,
                            u".XMLExport.qmf.tmp"_s,             // no random part
                            u".XMLExport.qmf.3KQ.tmp"_s,         // not the writer's digits
                            u".XMLExport.qmf.3kq.tmp.Xy12Ab"_s,  // libzip's, not a save's
                            u"XMLExport.qmf.3kq.tmp"_s,          // not hidden
                            u".XMLExport.qmfx.3kq.tmp"_s,        // another file's
                            u".HbDataProvider.INI.3kq.tmp"_s};
  for (const QString& name : stale + kept)
    folder.Write(name, "x");
  TAtomicFile::RemoveStale(folder.File(u"XMLExport.qmf"_s));
  QStringList expected = kept;
  expected.sort();
  QStringList entries = folder.Entries();
  entries.sort();
  EXPECT_EQ(entries, expected);
}

// A reader of the file (a tool, a second instance) that cleans up at its start must not take
// the temporary file of a save still at work: that save would then fail at its rename.
TEST(TAtomicFileTest, RemoveStaleLeavesTheTemporaryOfALiveWriter)
{
  TempFolder folder;
  folder.Write(u"XMLExport.qmf"_s, "old");
  TAtomicFile live(folder.File(u"XMLExport.qmf"_s));
  ASSERT_TRUE(live.Create());
  ASSERT_TRUE(live.Write("new"));
  TAtomicFile::RemoveStale(folder.File(u"XMLExport.qmf"_s));
  EXPECT_EQ(folder.Entries().size(), 2);
  ASSERT_TRUE(live.Commit());
  EXPECT_EQ(folder.Read(u"XMLExport.qmf"_s), QByteArray("new"));
  EXPECT_EQ(folder.Entries(), QStringList{u"XMLExport.qmf"_s});
}

// Whenever a clean-up of the folder runs during a save, the save still publishes its file whole.
TEST(TAtomicFileTest, ACleanUpAtAnyStepOfASaveLeavesTheSaveAlone)
{
  struct Case
  {
    const char* What;
    CleanUpAt::Step Step;
    bool Zip;
  };
  const Case cases[] = {
      {"file, after the temporary is made", CleanUpAt::create, false},
      {"file, before the rename", CleanUpAt::rename, false},
      {"archive, after the temporary is made", CleanUpAt::create, true},
      {"archive, once libzip has written it", CleanUpAt::reopen, true},
      {"archive, before the rename", CleanUpAt::rename, true},
  };
  const QByteArray bytes(2000, 'x');
  for (const Case& c : cases) {
    TempFolder folder;
    CleanUpAt files(c.Step, folder.Path());
    const QString name = c.Zip ? u"f.zip"_s : u"f.xml"_s;
    Status saved;
    if (c.Zip) {
      ZipOptions options;
      options.Files = &files;
      saved = WriteZipArchiveFromBytes(folder.File(name), u"f.xml"_s, bytes, options);
    } else {
      TAtomicFile file(folder.File(name), {}, files);
      saved = file.Publish(bytes);
    }
    EXPECT_TRUE(saved) << c.What << ": " << saved.Message().toStdString();
    if (!saved)
      continue;
    EXPECT_EQ(files.CleanUps, 1) << c.What;
    EXPECT_EQ(folder.Entries(), QStringList{name}) << c.What;
    if (!c.Zip) {
      EXPECT_EQ(folder.Read(name), bytes) << c.What;
    }
  }
}

// Without Sync the file is published the same, with no fsync of the file or of its folder.
TEST(TAtomicFileTest, SyncDecidesWhetherFileAndFolderAreSynced)
{
  struct CountingFiles : FileAccess
  {
    int Fsyncs = 0;
    int Fsync(int fd) override
    {
      ++Fsyncs;
      return FileAccess::Fsync(fd);
    }
  };
  for (const bool sync : {true, false}) {
    TempFolder folder;
    CountingFiles files;
    TAtomicFileOptions options;
    options.Sync = sync;
    TAtomicFile file(folder.File(u"f.xml"_s), options, files);
    ASSERT_TRUE(file.Publish("bytes")) << sync;
    EXPECT_EQ(folder.Read(u"f.xml"_s), QByteArray("bytes")) << sync;
    EXPECT_EQ(folder.Entries(), QStringList{u"f.xml"_s}) << sync;
    EXPECT_EQ(files.Fsyncs, sync ? 2 : 0) << sync;
  }
}
