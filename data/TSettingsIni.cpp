#include "data/TSettingsIni.h"

#include "common/EventLog.h"
#include "common/TAtomicFile.h"
#include "applib/AppLib.h"

#include <QFile>

// Debian builds the library with the ICU converter; the header must agree.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

struct TSettingsIni::Data
{
  CSimpleIniA Ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

namespace {

// A settings file holds only blank lines, comments, section headers and key=value lines; anything
// else (a binary file, a file in UTF-16) is not one.
QString CheckSettingsText(const QByteArray& bytes)
{
  if (bytes.contains('\0'))
    return u"the file holds NUL bytes and is no settings file"_s;
  int number = 0;
  for (const QByteArray& line : bytes.split('\n')) {
    ++number;
    QByteArray text = line.trimmed();
    if (number == 1 && text.startsWith("\xEF\xBB\xBF"))
      text = text.mid(3).trimmed();
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
      continue;
    if (text.startsWith('[') && text.endsWith(']'))
      continue;
    if (text.indexOf('=') > 0)
      continue;
    return u"line %1 is not a section, a key or a comment"_s.arg(number);
  }
  return {};
}

QByteArray Utf8(const QString& s)
{
  return s.toUtf8();
}

}  // namespace

TSettingsIni::TSettingsIni(QString fileName, std::shared_ptr<MachineKey> key, FileAccess& files)
    : FFileName(std::move(fileName)), FKey(std::move(key)), FFiles(files),
      FData(std::make_unique<Data>())
{
  FData->Ini.SetSpaces(false);
  // A save that a kill interrupted leaves its temporary file beside the file; it is never
  // finished, so the start removes it.
  TAtomicFile::RemoveStale(FFileName);
  Refresh();
}

TSettingsIni::~TSettingsIni() = default;

TSettingsIni::Stamp TSettingsIni::ReadStamp() const
{
  Stamp stamp;
  struct stat info;
  if (::stat(QFile::encodeName(FFileName).constData(), &info) == 0) {
    stamp.Exists = true;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino;
    stamp.Size = info.st_size;
    stamp.ModifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }
  return stamp;
}

void TSettingsIni::MarkBroken(const QString& reason) const
{
  if (FBroken)
    return;
  FBroken = true;
  FData->Ini.Reset();
  EventLog::Instance().Write(
      EventType::etError, kServiceName,
      u"Cannot read settings file \"%1\": %2. The file is left as it is; no setting is written "
      "until the program is restarted."_s.arg(FFileName, reason));
}

void TSettingsIni::Refresh() const
{
  if (FBroken)
    return;
  const Stamp stamp = ReadStamp();
  if (FEverLoaded && stamp == FLoaded)
    return;
  QByteArray bytes;
  bool missing = false;
  const Status read = ReadWholeFile(FFileName, bytes, &missing);
  if (!read) {
    MarkBroken(read.Message());
    return;
  }
  if (!missing) {
    const QString fault = CheckSettingsText(bytes);
    if (!fault.isEmpty()) {
      MarkBroken(fault);
      return;
    }
  }
  FData->Ini.Reset();
  if (!missing && FData->Ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0) {
    MarkBroken(u"the file cannot be parsed"_s);
    return;
  }
  FLoaded = stamp;
  FEverLoaded = true;
}

QString TSettingsIni::ReadString(const QString& section, const QString& key,
                                 const QString& def) const
{
  Refresh();
  const char* value = FData->Ini.GetValue(Utf8(section).constData(), Utf8(key).constData());
  return value ? QString::fromUtf8(value) : def;
}

bool TSettingsIni::ValueExists(const QString& section, const QString& key) const
{
  Refresh();
  return FData->Ini.GetValue(Utf8(section).constData(), Utf8(key).constData()) != nullptr;
}

bool TSettingsIni::SectionExists(const QString& section) const
{
  Refresh();
  return FData->Ini.GetSection(Utf8(section).constData()) != nullptr;
}

int TSettingsIni::ReadInteger(const QString& section, const QString& key, int def) const
{
  const QString text = ReadString(section, key, QString()).trimmed();
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : def;
}

Status TSettingsIni::WriteString(const QString& section, const QString& key, const QString& value)
{
  if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(0)))
    return Status::Error(u"[%1] %2 not written: the value holds a line break"_s.arg(section, key));
  Refresh();
  if (FBroken)
    return Status::Error(
        u"[%1] %2 not written: settings file \"%3\" could not be read at start"_s.arg(
            section, key, FFileName));
  CSimpleIniA& ini = FData->Ini;
  const QByteArray s = Utf8(section), k = Utf8(key), v = Utf8(value);
  const char* old = ini.GetValue(s.constData(), k.constData());
  const QByteArray previous = old ? QByteArray(old) : QByteArray();
  const bool existed = old != nullptr;
  ini.SetValue(s.constData(), k.constData(), v.constData());
  std::string text;
  ini.Save(text, false);
  const Status written = AtomicWriteFile(FFileName, QByteArray::fromStdString(text),
                                         SecretFileMode(), FFiles);
  if (!written) {
    // Keep memory as the file is.
    if (existed)
      ini.SetValue(s.constData(), k.constData(), previous.constData());
    else
      ini.Delete(s.constData(), k.constData(), true);
    return Status::Error(
        u"Cannot write settings file \"%1\": %2"_s.arg(FFileName, written.Message()));
  }
  FLoaded = ReadStamp();
  FEverLoaded = true;
  return Status::Ok();
}

Status TSettingsIni::WriteInteger(const QString& section, const QString& key, int value)
{
  return WriteString(section, key, QString::number(value));
}

QString TSettingsIni::ReadProtected(const QString& section, const QString& key) const
{
  const QString stored = ReadString(section, key, QString());
  if (!MachineKey::IsProtected(stored))
    return stored;
  QString plain;
  const Status opened = FKey ? FKey->Unprotect(stored, plain)
                             : Status::Error(u"no machine key"_s);
  if (!opened) {
    EventLog::Instance().Write(
        EventType::etWarning, kServiceName,
        u"Cannot read the protected value of [%1] %2 in \"%3\": %4; it reads as empty."_s.arg(
            section, key, FFileName, opened.Message()));
    return {};
  }
  return plain;
}

Status TSettingsIni::WriteProtected(const QString& section, const QString& key,
                                    const QString& value)
{
  if (value.isEmpty())
    return WriteString(section, key, QString());
  QString stored;
  const Status sealed = FKey ? FKey->Protect(value, stored) : Status::Error(u"no machine key"_s);
  if (!sealed)
    return Status::Error(u"[%1] %2 not written: %3"_s.arg(section, key, sealed.Message()));
  return WriteString(section, key, stored);
}
