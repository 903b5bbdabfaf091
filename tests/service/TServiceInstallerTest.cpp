/*
 * Checks the installer in two ways. The fixture tests run the real program against temporary home,
 * unit and stub folders, then compare its output, the recorded systemctl calls and the unit file.
 * The ServiceUnitText tests call the text generator directly and look at quoting, directives and
 * account lines. The last test installs a unit through the stub and hands the written file to
 * systemd-analyze, if the machine has it.
 */
#include "service/TServiceInstaller.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The stub prints this on its error stream, and the program must repeat it word for word in its
// own message.
const QString kNoSystemd =
    u"System has not been booted with systemd as init system (PID 1). Can't operate."_s;

}  // namespace

// The program installs and removes its unit through systemctl; a stand-in systemctl placed first
// on PATH records its arguments and, when asked, fails as it does where systemd is not running.
class TServiceInstallerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QDir(FBin.Path()).mkdir(u"bin"_s);
    // Each call adds one line with its arguments joined by spaces. It is logged before the failure
    // branch, so a failing call is recorded too.
    FBin.Write(u"bin/systemctl"_s,
               "#!/bin/sh\necho \"$*\" >> \"$STUB_LOG\"\n"
               "if [ -n \"$STUB_FAIL\" ]; then echo \"$STUB_FAIL\" >&2; exit 1; fi\nexit 0\n");
    ::chmod(QFile::encodeName(FBin.File(u"bin/systemctl"_s)).constData(), 0755);
  }

  // Each call gives a new process, but all of them share the three folders of the test: a second
  // run finds the unit of the first, and the call log keeps growing.
  std::unique_ptr<ProgramRun> Program(const QString& fail = {})
  {
    auto program = std::make_unique<ProgramRun>(FHome.Path());
    ProgramRun& run = *program;
    run.Environment().insert(u"PATH"_s, FBin.File(u"bin"_s) + u':' + qEnvironmentVariable("PATH"));
    // Sends the unit file to a temporary folder instead of the machine's own unit folder.
    run.Environment().insert(u"HBXMLEXPORT_UNITDIR"_s, FUnits.Path());
    run.Environment().insert(u"STUB_LOG"_s, FBin.File(u"calls.log"_s));
    if (!fail.isEmpty())
      run.Environment().insert(u"STUB_FAIL"_s, fail);
    return program;
  }
  QString Calls() const { return QString::fromUtf8(FBin.Read(u"calls.log"_s)); }
  QString Unit() const { return QString::fromUtf8(FUnits.Read(u"HbXMLExport.service"_s)); }

  TempFolder FHome, FBin, FUnits;
};

TEST_F(TServiceInstallerTest, InstallSilentWritesTheUnitEnablesItAndSaysNothing)
{
  auto program = Program();
  ProgramRun& run = *program;
  ASSERT_TRUE(run.Run({u"-install"_s, u"-silent"_s}));
  EXPECT_EQ(run.ExitCode(), 0) << run.Error().toStdString();
  EXPECT_EQ(run.Output(), QString());
  EXPECT_EQ(run.Error(), QString());
  // The order matters: systemd has to reload its units before it can be relied on to know the new
  // one by name.
  EXPECT_EQ(Calls(), u"daemon-reload\nenable HbXMLExport.service\n"_s);

  const QString unit = Unit();
  // The unit must hold the resolved path, so a build folder reached through a symbolic link is
  // resolved here as well.
  const QString path = QFileInfo(ProgramRun::ProgramPath()).canonicalFilePath();
  EXPECT_TRUE(unit.contains(u"\nType=notify\n"_s)) << unit.toStdString();
  EXPECT_TRUE(unit.contains(u"\nExecStart=\""_s + path + u"\"\n"_s)) << unit.toStdString();
  EXPECT_TRUE(unit.contains(u"\nEnvironment=\"HBXMLEXPORT_HOME="_s + FHome.Path() + u"\"\n"_s));
  EXPECT_TRUE(unit.contains(u"\nDescription=Harbora XML Export\n"_s));
  EXPECT_TRUE(unit.contains(u"\nRestart=on-failure\nRestartSec=5\n"_s));
  EXPECT_TRUE(unit.contains(u"\nWantedBy=multi-user.target\n"_s));
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(FUnits.File(u"HbXMLExport.service"_s)).constData(), &info), 0);
  // st_mode also carries the file type; the mask leaves the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Install mode takes no instance lock and reads no settings.
  EXPECT_TRUE(FHome.Entries().isEmpty()) << FHome.Entries().join(u' ').toStdString();
}

