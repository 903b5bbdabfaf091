/*
 * Packs and unpacks files in temporary folders and checks the contents, modes and folder listings
 * that result. Input archives are built directly with libzip, so they can carry names, links and
 * sizes that an ordinary archive would not. Results are read back with libzip and, for the
 * compression method, with the unzip command. The failure tests compare whole listings, hidden
 * files included, so a leftover temporary file shows up. The umask and the current folder belong
 * to the process and are put back after use; the file size limit is set in a forked child.
 */
#include "common/Helper.h"
#include "common/SystemError.h"
#include "common/ZipWriter.h"
#include "tests/common/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// One entry of an archive the tests build themselves, hostile ones included.
struct FakeEntry
{
  // Raw bytes, handed to libzip as they are, so backslashes, ".." and control characters reach the
  // archive.
  QByteArray Name;
  QByteArray Data;
  mode_t UnixMode = 0;  // type and permissions in the external attributes; 0: libzip's default
  bool Encrypted = false;
};

// Writes an archive with any names and attributes. Names ending in "/" become folder entries.
void MakeArchive(const QString& path, const std::vector<FakeEntry>& entries)
{
  // A failing ASSERT in here leaves this helper but not the test that called it, which goes on
  // with whatever archive exists.
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  for (const FakeEntry& entry : entries) {
    zip_int64_t index;
    if (entry.Name.endsWith('/')) {
      index = zip_dir_add(archive, entry.Name.constData(), 0);
    } else {
      // The 0 at the end leaves the buffer with the caller. libzip reads it no earlier than
      // zip_close, so the entries must live until then.
      zip_source_t* data =
          zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
      index = zip_file_add(archive, entry.Name.constData(), data, 0);
    }
    ASSERT_GE(index, 0) << zip_strerror(archive);
    if (entry.UnixMode) {
      // For Unix the upper 16 bits of the external attributes hold the mode. A link with S_IFLNK |
      // 0777 is 0xA1FF and is stored as 0xA1FF0000.
      ASSERT_EQ(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                 zip_uint32_t(entry.UnixMode) << 16),
                0);
    }
    if (entry.Encrypted) {
      ASSERT_EQ(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, "pw"), 0);
    }
  }
  // The archive is written here; the calls above just collect changes. Many errors therefore show
  // up at this point.
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// The names and contents of an archive's entries, read with libzip, and each entry's method.
struct ArchiveEntry
{
  QString Name;
  QByteArray Data;
  zip_uint16_t Method = 0;
};
// An archive that cannot be opened gives an empty list, so callers check the number of entries
// before they index it.
std::vector<ArchiveEntry> ReadArchive(const QString& path)
{
  std::vector<ArchiveEntry> result;
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!archive)
    return result;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, zip_uint64_t(i), 0, &st);
    // Data gets its full size first, because zip_fread below writes straight into it.
    ArchiveEntry entry{QString::fromUtf8(st.name), QByteArray(qsizetype(st.size), '\0'),
                       st.comp_method};
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    zip_fread(file, entry.Data.data(), st.size);
    zip_fclose(file);
    result.push_back(std::move(entry));
  }
  // Closes the archive without writing; nothing was changed.
  zip_discard(archive);
  return result;
}

