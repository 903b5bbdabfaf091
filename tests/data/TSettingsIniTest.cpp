/*
 * Exercises the settings file on real files in temporary folders: reading with defaults, lookup
 * that ignores case, saves that replace the whole file, and passwords sealed with a machine key.
 * The fixture shares one home folder and one key among the objects a test opens, so a second
 * object can stand for another program or a restart. Many checks compare raw bytes, because
 * comments, spelling and old encodings have to survive a write. Disk failures are injected through
 * FaultyFiles, and captured log texts show that a warning comes once and does not reveal the
 * password.
 */
#include "data/TSettingsIni.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/FaultyFiles.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TSettingsIniTest : public ::testing::Test
{
protected:
  // Each call builds a new object over the same file and key, so nothing held in memory by an
  // earlier object can answer for the file.
  std::unique_ptr<TSettingsIni> Open(FileAccess& files = FileAccess::Default())
  {
    return std::make_unique<TSettingsIni>(FHome.File(u"HbDataProvider.INI"_s), FKey, files);
  }
  QByteArray FileBytes() const { return FHome.Read(u"HbDataProvider.INI"_s); }

  TempFolder FHome;
  // The key has its own folder, so a key file created by a write does not appear in
  // FHome.Entries(), which tests compare with an exact list.
  TempFolder FKeyFolder;
  // Declared after FKeyFolder because the initializer needs that folder's path, and members are
  // initialized in the order of their declaration.
  std::shared_ptr<MachineKey> FKey = std::make_shared<MachineKey>(QStringList{FKeyFolder.Path()});
};

TEST_F(TSettingsIniTest, MissingFileReadsDefaultsAndTheFirstWriteCreatesIt)
{
  auto ini = Open();
  EXPECT_FALSE(ini->IsBroken());
  EXPECT_EQ(ini->ReadString(u"DB Settings"_s, u"ServerName"_s, u"host1"_s), u"host1"_s);
  EXPECT_EQ(ini->ReadInteger(u"DB Settings"_s, u"Authentication"_s, 1), 1);
  // Reading defaults must not create the file; only the writes below do.
  EXPECT_FALSE(FHome.Exists(u"HbDataProvider.INI"_s));

  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, u"db.example:5433"_s));
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"DataBaseName"_s, QString()));
  ASSERT_TRUE(ini->WriteInteger(u"DB Settings"_s, u"Authentication"_s, 1));
  // Keys stand in the order in which they were first written, and an empty value keeps its line as
  // "DataBaseName=" instead of dropping the key.
  EXPECT_EQ(FileBytes(), QByteArray("[DB Settings]\nServerName=db.example:5433\nDataBaseName=\n"
                                    "Authentication=1\n"));
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(FHome.File(u"HbDataProvider.INI"_s)).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, SecretFileMode().Mode);
  // A save goes through a temporary file in the same folder; the exact list proves that none is
  // left.
  EXPECT_EQ(FHome.Entries(), QStringList{u"HbDataProvider.INI"_s});
}

TEST_F(TSettingsIniTest, SectionsAndKeysIgnoreCaseAndIntegersMustBeNumbers)
{
  FHome.Write(u"HbDataProvider.INI"_s,
              "; written by an operator\n[smtp settings]\nPORT=587\nserver = mail.example \n"
              "[DB Settings]\nAuthentication=yes\nTimeout=12abc\nNegative=-3\n");
  auto ini = Open();
  EXPECT_EQ(ini->ReadInteger(u"SMTP Settings"_s, u"Port"_s, 25), 587);
  // Blanks around the key and at the end of the value are dropped: "server = mail.example " reads
  // as "mail.example".
  EXPECT_EQ(ini->ReadString(u"SMTP SETTINGS"_s, u"Server"_s, QString()), u"mail.example"_s);
  EXPECT_EQ(ini->ReadInteger(u"DB Settings"_s, u"Authentication"_s, 1), 1);
  // A number has to fill the whole value: "12abc" gives the default 30, not 12, just as "yes"
  // above gives the default 1.
  EXPECT_EQ(ini->ReadInteger(u"DB Settings"_s, u"Timeout"_s, 30), 30);
  EXPECT_EQ(ini->ReadInteger(u"DB Settings"_s, u"Negative"_s, 0), -3);

  // A write keeps the operator's comment and spelling.
  ASSERT_TRUE(ini->WriteInteger(u"SMTP SETTINGS"_s, u"port"_s, 25));
  EXPECT_TRUE(FileBytes().contains("; written by an operator")) << FileBytes().toStdString();
  EXPECT_TRUE(FileBytes().contains("[smtp settings]\nPORT=25\n")) << FileBytes().toStdString();
}

