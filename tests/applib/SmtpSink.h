#pragma once

#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// The SMTP sink of tests/tools/smtp_sink.py as a real server on 127.0.0.1: started by the
// constructor (which waits for its "ready <port>"), stopped by pid in the destructor. Records()
// reads the JSON lines it wrote so far; a record is complete once the client had the reply.
class SmtpSink
{
public:
  struct Options
  {
    QString Auth;      // "user:password" accepted; empty: every login is refused
    QString CertFile;  // with KeyFile: offer STARTTLS
    QString KeyFile;
  };

  explicit SmtpSink(const Options& options = {})
  {
    QStringList arguments{QStringLiteral(HB_SOURCE_DIR "/tests/tools/smtp_sink.py"),
                          QStringLiteral("--out"), OutFile()};
    if (!options.Auth.isEmpty())
      arguments << QStringLiteral("--auth") << options.Auth;
    if (!options.CertFile.isEmpty())
      arguments << QStringLiteral("--starttls") << options.CertFile << options.KeyFile;
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: the first python3 on PATH may lack Debian's modules.
    FProcess.start(QStringLiteral("/usr/bin/python3"), arguments);
    QByteArray line;
    while (!line.contains('\n')) {
      if (!FProcess.waitForReadyRead(30000))
        throw std::runtime_error("the SMTP sink did not start");
      line += FProcess.readAllStandardOutput();
    }
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() != 2 || words[0] != "ready")
      throw std::runtime_error("the SMTP sink printed no port");
    FPort = words[1].toInt();
  }
  ~SmtpSink()
  {
    FProcess.terminate();  // SIGTERM to its pid
    if (!FProcess.waitForFinished(10000)) {
      FProcess.kill();
      FProcess.waitForFinished(10000);
    }
  }
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return FPort; }

  std::vector<QJsonObject> Records() const
  {
    std::vector<QJsonObject> records;
    QFile file(OutFile());
    if (!file.open(QIODevice::ReadOnly))
      return records;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty())
        records.push_back(QJsonDocument::fromJson(line).object());
    return records;
  }
  // The records of one kind ("message", "auth") from the index'th record on.
  std::vector<QJsonObject> Records(const QString& kind, size_t from = 0) const
  {
    std::vector<QJsonObject> all = Records(), selected;
    for (size_t i = from; i < all.size(); ++i)
      if (all[i][QStringLiteral("kind")].toString() == kind)
        selected.push_back(all[i]);
    return selected;
  }
  size_t Count() const { return Records().size(); }

private:
  QString OutFile() const { return FFolder.File(QStringLiteral("records.jsonl")); }

  TempFolder FFolder;
  QProcess FProcess;
  int FPort = 0;
};

// The value of a header in a message record ("" when absent).
inline QString HeaderOf(const QJsonObject& record, const QString& name)
{
  for (const QJsonValue& pair : record[QStringLiteral("headers")].toArray())
    if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
      return pair.toArray().at(1).toString();
  return {};
}