// Hidden covers temporary files with a leading dot, System covers dangling links and pipes.
// Sorting by name lets callers compare with a fixed list.
QStringList EntriesOf(const QString& folder)
{
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A file that cannot be opened reads the same as an empty one.
QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Returns the type bits as well as the permissions, and 0 when nothing is there. lstat does not
// follow links, so a link left in place of a file is seen as a link.
mode_t ModeOf(const QString& path)
{
  struct stat info;
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

// The fixed seed gives the same bytes in each run. They hardly compress, so an archive of them is
// about as large as they are.
QByteArray RandomBytes(qsizetype size)
{
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(42);
  for (char& c : bytes)
    c = static_cast<char>(generator.generate());
  return bytes;
}

// A price-list file that compresses like the real ones.
QByteArray PriceListXml(int rows)
{
  // Both attributes repeat in cycles, which gives deflate something to find. Row 30 has Room 30 %
  // 17 = 13 and Price 1110 % 1000 = 110.
  QByteArray xml = "<PriceLists><PriceList>";
  for (int i = 0; i < rows; ++i)
    xml += "<Hotel Room=\"" + QByteArray::number(i % 17) + "\" Price=\"" +
           QByteArray::number(i * 37 % 1000) + "\"/>";
  return xml + "</PriceList></PriceLists>";
}

// Sets the umask for one test, so that modes can be checked exactly.
class UmaskScope
{
public:
  // umask returns the mask it replaces, which is the one way to learn the old value. The
  // destructor puts it back even when a failed ASSERT leaves the test early.
  explicit UmaskScope(mode_t mask) : FOld(::umask(mask)) {}
  ~UmaskScope() { ::umask(FOld); }

private:
  mode_t FOld;
};

}  // namespace

TEST(ZipTest, ZipFileWritesOneDeflatedEntryBesideItsSource)
{
  // With this mask a file created with 0666 ends up as 0644, the mode expected below.
  const UmaskScope umask(022);
  TempFolder folder;
  const QString source = folder.File(u"x.xml"_s);
  const QString archive = source + u".zip"_s;
  const QByteArray first = PriceListXml(2000);
  WriteFile(source, first);

  // The second argument does not decide where the archive goes: that folder does not exist, and
  // the archive still appears beside its source.
  const Status zipped = THelper::ZipFile(source, u"/unused/target"_s);
  ASSERT_TRUE(zipped) << zipped.Message().toStdString();
  EXPECT_EQ(folder.Entries(), (QStringList{u"x.xml"_s, u"x.xml.zip"_s}));
  EXPECT_EQ(ModeOf(archive), mode_t(S_IFREG | 0644));
  std::vector<ArchiveEntry> entries = ReadArchive(archive);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, u"x.xml"_s);
  EXPECT_EQ(entries[0].Method, ZIP_CM_DEFLATE);
  EXPECT_EQ(entries[0].Data, first);

  // An independent reader: one entry, deflated at the highest level ("Defl:X").
  QProcess unzip;
  unzip.start(u"unzip"_s, {u"-v"_s, archive});
  ASSERT_TRUE(unzip.waitForFinished()) << "unzip (installed by scripts/setup) did not run";
  const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
  EXPECT_EQ(unzip.exitCode(), 0) << listing.toStdString();
  EXPECT_TRUE(listing.contains(u"Defl:X"_s)) << listing.toStdString();
  EXPECT_TRUE(listing.contains(u"1 file"_s)) << listing.toStdString();

  // A second run replaces the archive; the source stays.
  const QByteArray second = PriceListXml(10);
  // Much shorter than the first content, so remains of the older, longer archive would be noticed.
  WriteFile(source, second);
  ASSERT_TRUE(THelper::ZipFile(source, QString()));
  entries = ReadArchive(archive);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Data, second);
  EXPECT_EQ(ReadFile(source), second);
  EXPECT_EQ(folder.Entries(), (QStringList{u"x.xml"_s, u"x.xml.zip"_s}));
}

TEST(ZipTest, TheCompressionLevelIsTheCallersAndNineByDefault)
{
  TempFolder folder;
  const QByteArray xml = PriceListXml(2000);
  struct Case
  {
    // No value means that the options are left untouched, which tests their own default. That case
    // is written to l0.zip.
    std::optional<int> level;
    QString method;  // as "unzip -v" names it
  };
  // The default must be reported like level 9, the highest. The content has to come back the same
  // at each level; the level affects how it is packed.
  const Case cases[] = {{std::nullopt, u"Defl:X"_s}, {1, u"Defl:F"_s}, {6, u"Defl:N"_s}};
  for (const Case& c : cases) {
    const QString archive = folder.File(u"l%1.zip"_s.arg(c.level.value_or(0)));
    ZipOptions options;
    if (c.level)
      options.Level = *c.level;
    const Status zipped = WriteZipArchiveFromBytes(archive, u"x.xml"_s, xml, options);
    ASSERT_TRUE(zipped) << zipped.Message().toStdString();
    const std::vector<ArchiveEntry> entries = ReadArchive(archive);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Data, xml);
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-v"_s, archive});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(c.method)) << listing.toStdString();
  }
}

