/*
 * Checks where the event log goes, first as a decision over four flags and then in a run of the
 * program whose journal socket path names nothing.
 */
#include "common/EventLog.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(EventLogRoute, JournalWhenItsSocketExistsStandardErrorOtherwiseOrOnATerminal)
{
  struct Case
  {
    const char* name;
    // In the order DecideEventLogRoute takes them: all are bool, so two swapped values would still
    // compile.
    bool forced, socket, terminal, stderrIsJournal;
    bool journal, standardError;
  };
  // Forcing beats an existing socket. Without a socket the journal is out, even when standard
  // error already is the journal, as in the last row.
  const Case cases[] = {
      {"no journal socket", false, false, false, false, false, true},
      {"no journal socket, a terminal", false, false, true, false, false, true},
      {"forced to standard error", true, true, false, false, false, true},
      {"journal, standard error a file or pipe", false, true, false, false, true, false},
      {"journal, standard error a terminal", false, true, true, false, true, true},
      {"under systemd: standard error is the journal", false, true, false, true, true, false},
      {"no socket, standard error is the journal", false, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    const EventLogRoute route =
        DecideEventLogRoute(c.forced, c.socket, c.terminal, c.stderrIsJournal);
    EXPECT_EQ(route.Journal, c.journal) << c.name;
    EXPECT_EQ(route.StandardError, c.standardError) << c.name;
  }
}

// A machine without journald: the program, started without HBXMLEXPORT_EVENTLOG and with no
// database, tells why it ends on standard error.
TEST(EventLogProgram, WithoutAJournalSocketTheErrorReachesStandardError)
{
  TempFolder home;
  ProgramRun run(home.Path());
  run.Environment().remove(u"HBXMLEXPORT_EVENTLOG"_s);
  run.Environment().remove(u"JOURNAL_STREAM"_s);
  // Nothing creates this name in the new folder, so a journald on the test machine cannot take the
  // message.
  run.Environment().insert(u"HBXMLEXPORT_JOURNAL_SOCKET"_s, home.File(u"no-journal-here"_s));
  ASSERT_TRUE(run.Run({}));
  EXPECT_EQ(run.ExitCode(), 1);
  // A count of 1 also catches the message being written twice.
  EXPECT_EQ(run.Error().count(u"HbXMLExport: error: Connection error for general.\n"_s), 1)
      << run.Error().toStdString();
}