TEST_F(TSettingsIniTest, SectionExistsWithoutKeysAndFollowsTheFile)
{
  FHome.Write(u"HbDataProvider.INI"_s,
              "[Corvid Login CZLUMOMAR]\n[Corvid Settings]\nMarkets=CZLUMOMAR\n");
  auto ini = Open();
  EXPECT_TRUE(ini->SectionExists(u"Corvid Login CZLUMOMAR"_s));  // no keys
  EXPECT_TRUE(ini->SectionExists(u"corvid login czlumomar"_s));
  EXPECT_TRUE(ini->SectionExists(u"CORVID SETTINGS"_s));
  EXPECT_FALSE(ini->SectionExists(u"Corvid Login SKTAVIMAR"_s));
  // Names are compared whole, so the common beginning of two existing sections does not match.
  EXPECT_FALSE(ini->SectionExists(u"Corvid"_s));
  EXPECT_FALSE(ini->SectionExists(u"Markets"_s));  // a key is no section

  // The file is replaced behind the open object. The next query has to go by the new content, so
  // the old section disappears as well as the new one appearing.
  FHome.Write(u"HbDataProvider.INI"_s, "[Corvid Login SKTAVIMAR]\nUser=u\n");
  EXPECT_FALSE(ini->SectionExists(u"Corvid Login CZLUMOMAR"_s));
  EXPECT_TRUE(ini->SectionExists(u"Corvid Login SKTAVIMAR"_s));
}

TEST_F(TSettingsIniTest, EditsMadeWhileRunningAreSeenAndKept)
{
  auto ini = Open();
  ASSERT_TRUE(ini->WriteString(u"Start&Stop"_s, u"Start"_s, u"01.02.2030 10:15"_s));
  // Appends a section the object has not written, as an operator with an editor would.
  QByteArray edited = FileBytes() + "[Client Switches]\nKeepStyle8Clients=C1, C2\n";
  FHome.Write(u"HbDataProvider.INI"_s, edited);
  EXPECT_EQ(ini->ReadString(u"Client Switches"_s, u"KeepStyle8Clients"_s, QString()), u"C1, C2"_s);
  // This write has to start from the file as it is now. Saving the content known from the first
  // write would drop [Client Switches].
  ASSERT_TRUE(ini->WriteString(u"Start&Stop"_s, u"Stop"_s, u"01.02.2030 11:00"_s));
  EXPECT_TRUE(FileBytes().contains("KeepStyle8Clients=C1, C2"));
}