TEST(ZipTest, ZipFileFailuresLeaveTheOlderArchiveAndNoTemporaryFile)
{
  struct Case
  {
    const char* Name;
    std::function<void(const QString& source)> Prepare;
    QString Reason;  // the end of the message
  };
  const Case cases[] = {
      {"missing source", [](const QString&) {}, u"No such file or directory"_s},
      {"source is a folder", [](const QString& s) { ASSERT_TRUE(QDir().mkdir(s)); },
       u"not a regular file"_s},
      {"source needs Zip64",
       [](const QString& s) {
         // 4 << 30 is 4294967296, one more than a 32-bit size field can hold. truncate makes the
         // file that long without filling the disk.
         WriteFile(s, {});
         ASSERT_EQ(::truncate(QFile::encodeName(s).constData(), off_t(4) << 30), 0);  // sparse
       },
       u"4 GiB or larger, which needs Zip64"_s},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const QString source = folder.File(u"x.xml"_s);
    c.Prepare(source);
    const QString archive = source + u".zip"_s;
    WriteFile(archive, "older archive");
    // Taken after Prepare and after the older archive is written, so that any later difference
    // comes from ZipFile.
    const QStringList before = folder.Entries();

    const Status zipped = THelper::ZipFile(source, QString());
    EXPECT_FALSE(zipped) << c.Name;
    // Messages start with the archive's path, also when the source is at fault.
    EXPECT_TRUE(zipped.Message().startsWith(archive + u": "_s)) << zipped.Message().toStdString();
    EXPECT_TRUE(zipped.Message().endsWith(c.Reason)) << zipped.Message().toStdString();
    EXPECT_EQ(ReadFile(archive), QByteArray("older archive")) << c.Name;
    EXPECT_EQ(folder.Entries(), before) << c.Name;
  }

  // The same failure without an older archive: no empty or partial one may appear.
  TempFolder folder;
  const QString source = folder.File(u"x.xml"_s);
  EXPECT_FALSE(THelper::ZipFile(source, QString()));
  EXPECT_TRUE(folder.Entries().isEmpty());
}

TEST(ZipTest, UnzipFileRefusesHostileArchivesBeforeWritingAnything)
{
  TempFolder root;
  const QString absolute = root.File(u"abs.txt"_s);
  struct Case
  {
    FakeEntry Entry;
    QString Reason;
    // The entry limit comes first, then the limit on unpacked bytes. An empty pair of braces keeps
    // the defaults.
    UnzipLimits Limits;
  };
  // 2 MiB that pack into very little: the limit of 1 << 20 bytes has to be applied to the unpacked
  // size, not to the size of the archive.
  const QByteArray zeros(2 << 20, '\0');
  // Backslashes count as separators, as "/" does, and a drive letter is refused as well. The
  // control character is given in octal, since "\x01b" would be read as the single byte 1B; the
  // message shows it escaped. The last row allows 2 entries, and the third one in the archive is
  // over it.
  const Case cases[] = {
      {{"../evil.txt", "x"}, u"unsafe entry name \"../evil.txt\""_s, {}},
      {{"a/../../evil.txt", "x"}, u"unsafe entry name \"a/../../evil.txt\""_s, {}},
      {{"..\\evil.txt", "x"}, u"unsafe entry name \"..\\evil.txt\""_s, {}},
      {{"sub\\..\\..\\evil.txt", "x"}, u"unsafe entry name \"sub\\..\\..\\evil.txt\""_s, {}},
      {{QFile::encodeName(absolute), "x"}, u"unsafe entry name \"%1\""_s.arg(absolute), {}},
      {{"\\evil.txt", "x"}, u"unsafe entry name \"\\evil.txt\""_s, {}},
      {{"C:/x", "x"}, u"unsafe entry name \"C:/x\""_s, {}},
      {{"a\001b.txt", "x"}, u"unsafe entry name \"a\\x01b.txt\""_s, {}},
      {{"lnk", "../../abs.txt", S_IFLNK | 0777}, u"entry \"lnk\" is a link"_s, {}},
      {{"fifo", "", S_IFIFO | 0644}, u"entry \"fifo\" is not a regular file"_s, {}},
      {{"secret.txt", "x", 0, true}, u"entry \"secret.txt\" is encrypted"_s, {}},
      {{"zeros.bin", zeros}, u"unpacked size over 1048576 bytes"_s, {10000, 1 << 20}},
      {{"three.txt", "x"}, u"more than 2 entries"_s, {2, qint64(1) << 30}},
  };
  // Two levels deep on purpose: "../evil.txt" would land in p, and the absolute name and the
  // link's target lie in the root folder. The listings of all three folders below would show an
  // escape at either level.
  const QString parent = root.File(u"p"_s);
  const QString folder = parent + u"/a"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString archive = folder + u"/x.zip"_s;
  for (const Case& c : cases) {
    // A harmless entry first: the refusal must come before it is written.
    MakeArchive(archive, {{"ok.txt", "fine"}, {"two.txt", "fine"}, c.Entry});
    const Status unzipped = THelper::UnzipFile(archive, u"*.*"_s, c.Limits);
    EXPECT_FALSE(unzipped) << c.Reason.toStdString();
    EXPECT_EQ(unzipped.Message(), archive + u": "_s + c.Reason);
    EXPECT_EQ(EntriesOf(folder), QStringList{u"x.zip"_s}) << c.Reason.toStdString();
    EXPECT_EQ(EntriesOf(parent), QStringList{u"a"_s}) << c.Reason.toStdString();
    EXPECT_EQ(EntriesOf(root.Path()), QStringList{u"p"_s}) << c.Reason.toStdString();
  }
}