TEST_F(TServiceInstallerTest, UninstallRemovesTheUnitAndSaysSo)
{
  // Upper case here and the slash below check that switches are accepted in either case and with
  // either prefix.
  ASSERT_TRUE(Program()->Run({u"-INSTALL"_s, u"-SILENT"_s}));
  auto program = Program();
  ProgramRun& run = *program;
  ASSERT_TRUE(run.Run({u"/UNINSTALL"_s}));
  EXPECT_EQ(run.ExitCode(), 0) << run.Error().toStdString();
  EXPECT_EQ(run.Output(), u"Service uninstalled successfully\n"_s);
  EXPECT_FALSE(FUnits.Exists(u"HbXMLExport.service"_s));
  // Only the end is compared, because the log still begins with the two calls of the install run.
  EXPECT_TRUE(Calls().endsWith(u"disable HbXMLExport.service\ndaemon-reload\n"_s))
      << Calls().toStdString();
}

TEST_F(TServiceInstallerTest, FailuresSayWhyAndLeaveNoUnit)
{
  struct Case
  {
    QStringList arguments;
    QString fail;
    bool hideSystemctl;
    // "%1" stands for the unit folder, whose path is known only while the test runs.
    QString message;
  };
  const std::vector<Case> cases = {
      {{u"-install"_s},
       kNoSystemd,
       false,
       u"Service \"Harbora XML Export\" failed to install with error: \""_s + kNoSystemd +
           u"\"\n"_s},
      {{u"-install"_s, u"-silent"_s},
       {},
       true,
       u"Service \"Harbora XML Export\" failed to install with error: \"systemctl not found; "
       "systemd is not available on this machine\"\n"_s},
      {{u"/uninstall"_s},
       {},
       false,
       u"Service \"Harbora XML Export\" failed to uninstall with error: \"the unit \""_s +
           u"%1/HbXMLExport.service\" is not installed\"\n"_s},
  };
  for (const Case& c : cases) {
    auto program = Program(c.fail);
    ProgramRun& run = *program;
    // Replaces the PATH set by Program() with a folder that holds no programs, so neither the stub
    // nor a real systemctl can be found.
    if (c.hideSystemctl)
      run.Environment().insert(u"PATH"_s, FHome.Path());
    ASSERT_TRUE(run.Run(c.arguments));
    EXPECT_NE(run.ExitCode(), 0);
    // arg is called only where there is a marker, since Qt prints a warning when it finds none to
    // replace.
    EXPECT_EQ(run.Error(), c.message.contains(u"%1"_s) ? c.message.arg(FUnits.Path()) : c.message);
    EXPECT_EQ(run.Output(), QString());
    // Holds for the failing systemctl too: a failed install may not leave a unit file behind.
    EXPECT_TRUE(FUnits.Entries().isEmpty()) << FUnits.Entries().join(u' ').toStdString();
  }
}

TEST_F(TServiceInstallerTest, InstalledSuccessTextWithoutSilent)
{
  auto program = Program();
  ProgramRun& run = *program;
  ASSERT_TRUE(run.Run({u"/install"_s}));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.Output(), u"Service installed successfully\n"_s);
}

TEST(ServiceUnitText, QuotesWhatSystemdWouldReadOtherwise)
{
  // In a unit file "%" starts a specifier and "$" a variable in ExecStart, so both are doubled:
  // "100%" becomes "100%%". Double quotes inside the quoted home folder get a backslash.
  ServiceInstallOptions options;
  options.ExecutablePath = u"/opt/hb 100%/bin/$HbXMLExport"_s;
  options.HomeFolder = u"/srv/a \"b\""_s;
  QString text;
  ASSERT_TRUE(ServiceUnitText(options, text));
  EXPECT_TRUE(text.contains(u"ExecStart=\"/opt/hb 100%%/bin/$$HbXMLExport\"\n"_s))
      << text.toStdString();
  EXPECT_TRUE(text.contains(u"Environment=\"HBXMLEXPORT_HOME=/srv/a \\\"b\\\"\"\n"_s))
      << text.toStdString();
  // A line break would end the Environment line and turn the rest into a directive of its own, so
  // no text may be produced.
  options.HomeFolder = u"/srv/a\nExecStartPre=/bin/evil"_s;
  EXPECT_FALSE(ServiceUnitText(options, text));
}