TEST_F(TSettingsIniTest, UnreadableOrForeignFileIsNeverOverwritten)
{
  struct Case
  {
    const char* name;
    std::function<void(TempFolder&)> make;
  };
  const std::vector<Case> cases = {
      {"garbage",
       [](TempFolder& f) {
         // The literal is split after \x7f because a hex escape takes in all hex digits that
         // follow, and the E of ELF is one.
         f.Write(u"HbDataProvider.INI"_s,
                 "\x7f"
                 "ELF\x01\x02 binary\nstuff");
       }},
      {"NUL bytes",
       [](TempFolder& f) { f.Write(u"HbDataProvider.INI"_s, QByteArray("[A]\nk=v\n\0\0", 10)); }},
      {"UTF-16",
       [](TempFolder& f) {
         // The explicit length of 10 keeps the zero bytes; without it the array would end at the
         // first of them, after three bytes.
         f.Write(u"HbDataProvider.INI"_s, QByteArray("\xff\xfe[\0D\0]\0\n\0", 10));
       }},
      {"a directory", [](TempFolder& f) { QDir(f.Path()).mkdir(u"HbDataProvider.INI"_s); }},
  };
  for (const Case& c : cases) {
    TempFolder home;
    c.make(home);
    const QByteArray before = home.Read(u"HbDataProvider.INI"_s);
    // Capturing starts before the object is built, so a message written during construction is
    // counted too.
    EventLogCapture log;
    TSettingsIni ini(home.File(u"HbDataProvider.INI"_s), FKey);
    EXPECT_TRUE(ini.IsBroken()) << c.name;
    EXPECT_EQ(ini.ReadString(u"DB Settings"_s, u"ServerName"_s, u"dflt"_s), u"dflt"_s) << c.name;
    EXPECT_FALSE(ini.WriteString(u"DB Settings"_s, u"ServerName"_s, u"x"_s)) << c.name;
    EXPECT_FALSE(ini.WriteInteger(u"DB Settings"_s, u"Authentication"_s, 1)) << c.name;
    EXPECT_EQ(home.Read(u"HbDataProvider.INI"_s), before) << c.name;
    EXPECT_EQ(home.Entries(), QStringList{u"HbDataProvider.INI"_s}) << c.name;
    // The object is opened, read once and written twice, yet the broken file is reported a single
    // time.
    EXPECT_EQ(log.Count(u"Cannot read settings file"_s), 1) << c.name << log.Text();
  }
}

TEST_F(TSettingsIniTest, FileWithoutReadRightsIsNeverOverwritten)
{
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  FHome.Write(u"HbDataProvider.INI"_s, "[DB Settings]\nServerName=keep\n");
  ::chmod(QFile::encodeName(FHome.File(u"HbDataProvider.INI"_s)).constData(), 0);
  auto ini = Open();
  EXPECT_TRUE(ini->IsBroken());
  EXPECT_FALSE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, u"x"_s));
  ::chmod(QFile::encodeName(FHome.File(u"HbDataProvider.INI"_s)).constData(), 0600);
  // The owner's rights had to be restored first, or this comparison could not read the file
  // either.
  EXPECT_EQ(FileBytes(), QByteArray("[DB Settings]\nServerName=keep\n"));
}

TEST_F(TSettingsIniTest, FailedSaveKeepsTheOldBytesAndNoTemporaryFile)
{
  // These are the steps of a save: fill a temporary file, flush it to disk, rename it over the old
  // one. The old file must survive a failure at whichever step it happens.
  for (FaultyFiles::Step step : {FaultyFiles::write, FaultyFiles::fsync, FaultyFiles::rename}) {
    // A fresh folder for each step, so a leftover of one round cannot be mistaken for one of the
    // next.
    TempFolder home;
    home.Write(u"HbDataProvider.INI"_s, "[DB Settings]\nServerName=old\n");
    FaultyFiles files;
    files.Fail = step;
    TSettingsIni ini(home.File(u"HbDataProvider.INI"_s), FKey, files);
    const Status written = ini.WriteString(u"DB Settings"_s, u"ServerName"_s, u"new"_s);
    EXPECT_FALSE(written) << step;
    EXPECT_TRUE(written.Message().startsWith(u"Cannot write settings file"_s)) << step;
    EXPECT_EQ(home.Read(u"HbDataProvider.INI"_s), QByteArray("[DB Settings]\nServerName=old\n"));
    EXPECT_EQ(home.Entries(), QStringList{u"HbDataProvider.INI"_s}) << step;
    // What the object reports matches the file.
    EXPECT_EQ(ini.ReadString(u"DB Settings"_s, u"ServerName"_s, QString()), u"old"_s) << step;
  }
}