TEST(ZipTest, UnzipFileExtractsIntoFoldersOverwritingAndReplacingPlantedLinks)
{
  const UmaskScope umask(022);
  TempFolder root;
  const QString folder = root.File(u"in"_s);
  ASSERT_TRUE(QDir().mkdir(folder));
  WriteFile(root.File(u"victim.txt"_s), "victim");
  // Longer than the new content, so a file that is overwritten but not cut to length would fail
  // the test.
  WriteFile(folder + u"/old.txt"_s, "old content that is longer");
  // Opening f.xml for writing in the usual way would follow this link and change victim.txt
  // outside the folder.
  ASSERT_EQ(::symlink("../victim.txt", QFile::encodeName(folder + u"/f.xml"_s).constData()), 0);
  const QString archive = folder + u"/Market_20240301.zip"_s;
  // The entries sub/f.xml and deep/er/h.txt have no folder entries of their own, so the folders
  // must be made on the way. The backslash in the second name separates folders like "/".
  MakeArchive(archive, {
                           {"sub/f.xml", "<f/>"},
                           {"sub\\g.xml", "<g/>"},
                           {"empty/", {}},
                           {"old.txt", "new"},
                           {"f.xml", "<x/>", S_IFREG | 0700},
                           {"deep/er/h.txt", {}},
                       });

  // The pattern does not select entries: old.txt and deep/er/h.txt are extracted too.
  const Status unzipped = THelper::UnzipFile(archive, u"*.xml"_s);
  ASSERT_TRUE(unzipped) << unzipped.Message().toStdString();
  EXPECT_EQ(EntriesOf(folder), (QStringList{u"Market_20240301.zip"_s, u"deep"_s, u"empty"_s,
                                            u"f.xml"_s, u"old.txt"_s, u"sub"_s}));
  EXPECT_EQ(EntriesOf(folder + u"/sub"_s), (QStringList{u"f.xml"_s, u"g.xml"_s}));
  EXPECT_EQ(ReadFile(folder + u"/sub/f.xml"_s), "<f/>");
  EXPECT_EQ(ReadFile(folder + u"/sub/g.xml"_s), "<g/>");
  EXPECT_TRUE(QFileInfo(folder + u"/empty"_s).isDir());
  EXPECT_EQ(ReadFile(folder + u"/old.txt"_s), "new");
  EXPECT_EQ(ReadFile(folder + u"/deep/er/h.txt"_s), "");
  // A regular file here proves that the link is gone. The 0700 stored in the archive is not
  // applied; the mode follows from the umask.
  EXPECT_EQ(ModeOf(folder + u"/f.xml"_s), mode_t(S_IFREG | 0644));  // the link is replaced
  EXPECT_EQ(ReadFile(folder + u"/f.xml"_s), "<x/>");
  EXPECT_EQ(ReadFile(root.File(u"victim.txt"_s)), "victim");

  // An archive named without a folder extracts into the current folder.
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder));
  const Status here = THelper::UnzipFile(u"Market_20240301.zip"_s, QString());
  QDir::setCurrent(current);
  EXPECT_TRUE(here) << here.Message().toStdString();
}

TEST(ZipTest, UnzipFileNeverWritesThroughALinkedFolder)
{
  TempFolder root;
  const QString folder = root.File(u"in"_s);
  const QString elsewhere = root.File(u"elsewhere"_s);
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_TRUE(QDir().mkdir(elsewhere));
  // The link's target is relative to the folder that holds the link, so sub leads to the elsewhere
  // folder beside "in".
  ASSERT_EQ(::symlink("../elsewhere", QFile::encodeName(folder + u"/sub"_s).constData()), 0);
  const QString archive = folder + u"/x.zip"_s;
  // ok.txt stands first so that extraction has already begun when the linked folder is met.
  MakeArchive(archive, {{"ok.txt", "fine"}, {"sub/f.xml", "<f/>"}});

  const Status unzipped = THelper::UnzipFile(archive, QString());
  EXPECT_FALSE(unzipped);
  // The message names the linked folder and not the entry, with the system's text for ELOOP.
  EXPECT_EQ(unzipped.Message(), archive + u": "_s + folder + u"/sub: "_s + SystemReason(ELOOP));
  EXPECT_TRUE(EntriesOf(elsewhere).isEmpty());
  // A failure during extraction does not take back entries already written. The refusals in the
  // test of hostile archives differ: they come before the first write.
  EXPECT_EQ(EntriesOf(folder), (QStringList{u"ok.txt"_s, u"sub"_s, u"x.zip"_s}));  // kept
}

