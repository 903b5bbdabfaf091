/*
 * Checks both ways an error mail can leave: by SMTP to a local sink when a server is set, and
 * through a sendmail program when none is. In the second test a shell script stands in for
 * sendmail and keeps its input in a file.
 */
#include "exporter/RunSettings.h"
#include "exporter/SendErrorNotification.h"
#include "tests/applib/SmtpSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
  // The script copies its standard input to a file; it needs the execute bit set next before it
  // can be started.
  folder.Write(u"sendmail"_s, ("#!/bin/sh\ncat > '" + folder.File(u"input"_s).toUtf8() + "'\n"));
  ::chmod(QFile::encodeName(folder.File(u"sendmail"_s)).constData(), 0755);
  RunSettings settings;
  settings.Mail.SendmailPath = folder.File(u"sendmail"_s);
  SendErrorNotification(settings, u"ops@t.test"_s, u"An Error Occured"_s, u"body"_s);
  const QByteArray input = folder.Read(u"input"_s);
  EXPECT_TRUE(input.contains("To: ops@t.test")) << input.toStdString();
  EXPECT_TRUE(input.contains("Subject: An Error Occured")) << input.toStdString();
  // An address that would be an option of sendmail changes nothing and raises nothing.
  SendErrorNotification(settings, u"-oQ/tmp x@t.test"_s, QString(), u"body"_s);
}