TEST_F(TSettingsIniTest, TheStartRemovesTheTemporaryFilesOfAKilledSave)
{
  FHome.Write(u"HbDataProvider.INI"_s, "[DB Settings]\nServerName=kept\n");
  // Cut off in the middle of a key, as a process killed while writing would leave it.
  FHome.Write(u".HbDataProvider.INI.0zx81.tmp"_s, "[DB Settings]\nServer");
  // This name and the next must survive: one goes on after ".tmp", the other belongs to a
  // different file. Removal has to match both the settings file's name and the ending.
  FHome.Write(u".HbDataProvider.INI.0zx81.tmp.keep"_s, "not the writer's name");
  FHome.Write(u".XMLExport.qmf.0zx81.tmp"_s, "the job table's");
  // Opening alone does the clean-up; no write is needed.
  auto ini = Open();
  EXPECT_EQ(FHome.Entries(), (QStringList{u".HbDataProvider.INI.0zx81.tmp.keep"_s,
                                          u".XMLExport.qmf.0zx81.tmp"_s, u"HbDataProvider.INI"_s}));
  EXPECT_EQ(ini->ReadString(u"DB Settings"_s, u"ServerName"_s, QString()), u"kept"_s);
}

TEST_F(TSettingsIniTest, LineBreaksCannotAddKeys)
{
  auto ini = Open();
  // Written as it is, the first value would add a Password line under a second [DB Settings]
  // heading. A lone carriage return and a NUL character are refused as well.
  for (const QString& value :
       {u"a\n[DB Settings]\nPassword=x"_s, u"a\rb"_s, u"a"_s + QChar(0) + u"b"_s})
    EXPECT_FALSE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, value));
  // The values are refused before anything is saved, so not even an empty file appears.
  EXPECT_FALSE(FHome.Exists(u"HbDataProvider.INI"_s));
}