TEST(ZipTest, UnzipFileRefusesWhatIsNoArchiveAndEntriesLargerThanDeclared)
{
  TempFolder folder;
  WriteFile(folder.File(u"bad.zip"_s), "this is a text file, not an archive\n");
  WriteFile(folder.File(u"empty.zip"_s), {});
  const struct
  {
    QString Name;
    QString Reason;
  } cases[] = {
      {u"bad.zip"_s, u"Not a zip archive"_s},
      {u"empty.zip"_s, u"Not a zip archive"_s},
      {u"missing.zip"_s, u"No such file"_s},
  };
  for (const auto& c : cases) {
    const Status unzipped = THelper::UnzipFile(folder.File(c.Name), QString());
    EXPECT_EQ(unzipped.Message(), folder.File(c.Name) + u": "_s + c.Reason);
  }
  // Trying to open missing.zip must not create it.
  EXPECT_EQ(folder.Entries(), (QStringList{u"bad.zip"_s, u"empty.zip"_s}));

  // An entry whose headers declare 1000 bytes but which inflates to 300 KiB.
  const QString archive = folder.File(u"liar.zip"_s);
  MakeArchive(archive, {{"big.bin", QByteArray(300 * 1024, 'z')}});
  QByteArray bytes = ReadFile(archive);
  // Puts 1000 over a size field, lowest byte first: E8 03 00 00. The archive has a single entry,
  // so the first match of a signature is the right header.
  const auto declare = [&](const char* signature, int offset) {
    const qsizetype at = bytes.indexOf(signature);
    ASSERT_GE(at, 0);
    const quint32 size = 1000;
    for (int k = 0; k < 4; ++k)
      bytes[at + offset + k] = static_cast<char>(size >> (8 * k));
  };
  // The size is stored in both headers, and both are changed so that they agree with each other.
  // The data itself still inflates to 307200 bytes.
  declare("PK\x03\x04", 22);  // local header: uncompressed size
  declare("PK\x01\x02", 24);  // central directory: uncompressed size
  WriteFile(archive, bytes);
  const Status unzipped = THelper::UnzipFile(archive, QString());
  EXPECT_FALSE(unzipped);
  EXPECT_EQ(unzipped.Message(), archive + u": entry \"big.bin\" is larger than declared"_s);
  // The part of big.bin that was unpacked before the excess was noticed must be gone.
  EXPECT_EQ(folder.Entries(), (QStringList{u"bad.zip"_s, u"empty.zip"_s, u"liar.zip"_s}));
}

TEST(ZipTest, AFileSizeLimitFailsZipAndUnzipAndLeavesNothingBehind)
{
  TempFolder folder;
  const QString source = folder.File(u"x.xml"_s);
  WriteFile(source, "<small/>");
  ASSERT_TRUE(THelper::ZipFile(source, QString()));
  const QByteArray older = ReadFile(source + u".zip"_s);
  // Replaces the source after its archive was made, so the older archive holds "<small/>" and can
  // be told from a new one.
  WriteFile(source, RandomBytes(256 * 1024));  // does not compress below the limit

  const QString sub = folder.File(u"out"_s);
  ASSERT_TRUE(QDir().mkdir(sub));
  MakeArchive(sub + u"/in.zip"_s, {{"big.bin", RandomBytes(256 * 1024)}});
  const QStringList before = folder.Entries();

  // The limits are set in a child because a lowered hard limit cannot be raised again without
  // privileges; in this process it would hamper the tests that follow.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Over the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // 65536 bytes, against 262144 random bytes to be written in either direction.
    const struct rlimit limit = {64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Both calls run whatever the first one returns, and the exit code keeps one bit for each: 1
    // for zipping, 2 for unpacking. _exit skips the destructors and exit handlers that the child
    // shares with the test program.
    const bool zipped = THelper::ZipFile(source, QString()).IsOk();
    const bool unzipped = THelper::UnzipFile(sub + u"/in.zip"_s, QString()).IsOk();
    ::_exit((zipped ? 1 : 0) | (unzipped ? 2 : 0));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, such as SIGXFSZ, fails here; its exit code would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "ZipFile succeeded over the size limit";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "UnzipFile succeeded over the size limit";
  // Reaching the limit while writing must not damage the archive that was there, nor leave a
  // partial file in either folder.
  EXPECT_EQ(ReadFile(source + u".zip"_s), older);
  EXPECT_EQ(folder.Entries(), before);
  EXPECT_EQ(EntriesOf(sub), QStringList{u"in.zip"_s});
}