namespace {

// The smallest options that give a valid unit; each test changes just the values it judges.
ServiceInstallOptions UnitOptions()
{
  ServiceInstallOptions options;
  options.ExecutablePath = u"/opt/hb/HbXMLExport"_s;
  options.HomeFolder = u"/srv/hb"_s;
  return options;
}

// The lines of the unit's [Service] section.
QStringList ServiceSection(const QString& text)
{
  // The match starts at the line break before the header and is 11 characters long, which is the
  // offset used below. Searching from start + 1 skips the header's own "\n[", so end is the next
  // section's header; one has to follow.
  const qsizetype start = text.indexOf(u"\n[Service]\n"_s);
  const qsizetype end = text.indexOf(u"\n[", start + 1);
  return text.mid(start + 11, end - start - 11).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(ServiceUnitText, RunsHardenedAndLeavesEveryFolderWritable)
{
  QString text;
  ASSERT_TRUE(ServiceUnitText(UnitOptions(), text));
  // Whole lines are compared, so a missing directive counts 0 and a repeated one 2, and both fail.
  const QStringList lines = ServiceSection(text);
  for (const QString& directive :
       {u"NoNewPrivileges=yes"_s, u"PrivateTmp=yes"_s, u"ProtectKernelTunables=yes"_s,
        u"ProtectKernelModules=yes"_s, u"ProtectControlGroups=yes"_s, u"RestrictSUIDSGID=yes"_s,
        u"LockPersonality=yes"_s, u"RestrictRealtime=yes"_s, u"SystemCallArchitectures=native"_s,
        u"LimitCORE=0"_s})
    EXPECT_EQ(lines.count(directive), 1) << directive.toStdString() << "\n" << text.toStdString();
  // The home folder, the key folder (/etc/hbxmlexport) and the export folders may lie anywhere:
  // nothing may make a folder read-only or hidden, drop the rights to write others' folders or
  // change the mode of the files written.
  for (const QString& key :
       {u"ProtectSystem="_s, u"ProtectHome="_s, u"ReadOnlyPaths="_s, u"InaccessiblePaths="_s,
        u"ReadOnlyDirectories="_s, u"InaccessibleDirectories="_s, u"TemporaryFileSystem="_s,
        u"BindReadOnlyPaths="_s, u"DynamicUser="_s, u"PrivateUsers="_s, u"CapabilityBoundingSet="_s,
        u"UMask="_s, u"User="_s, u"Group="_s})
    for (const QString& line : lines)
      EXPECT_FALSE(line.startsWith(key)) << line.toStdString();
}

TEST(ServiceUnitText, RunsAsTheServiceAccountWhenThereIsOne)
{
  struct Case
  {
    QString User, Group;
    QStringList Expected;  // the account lines of the section
    bool Valid;
  };
  // An empty user is valid and gives no account lines. A space in the user name or a line break in
  // the group makes the whole text fail, even when the other name is good.
  const Case cases[] = {
      {{}, {}, {}, true},
      {u"hbxmlexport"_s, u"hbxmlexport"_s, {u"User=hbxmlexport"_s, u"Group=hbxmlexport"_s}, true},
      {u"hbxmlexport"_s, {}, {u"User=hbxmlexport"_s}, true},
      {{}, u"hbxmlexport"_s, {}, true},  // a group alone would run as root
      {u"hb xml"_s, {}, {}, false},
      {u"hbxmlexport"_s, u"hb\nExecStartPre=/bin/evil"_s, {}, false},
  };
  for (const Case& c : cases) {
    ServiceInstallOptions options = UnitOptions();
    options.ServiceUser = c.User;
    options.ServiceGroup = c.Group;
    QString text;
    const std::string trial = (c.User + u'/' + c.Group).toStdString();
    ASSERT_EQ(bool(ServiceUnitText(options, text)), c.Valid) << trial;
    if (!c.Valid)
      continue;
    // Comparing complete lists also catches an extra account line, a repeated one or Group placed
    // before User.
    QStringList account;
    for (const QString& line : ServiceSection(text))
      if (line.startsWith(u"User="_s) || line.startsWith(u"Group="_s))
        account.push_back(line);
    EXPECT_EQ(account, c.Expected) << trial << "\n" << text.toStdString();
  }
}

// systemd reads every line of the written unit (a misspelt directive would be ignored silently);
// the exposure score it gives is printed.
TEST_F(TServiceInstallerTest, SystemdReadsEveryDirectiveOfTheWrittenUnit)
{
  const QString analyze = QStandardPaths::findExecutable(u"systemd-analyze"_s);
  if (analyze.isEmpty())
    GTEST_SKIP() << "systemd-analyze is not installed";
  ASSERT_TRUE(Program()->Run({u"-install"_s, u"-silent"_s}));
  QProcess run;
  // Complaints and the report may come on different streams; merged, one search covers both.
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(analyze, {u"security"_s, u"--offline=yes"_s, u"--no-pager"_s,
                      FUnits.File(u"HbXMLExport.service"_s)});
  ASSERT_TRUE(run.waitForFinished(60000));
  const QString output = QString::fromUtf8(run.readAll());
  // A systemd-analyze without this command or option says nothing about the unit, so the test is
  // skipped rather than failed.
  if (output.contains(u"Unknown command verb"_s) || output.contains(u"unrecognized option"_s))
    GTEST_SKIP() << "this systemd-analyze cannot judge a unit file offline";
  for (const QString& complaint :
       {u"Unknown key"_s, u"Unknown section"_s, u"Failed to parse"_s, u"Invalid"_s})
    EXPECT_FALSE(output.contains(complaint)) << output.toStdString();
  // The score line proves that the analysis took place; empty output would pass the complaint
  // checks above.
  const qsizetype score = output.indexOf(u"Overall exposure level"_s);
  ASSERT_GE(score, 0) << output.toStdString();
  std::printf("%s\n", qPrintable(output.mid(score).section(u'\n', 0, 0)));
}