TEST_F(TSettingsIniTest, PasswordsAreStoredProtected)
{
  auto ini = Open();
  ASSERT_TRUE(ini->WriteProtected(u"DB Settings"_s, u"Password"_s, u"Geheim-Paßwort 1"_s));
  EXPECT_FALSE(FileBytes().contains("Geheim")) << FileBytes().toStdString();
  // The prefix marks a sealed value. A password without it is taken as plain text, which is how
  // older files stay readable.
  EXPECT_TRUE(FileBytes().contains("Password=enc1:"));
  EXPECT_EQ(ini->ReadProtected(u"DB Settings"_s, u"Password"_s), u"Geheim-Paßwort 1"_s);
  // A second object over the same key file reads it too (the service and the desktop program).
  EXPECT_EQ(Open()->ReadProtected(u"DB Settings"_s, u"Password"_s), u"Geheim-Paßwort 1"_s);

  // Under another machine's key it reads as empty; the warning names the key, not the value.
  TempFolder otherKeyFolder;
  auto otherKey = std::make_shared<MachineKey>(QStringList{otherKeyFolder.Path()});
  QString unused;
  // Called only for its side effect of creating the other key. Reading does not create one, so
  // without this call the next read would fail for lack of a key rather than because of a
  // different key.
  ASSERT_TRUE(otherKey->Protect(u"x"_s, unused));
  EventLogCapture log;
  TSettingsIni foreign(FHome.File(u"HbDataProvider.INI"_s), otherKey);
  EXPECT_EQ(foreign.ReadProtected(u"DB Settings"_s, u"Password"_s), QString());
  ASSERT_EQ(log.Count(u"[DB Settings] Password"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(u"Geheim"_s), 0);
  // The sealed text stays out of the log too, not just the plain one.
  EXPECT_EQ(log.Count(u"enc1:"_s), 0);
}

TEST_F(TSettingsIniTest, LegacyPlainPasswordIsReadAndComesBackProtected)
{
  FHome.Write(u"HbDataProvider.INI"_s, "[SMTP Settings]\nServer=mail\nPassword=old-plain\n");
  auto ini = Open();
  const QString password = ini->ReadProtected(u"SMTP Settings"_s, u"Password"_s);
  EXPECT_EQ(password, u"old-plain"_s);
  // Saving the section writes the password protected.
  ASSERT_TRUE(ini->WriteString(u"SMTP Settings"_s, u"Server"_s, u"mail"_s));
  // The write above has already sealed the password in the file, as any write into its section
  // does. Writing the same text again must still leave it readable.
  ASSERT_TRUE(ini->WriteProtected(u"SMTP Settings"_s, u"Password"_s, password));
  EXPECT_FALSE(FileBytes().contains("old-plain"));
  EXPECT_EQ(ini->ReadProtected(u"SMTP Settings"_s, u"Password"_s), u"old-plain"_s);
}

TEST(MachineKey, IsCreatedOnceWithRestrictedRights)
{
  TempFolder first, second;
  // The folders are tried in order. The first cannot take the key because its parent is missing,
  // so the key ends up in the second.
  MachineKey a(QStringList{first.File(u"missing-parent/sub"_s), second.Path()});
  QString sealed;
  ASSERT_TRUE(a.Protect(u"v"_s, sealed));
  EXPECT_TRUE(second.Exists(QString::fromLatin1(MachineKey::kFileName)));
  struct stat info;
  ASSERT_EQ(
      ::stat(QFile::encodeName(second.File(QString::fromLatin1(MachineKey::kFileName))).constData(),
             &info),
      0);
  // The mask leaves out group read, so 0600 and 0640 both pass, while 0644 or 0660 would fail.
  EXPECT_EQ(info.st_mode & 0077 & ~0040, 0u);
  EXPECT_EQ(info.st_size, 32);

  // Another object finds the same key; nothing is created when only reading.
  MachineKey b(QStringList{second.Path()});
  QString plain;
  ASSERT_TRUE(b.Unprotect(sealed, plain));
  EXPECT_EQ(plain, u"v"_s);
  TempFolder empty;
  MachineKey none(QStringList{empty.Path()});
  // Without a key file, opening a value fails and must not create a key, since a new key could not
  // open what another one sealed.
  EXPECT_FALSE(none.Unprotect(sealed, plain));
  EXPECT_TRUE(empty.Entries().isEmpty());
  // A damaged value does not open.
  EXPECT_FALSE(b.Unprotect(sealed.left(sealed.size() - 4) + u"AAAA"_s, plain));
}

// An older file in the Windows code page: its values read as Windows-1252, each such key warned
// about once, and its bytes are kept until the value really changes.
TEST_F(TSettingsIniTest, ValuesThatAreNoUtf8ReadAsWindows1252AndKeepTheirBytes)
{
  // The byte \xfc is ü in Windows-1252 but is not valid UTF-8 when it stands alone, so this value
  // triggers the fallback.
  const QByteArray original =
      "[DB Settings]\nDataBaseName=B\xfcro\nServerName=db\n"
      "[SMTP Settings]\nAccount=Preis\x80\x93x\x81\n";
  FHome.Write(u"HbDataProvider.INI"_s, original);
  EventLogCapture log;
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"DB Settings"_s, u"DataBaseName"_s, {}), u"Büro"_s);
  EXPECT_EQ(ini->ReadString(u"db settings"_s, u"databasename"_s, {}), u"Büro"_s);
  // \x80 becomes the euro sign and \x93 the opening quotation mark. \x81 has no character in
  // Windows-1252 and reads as U+0081 instead of being lost or refused.
  EXPECT_EQ(ini->ReadString(u"SMTP Settings"_s, u"Account"_s, {}), u"Preis€\u201Cx\u0081"_s);
  // The key was read twice, the second time in lower case, and still gets one warning, under the
  // spelling in the file.
  EXPECT_EQ(log.Count(u"[DB Settings] DataBaseName"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(u"[SMTP Settings] Account"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(u"Windows-1252"_s), 2) << log.Text();

  // The value as read, written back: nothing changes, not even the file.
  struct stat before, after;
  ASSERT_EQ(::stat(QFile::encodeName(FHome.File(u"HbDataProvider.INI"_s)).constData(), &before), 0);
  // The comparison must use the decoded text: "Büro" in UTF-8 has other bytes than the file, and
  // comparing bytes would save it as a change.
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"DataBaseName"_s, u"Büro"_s));
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, u"db"_s));
  ASSERT_EQ(::stat(QFile::encodeName(FHome.File(u"HbDataProvider.INI"_s)).constData(), &after), 0);
  // A save renames a new file into place, which would give another inode. The same inode shows
  // that no save took place, which equal bytes alone would not.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FileBytes(), original);

  // Another key changes: the old bytes stay beside it. The value itself changes: UTF-8 from then.
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, u"db2"_s));
  EXPECT_TRUE(FileBytes().contains("DataBaseName=B\xfcro\n")) << FileBytes().toStdString();
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"DataBaseName"_s, u"Büro 2"_s));
  EXPECT_TRUE(FileBytes().contains("DataBaseName=B\xc3\xbcro 2\n")) << FileBytes().toStdString();
  // Two saves later the other section still has its original bytes; only the value that was
  // changed went over to UTF-8.
  EXPECT_TRUE(FileBytes().contains("Account=Preis\x80\x93x\x81\n"));
}

