/*
 * Runs a table of argument lists through FindSwitch and IsInstallMode and compares the four
 * answers for each.
 */
#include "service/TCommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TCommandLine, SwitchesAreWholeWordsAfterADashOrSlashInAnyCase)
{
  struct Case
  {
    QStringList arguments;
    bool install, uninstall, silent, installMode;
  };
  // Install mode is expected exactly where install or uninstall is found. The rejected forms are a
  // backslash, no prefix, a longer word, a double dash and a dash alone.
  const std::vector<Case> cases = {
      {{u"-install"_s, u"-silent"_s}, true, false, true, true},
      {{u"/UNINSTALL"_s}, false, true, false, true},
      {{u"/Install"_s, u"/SILENT"_s}, true, false, true, true},
      {{u"\\INSTALL"_s}, false, false, false, false},
      {{u"INSTALL"_s}, false, false, false, false},
      {{u"-installx"_s, u"--install"_s, u"-"_s}, false, false, false, false},
      {{}, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The joined arguments identify the failing row in the output.
    const std::string name = c.arguments.join(u' ').toStdString();
    EXPECT_EQ(FindSwitch(c.arguments, u"INSTALL"), c.install) << name;
    EXPECT_EQ(FindSwitch(c.arguments, u"UNINSTALL"), c.uninstall) << name;
    EXPECT_EQ(FindSwitch(c.arguments, u"SILENT"), c.silent) << name;
    EXPECT_EQ(IsInstallMode(c.arguments), c.installMode) << name;
  }
}
