/*
 * Starts HbStyleRun once per case and expects status 2, a message on standard error and nothing on
 * standard output. The tool checks its arguments first and then looks up the class, both before a
 * worker exists, so the database and folder given are not used.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A style without a built worker, or a call the tool cannot read, ends with status 2 before any
// connection is tried, and the message says what is built.
TEST(HbStyleRunTest, StylesWithoutAWorkerAndBadCallsEndAtOnce)
{
  struct Case
  {
    QStringList Arguments;
    QString Message;
  };
  // The tool removes "EB" before counting, so six arguments count as five, the last being the
  // time. The usage cases are a missing zip, a zip of 2 and a time that does not parse.
  const Case cases[] = {
      {{u"nodb"_s, u"/nonexistent"_s, u"8"_s, u"EB"_s, u"1"_s, u"2019-03-04 10:15:00"_s},
       u"style 8 EB has no worker yet (TPriceListXMLStyleEB8 is not built); built: "
       "TPriceListXMLStyle1, TPriceListXMLStyleEB1, TPriceListXMLStyle2, TPriceListXMLStyleEB2, "
       "TPriceListXMLStyle3, TPriceListXMLStyleEB3, TPriceListXMLStyle4, TPriceListXMLStyleEB4, "
       "TPriceListXMLStyle5, TPriceListXMLStyleEB5, TPriceListXMLStyle6, TPriceListXMLStyleEB6, "
       "TPriceListXMLStyle7, TPriceListXMLStyleEB7, TPriceListXMLStyle8"_s},
      {{u"nodb"_s, u"/nonexistent"_s, u"8"_s, u"EB"_s, u"0"_s},
       u"(TPriceListXMLStyleEB8 is not built)"_s},
      {{u"nodb"_s, u"/nonexistent"_s, u"0"_s}, u"usage: HbStyleRun"_s},
      {{u"nodb"_s, u"/nonexistent"_s, u"1"_s, u"2"_s}, u"usage: HbStyleRun"_s},
      {{u"nodb"_s, u"/nonexistent"_s, u"1"_s, u"0"_s, u"yesterday"_s}, u"usage: HbStyleRun"_s},
  };
  for (const Case& c : cases) {
    ProgramRun run(QString{});
    run.SetProgram(QStringLiteral(HB_BINARY_DIR "/tools/HbStyleRun"));
    // Without a finished process the exit code means nothing, so the test stops here.
    ASSERT_TRUE(run.Run(c.Arguments));
    const std::string trial = c.Arguments.join(u' ').toStdString();
    EXPECT_FALSE(run.Crashed()) << trial;
    EXPECT_EQ(run.ExitCode(), 2) << trial;
    EXPECT_TRUE(run.Error().contains(c.Message)) << trial << ": " << run.Error().toStdString();
    EXPECT_TRUE(run.Output().isEmpty()) << trial;
  }
}