// Any write into a section seals the plain password of that section, even a write that changes
// no value (the start writes [DB Settings] as it read it); other sections stay as they are.
TEST_F(TSettingsIniTest, EveryWriteOfASectionSealsItsPlainPassword)
{
  FHome.Write(u"HbDataProvider.INI"_s,
              "[DB Settings]\nServerName=db\nPassword=db-plain\n"
              "[SMTP Settings]\nServer=mail\nPassword=smtp-plain\n");
  auto ini = Open();
  // The value is the one already in the file, so sealing the password is the only reason to save.
  ASSERT_TRUE(ini->WriteString(u"DB Settings"_s, u"ServerName"_s, u"db"_s));
  EXPECT_FALSE(FileBytes().contains("db-plain")) << FileBytes().toStdString();
  // The sealed password takes the place of the plain one; the order of the lines does not change.
  EXPECT_TRUE(FileBytes().contains("[DB Settings]\nServerName=db\nPassword=enc1:"));
  EXPECT_TRUE(FileBytes().contains("Password=smtp-plain"));
  EXPECT_TRUE(FKeyFolder.Exists(QString::fromLatin1(MachineKey::kFileName)));  // made for it
  EXPECT_EQ(ini->ReadProtected(u"DB Settings"_s, u"Password"_s), u"db-plain"_s);
  EXPECT_EQ(Open()->ReadProtected(u"DB Settings"_s, u"Password"_s), u"db-plain"_s);

  // Port is new in this section, so here a real change brings the sealing with it.
  ASSERT_TRUE(ini->WriteInteger(u"SMTP Settings"_s, u"Port"_s, 587));
  EXPECT_FALSE(FileBytes().contains("smtp-plain"));
  EXPECT_EQ(ini->ReadProtected(u"SMTP Settings"_s, u"Password"_s), u"smtp-plain"_s);
}

