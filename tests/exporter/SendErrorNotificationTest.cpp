#include "exporter/RunSettings.h"
#include "exporter/SendErrorNotification.h"
#include "tests/applib/SmtpSink.h"
#include "tests/support/EventLogCapture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(SendErrorNotification, GoesBySmtpWithTheDefaultSubjectAndNotWithoutAnAddress)
{
  SmtpSink sink;
  RunSettings settings;
  settings.Mail.SMTPServer = u"127.0.0.1"_s;
  settings.Mail.SMTPPort = sink.Port();
  settings.Mail.SMTPAccount = u"svc@t.test"_s;
  // The empty address must send nothing, so the two calls leave one message in the sink.
  SendErrorNotification(settings, QString(), u"Not sent"_s, u"nobody"_s);
  SendErrorNotification(settings, u"ops@t.test"_s, QString(), u"Style = TourIndex"_s);
  const auto messages = sink.Records(u"message"_s);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(HeaderOf(messages[0], u"Subject"_s), u"HbXMLExport Error Notification"_s);
  EXPECT_EQ(HeaderOf(messages[0], u"To"_s), u"ops@t.test"_s);
}

TEST(SendErrorNotification, GoesThroughSendmailWithoutAServer)
{
  TempFolder folder;
  folder.Write(u"sendmail"_s, ("#!/bin/sh\ncat > '" + folder.File(u"input"_s).toUtf8() + "'\n"));
  ::chmod(QFile::encodeName(folder.File(u"sendmail"_s)).constData(), 0755);
  RunSettings settings;
  settings.Mail.SendmailPath = folder.File(u"sendmail"_s);
  SendErrorNotification(settings, u"ops@t.test"_s, u"An Error Occured"_s, u"body"_s);
  const QByteArray input = folder.Read(u"input"_s);
  EXPECT_TRUE(input.contains("To: ops@t.test")) << input.toStdString();
  EXPECT_TRUE(input.contains("Subject: An Error Occured")) << input.toStdString();
  // A recipient that is no plain address is sent nothing, and the reason is logged.
  EventLogCapture log;
  ::unlink(QFile::encodeName(folder.File(u"input"_s)).constData());
  SendErrorNotification(settings, u"-oQ/tmp x@t.test"_s, QString(), u"body"_s);
  EXPECT_FALSE(folder.Exists(u"input"_s));
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u) << log.Text();
  EXPECT_EQ(entries[0].Type, EventType::etWarning);
  EXPECT_EQ(entries[0].Source, u"HbXMLExport"_s);
  EXPECT_EQ(entries[0].Message,
            u"The error notification to -oQ/tmp x@t.test could not be sent: sendmail: The "
            "recipient \"-oQ/tmp x@t.test\" is not one plain address"_s);
}

// A notice the server does not take is a warning with the server's reason; the password never
// shows in it.
TEST(SendErrorNotification, ANoticeThatCannotBeSentIsAWarningWithTheReason)
{
  SmtpSink sink;  // offers no STARTTLS, so a login is refused before AUTH
  RunSettings settings;
  settings.Mail.SMTPServer = u"127.0.0.1"_s;
  settings.Mail.SMTPPort = sink.Port();
  settings.Mail.SMTPAccount = u"svc@t.test"_s;
  settings.Mail.SMTPPass = u"S3cret-pw"_s;
  settings.Mail.SMTPAuthentication = u"Y"_s;
  EventLogCapture log;
  SendErrorNotification(settings, u"ops@t.test"_s, QString(), u"body"_s);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u) << log.Text();
  EXPECT_EQ(entries[0].Type, EventType::etWarning);
  EXPECT_TRUE(entries[0].Message.startsWith(
      u"The error notification to ops@t.test could not be sent: SMTP: "_s))
      << log.Text();
  EXPECT_FALSE(entries[0].Message.contains(u"S3cret-pw"_s)) << log.Text();
  EXPECT_TRUE(sink.Records().empty());
}
