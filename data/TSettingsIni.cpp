/*
 * Keeps one INI file in memory and in step with the disk. Reads go through Refresh, which reloads
 * when the file's stamp has changed; writes end in WriteStored, which edits memory, saves the
 * whole text atomically and undoes the edit when the save fails. WriteSection and WriteProtected
 * seal values first, and WriteStored seals the plain passwords still left in the section. Once
 * MarkBroken has run, memory stays empty, Refresh does nothing and writes are refused.
 */
#include "data/TSettingsIni.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/TAtomicFile.h"

#include <QFile>
#include <QStringDecoder>

// Debian builds the library with the ICU converter; the header must agree.
#define SI_CONVERT_ICU
#include <SimpleIni.h>
#include <sys/stat.h>

#include <cerrno>

using namespace Qt::StringLiterals;

struct TSettingsIni::Data
{
  // With isUtf8 off, values stay the raw bytes of the file. DecodeValue picks the encoding for
  // each value, so a Windows-1252 value survives a load and a save unchanged.
  CSimpleIniA Ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

namespace {

// A settings file holds only blank lines, comments, section headers and key=value lines; anything
// else (a binary file, a file in UTF-16) is not one.
QString CheckSettingsText(const QByteArray& bytes)
{
  // UTF-16 text is caught here too: its ASCII characters each carry a zero byte.
  if (bytes.contains('\0'))
    return u"the file holds NUL bytes and is no settings file"_s;
  int number = 0;
  for (const QByteArray& line : bytes.split('\n')) {
    ++number;
    // Trimming also takes the '\r' of a CRLF line, which the split at '\n' leaves behind. A byte
    // order mark is accepted on the first line only.
    QByteArray text = line.trimmed();
    if (number == 1 && text.startsWith("\xEF\xBB\xBF"))
      text = text.mid(3).trimmed();
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
      continue;
    if (text.startsWith('[') && text.endsWith(']'))
      continue;
    // The '=' must follow at least one character: "Port=1" passes with index 4, "=1" gives 0 and
    // "Port" gives -1, so both of those are refused.
    if (text.indexOf('=') > 0)
      continue;
    return u"line %1 is not a section, a key or a comment"_s.arg(number);
  }
  // An empty result means the text is accepted; Refresh takes any other as the reason for
  // MarkBroken.
  return {};
}

QByteArray Utf8(const QString& s)
{
  return s.toUtf8();
}

// The keys whose values are sealed with the machine key, in every section.
bool IsProtectedKey(const char* key)
{
  return qstricmp(key, "Password") == 0;
}

// Windows-1252's characters 0x80 to 0x9F; its five unassigned codes map to the C1 controls, as
// Windows' own conversion does. The rest of the code page is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(const QByteArray& bytes)
{
  QString text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would miss the range test, hence
    // the cast. 0x9F takes index 31, the table's last entry, while 0xE9 lies outside the range and
    // becomes U+00E9 directly.
    const auto b = static_cast<unsigned char>(c);
    text += QChar(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

// A value as the program reads it; false in utf8 when the bytes were no UTF-8 and were read as
// Windows-1252 (a file an older version wrote in the Windows code page).
QString DecodeValue(const char* raw, bool& utf8)
{
  const QByteArray bytes(raw);
  // Stateless makes a sequence cut off at the end an error instead of input to be continued. The
  // bytes "caf\xE9" therefore fail as UTF-8, and the whole value, not just the bad byte, is read
  // again as Windows-1252.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder(bytes);
  // Valid only after the line above: converting to QString is what runs the decoder and sets its
  // error flag.
  utf8 = !decoder.hasError();
  return utf8 ? text : FromWindows1252(bytes);
}

}  // namespace

TSettingsIni::TSettingsIni(QString fileName, std::shared_ptr<MachineKey> key, FileAccess& files)
    : FFileName(std::move(fileName)),
      FKey(std::move(key)),
      FFiles(files),
      FData(std::make_unique<Data>())
{
  FData->Ini.SetSpaces(false);
  // A save that a kill interrupted leaves its temporary file beside the file; it is never
  // finished, so the start removes it.
  TAtomicFile::RemoveStale(FFileName);
  // Loading here reports an unusable file at construction rather than at the first read.
  Refresh();
}

// Defined here, where Data is complete, because unique_ptr cannot delete an incomplete type.
TSettingsIni::~TSettingsIni() = default;

TSettingsIni::Stamp TSettingsIni::ReadStamp() const
{
  // A file that cannot be stat'ed keeps the default stamp with Exists false. The inode shows a
  // file replaced by rename even when size and time happen to match.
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
  // The first fault wins: the flag is never cleared, so the log gets one entry for the object's
  // life.
  if (FBroken)
    return;
  FBroken = true;
  // Dropping what was loaded earlier makes readers fall back to their defaults.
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
  // The stamp is taken before the content. If the file changes in between, the older stamp is
  // stored and the next call reloads; taken afterwards, a new stamp could hide old content.
  const Stamp stamp = ReadStamp();
  // FEverLoaded is needed because the default FLoaded equals the stamp of a missing file.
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
  // LoadData merges into what the store holds, so without the reset a key deleted on disk would
  // live on in memory. A missing file stops after the reset and leaves the store empty.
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
  // Only an absent key gives def; a key present with an empty value reads as an empty string.
  if (!value)
    return def;
  bool utf8 = true;
  QString text = DecodeValue(value, utf8);
  if (!utf8) {
    const QString name = u"[%1] %2"_s.arg(section, key);
    // insert().second is true only the first time. Lower case makes [Db] Host and [DB] HOST share
    // one warning, as they name the same key.
    if (FWarnedEncoding.insert(name.toLower()).second)
      EventLog::Instance().Write(
          EventType::etWarning, kServiceName,
          u"The value of %1 in \"%2\" is not UTF-8; it is read as Windows-1252 and kept as it "
          "is until it is changed."_s.arg(name, FFileName));
  }
  return text;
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
  // An absent key yields empty text, which fails to convert and so gives def. " 42 " reads as 42;
  // "0x1F" and "3000000000", which overflows int, give def.
  const QString text = ReadString(section, key, QString()).trimmed();
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : def;
}

Status TSettingsIni::WriteString(const QString& section, const QString& key, const QString& value)
{
  return WriteStored(section, {{key, value}});
}

Status TSettingsIni::WriteStored(const QString& section, const std::vector<Key>& keys)
{
  // All values are checked before the first change, so a bad last entry cannot leave earlier ones
  // applied.
  for (const Key& entry : keys)
    if (entry.Value.contains(u'\n') || entry.Value.contains(u'\r') ||
        entry.Value.contains(QChar(0)))
      return Status::Error(
          u"[%1] %2 not written: the value holds a line break"_s.arg(section, entry.Name));
  // The save below writes the whole file from memory, so an edit made on disk since the last load
  // must be taken in first or it would be lost.
  Refresh();
  if (FBroken)
    return Status::Error(
        u"[%1] %2 not written: settings file \"%3\" could not be read at start"_s.arg(
            section, keys.empty() ? QString() : keys.front().Name, FFileName));
  CSimpleIniA& ini = FData->Ini;
  const QByteArray s = Utf8(section);

  // The old raw values of the keys and of the section's passwords, to keep memory as the file is
  // when the save fails.
  struct Saved
  {
    QByteArray Key;
    bool Existed = false;
    QByteArray Raw;
  };
  std::vector<Saved> saved;
  auto remember = [&](const QByteArray& name) {
    const char* old = ini.GetValue(s.constData(), name.constData());
    // The raw bytes are copied because SetValue may invalidate the pointer into the store.
    saved.push_back({name, old != nullptr, old ? QByteArray(old) : QByteArray()});
    return old;
  };

  bool changed = false;
  for (const Key& entry : keys) {
    const QByteArray k = Utf8(entry.Name), v = Utf8(entry.Value);
    // A key whose value reads the same is left as its bytes are (a Windows-1252 value stays so).
    bool utf8 = true;
    // An absent key is written even when the new value is empty, so that it exists afterwards.
    if (const char* old = remember(k); !old || DecodeValue(old, utf8) != entry.Value) {
      ini.SetValue(s.constData(), k.constData(), v.constData());
      changed = true;
    }
  }
  // Runs after the new values are set, so a plain password just stored by WriteString is sealed
  // before it reaches the disk.
  if (SealPlainPasswords(s, remember))
    changed = true;
  if (!changed)
    return Status::Ok();

  std::string text;
  ini.Save(text, false);
  const Status written =
      AtomicWriteFile(FFileName, QByteArray::fromStdString(text), SecretFileMode(), FFiles);
  // Undone newest first, since a key may be remembered twice. A new Password set to "x" and then
  // sealed is saved as absent and then as "x"; going backwards restores "x" and then deletes the
  // key. Delete's last argument also drops a section left empty, such as one this write created.
  if (!written) {
    // Keep memory as the file is.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->Existed)
        ini.SetValue(s.constData(), it->Key.constData(), it->Raw.constData());
      else
        ini.Delete(s.constData(), it->Key.constData(), true);
    }
    return Status::Error(
        u"Cannot write settings file \"%1\": %2"_s.arg(FFileName, written.Message()));
  }
  // Taking the stamp of the file just written keeps the next Refresh from reloading our own save.
  FLoaded = ReadStamp();
  FEverLoaded = true;
  return Status::Ok();
}

bool TSettingsIni::SealPlainPasswords(const QByteArray& section,
                                      const std::function<const char*(const QByteArray&)>& remember)
{
  CSimpleIniA& ini = FData->Ini;
  CSimpleIniA::TNamesDepend keys;
  ini.GetAllKeys(section.constData(), keys);
  bool sealedAny = false;
  for (const auto& entry : keys) {
    const QByteArray name(entry.pItem);
    if (!IsProtectedKey(name.constData()))
      continue;
    bool utf8 = true;
    const QString plain = DecodeValue(ini.GetValue(section.constData(), name.constData()), utf8);
    // An empty password stays empty, and a sealed one must not be sealed twice.
    if (plain.isEmpty() || MachineKey::IsProtected(plain))
      continue;
    QString stored;
    const Status sealed = FKey ? FKey->Protect(plain, stored) : Status::Error(u"no machine key"_s);
    if (!sealed) {
      const QString where = u"[%1] %2"_s.arg(QString::fromUtf8(section), QString::fromUtf8(name));
      if (FWarnedSeal.insert(where.toLower()).second)
        EventLog::Instance().Write(
            EventType::etWarning, kServiceName,
            u"The password %1 in \"%2\" stays plain, it cannot be sealed: %3"_s.arg(
                where, FFileName, sealed.Message()));
      // A failed seal does not fail the write; the other keys are still handled and saved.
      continue;
    }
    remember(name);
    ini.SetValue(section.constData(), name.constData(), Utf8(stored).constData());
    sealedAny = true;
  }
  return sealedAny;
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
  const Status opened = FKey ? FKey->Unprotect(stored, plain) : Status::Error(u"no machine key"_s);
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
  // Clearing a value needs no machine key, so it works even when FKey is null.
  if (value.isEmpty())
    return WriteString(section, key, QString());
  // Seals under any key name, whereas WriteSection seals only the "Password" keys.
  QString stored;
  const Status sealed = FKey ? FKey->Protect(value, stored) : Status::Error(u"no machine key"_s);
  if (!sealed)
    return Status::Error(u"[%1] %2 not written: %3"_s.arg(section, key, sealed.Message()));
  return WriteString(section, key, stored);
}

Status TSettingsIni::WriteSection(const QString& section, const std::vector<Key>& keys)
{
  std::vector<Key> stored;
  stored.reserve(keys.size());
  for (const Key& entry : keys) {
    if (!IsProtectedKey(Utf8(entry.Name).constData()) || entry.Value.isEmpty()) {
      stored.push_back(entry);
      continue;
    }
    // A password that reads as the stored one keeps its sealed bytes.
    const QString old = ReadString(section, entry.Name, QString());
    // Reusing the stored form lets WriteStored see no change, so saving the same password again
    // does not rewrite the file. A stored value that cannot be opened reads as empty and cannot
    // match here, as entry.Value is not empty; it is sealed anew.
    if (MachineKey::IsProtected(old) && ReadProtected(section, entry.Name) == entry.Value) {
      stored.push_back({entry.Name, old});
      continue;
    }
    QString sealed;
    const Status protectedValue =
        FKey ? FKey->Protect(entry.Value, sealed) : Status::Error(u"no machine key"_s);
    // Returning before WriteStored is reached leaves both file and memory without any of the keys.
    if (!protectedValue)
      return Status::Error(
          u"[%1] %2 not written: %3"_s.arg(section, entry.Name, protectedValue.Message()));
    stored.push_back({entry.Name, sealed});
  }
  return WriteStored(section, stored);
}