TEST_F(TSettingsIniTest, APasswordThatCannotBeSealedStaysPlainAndTheWriteGoesOn)
{
  FHome.Write(u"HbDataProvider.INI"_s, "[DB Settings]\nPassword=db-plain\n");
  // A regular file where a folder is needed makes the key impossible to create even for root, whom
  // missing rights would not stop.
  FHome.Write(u"not-a-folder"_s, "x");
  auto nowhere = std::make_shared<MachineKey>(QStringList{FHome.File(u"not-a-folder/keys"_s)});
  TSettingsIni ini(FHome.File(u"HbDataProvider.INI"_s), nowhere);
  EventLogCapture log;
  ASSERT_TRUE(ini.WriteString(u"DB Settings"_s, u"ServerName"_s, u"a"_s));
  ASSERT_TRUE(ini.WriteString(u"DB Settings"_s, u"ServerName"_s, u"b"_s));
  // Both writes went through, and the password could not be sealed but was not lost: refusing the
  // write or emptying the value would be worse for the reader of the file.
  EXPECT_EQ(FileBytes(), QByteArray("[DB Settings]\nPassword=db-plain\nServerName=b\n"));
  EXPECT_EQ(log.Count(u"[DB Settings] Password"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(u"db-plain"_s), 0);
}

TEST(MachineKey, AKeyFileOthersCanReadIsReportedOnceAndTightened)
{
  TempFolder folder;
  const QString path = folder.File(QString::fromLatin1(MachineKey::kFileName));
  folder.Write(QString::fromLatin1(MachineKey::kFileName), QByteArray(32, 'k'));
  // Sets the mode explicitly, so the test does not depend on the umask of the process.
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
  EventLogCapture log;
  MachineKey key(QStringList{folder.Path()});
  QString sealed, plain;
  ASSERT_TRUE(key.Protect(u"v"_s, sealed));
  ASSERT_TRUE(key.Unprotect(sealed, plain));
  // Sealing and opening both need the key, but the object reports the loose rights only once.
  EXPECT_EQ(log.Count(u"can be read by other users"_s), 1) << log.Text();
  EXPECT_EQ(log.Count(path), 1) << log.Text();
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  // Group read is removed too, so 0644 becomes 0600 and not 0640. The mask 07777 also covers the
  // set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);  // the file's group is not the operators' group

  // A key file with the right mode says nothing.
  MachineKey again(QStringList{folder.Path()});
  // A new object has no memory of the earlier report; the total stays at 1 because the file now
  // has mode 0600.
  ASSERT_TRUE(again.Unprotect(sealed, plain));
  EXPECT_EQ(log.Count(u"can be read by other users"_s), 1);
}

TEST_F(TSettingsIniTest, WriteSectionSavesAllKeysAtOnceOrNone)
{
  FHome.Write(u"HbDataProvider.INI"_s, "[DB Settings]\nServerName=old\nPassword=legacy\n");
  FaultyFiles files;
  // The faulty file access has no failure set yet; at first it only counts the renames, one for
  // each completed save.
  auto ini = Open(files);
  ASSERT_TRUE(ini->WriteSection(u"DB Settings"_s, {{u"ServerName"_s, u"db1"_s},
                                                   {u"DataBaseName"_s, u"harbora"_s},
                                                   {u"Authentication"_s, u"0"_s},
                                                   {u"UserName"_s, u"conset_login"_s},
                                                   {u"Password"_s, u"pw-1"_s}}));
  EXPECT_EQ(files.Renames, 1);  // one save for the whole section
  const QByteArray saved = FileBytes();
  // The password was passed in plain among the other keys; WriteSection seals it by its name.
  EXPECT_FALSE(saved.contains("pw-1")) << saved.constData();
  EXPECT_TRUE(saved.contains("DataBaseName=harbora\n")) << saved.constData();
  EXPECT_EQ(ini->ReadProtected(u"DB Settings"_s, u"Password"_s), u"pw-1"_s);

  // The same values again: nothing to save, the sealed password keeps its bytes.
  ASSERT_TRUE(ini->WriteSection(u"DB Settings"_s,
                                {{u"ServerName"_s, u"db1"_s}, {u"Password"_s, u"pw-1"_s}}));
  // The given password has to be compared with the opened value. Compared with the sealed text it
  // would look changed and cause a second rename.
  EXPECT_EQ(files.Renames, 1);
  EXPECT_EQ(FileBytes(), saved);

  // A line break in any value, or a failed save, writes none of the keys and memory stays as
  // the file is.
  const std::vector<TSettingsIni::Key> withBreak{{u"ServerName"_s, u"db2"_s},
                                                 {u"UserName"_s, u"a\n[Other]\nx=1"_s}};
  // ServerName comes first and is valid, but the line break in UserName refuses the whole list, so
  // "db2" is not written either.
  EXPECT_FALSE(ini->WriteSection(u"DB Settings"_s, withBreak));
  files.Fail = FaultyFiles::rename;
  EXPECT_FALSE(ini->WriteSection(u"DB Settings"_s, {{u"ServerName"_s, u"db3"_s}}));
  EXPECT_EQ(FileBytes(), saved);
  // Neither "db2" from the refused list nor "db3" from the failed save may remain in memory.
  EXPECT_EQ(ini->ReadString(u"DB Settings"_s, u"ServerName"_s, QString()), u"db1"_s);
}
