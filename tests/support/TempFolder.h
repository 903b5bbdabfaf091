/*
 * Joins bare names onto the folder that FDir creates, so a test names its files without knowing
 * the random part of the path; QTemporaryDir deletes the folder and its contents when the object
 * goes.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test, removed afterwards, with small file helpers.
class TempFolder
{
public:
  TempFolder() : FDir(QDir::tempPath() + QStringLiteral("/hbtest-XXXXXX")) {}

  QString Path() const { return FDir.path(); }
  QString File(const QString& name) const { return FDir.path() + u'/' + name; }

  void Write(const QString& name, const QByteArray& bytes) const
  {
    QFile file(File(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw std::runtime_error("cannot write test file");
    file.write(bytes);
  }
  // A missing or unopenable file gives empty bytes, just as an empty file does; Exists tells a
  // missing one apart.
  QByteArray Read(const QString& name) const
  {
    QFile file(File(name));
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return file.readAll();
  }
  bool Exists(const QString& name) const { return QFile::exists(File(name)); }
  // Names in the folder, hidden ones included.
  QStringList Entries() const
  {
    return QDir(FDir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

private:
  QTemporaryDir FDir;
};
