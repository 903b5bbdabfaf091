/*
 * Seals and opens text values with libsodium's secretbox under a key kept in a file. Protect and
 * Unprotect both get the key through Load, which answers from memory after its first success and
 * otherwise searches the folders in order. When no folder has the file and the caller allows it,
 * Load hands over to Create, which writes a fresh key and publishes it. Only Protect allows that,
 * because a new key could not open a value sealed earlier. Failures come back as a Status.
 */
#include "data/MachineKey.h"

#include "applib/AppLib.h"
#include "common/EventLog.h"
#include "common/FileAccess.h"
#include "common/HomeFolder.h"
#include "common/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Marks a sealed value. Unprotect cuts off exactly this many characters before it decodes the
// base64 behind them.
const QString kPrefix = u"enc1:"_s;

bool InitSodium()
{
  // The static runs sodium_init once, even when several threads arrive together, and remembers a
  // failure as well. sodium_init answers 1 when the library was already initialised, so 0 and 1
  // both count as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

MachineKey::MachineKey(QStringList folders) : FFolders(std::move(folders)) {}

QStringList MachineKey::DefaultFolders(const QString& homeFolder)
{
  // A folder named here replaces both standard folders, so a key already lying in one of those is
  // not found. An empty variable counts as unset.
  const QString fromEnv = qEnvironmentVariable("HBXMLEXPORT_KEYDIR");
  if (!fromEnv.isEmpty())
    return {fromEnv};
  return {u"/etc/hbxmlexport"_s, homeFolder};
}

Status MachineKey::Load(bool create, QByteArray& key)
{
  // Once loaded, the key stays for the life of the object; a key file replaced later is not
  // noticed.
  if (!FKey.isEmpty()) {
    key = FKey;
    return Status::Ok();
  }
  for (const QString& folder : FFolders) {
    const QString path = JoinPath(folder, QString::fromLatin1(kFileName));
    bool missing = false;
    QByteArray bytes;
    const Status read = ReadWholeFile(path, bytes, &missing);
    // Only a missing file leads to the next folder. An unreadable or wrongly sized one ends the
    // search with an error; going on could pick up or create a different key, which cannot open
    // the values sealed with this one.
    if (missing)
      continue;
    if (!read)
      return Status::Error(u"cannot read key file \"%1\": %2"_s.arg(path, read.Message()));
    // The file holds the 32 raw key bytes and nothing else: a trailing newline makes 33 and is
    // refused.
    if (bytes.size() != crypto_secretbox_KEYBYTES)
      return Status::Error(u"key file \"%1\" is not a key"_s.arg(path));
    CheckRights(path);
    FKey = bytes;
    key = FKey;
    return Status::Ok();
  }
  if (!create)
    return Status::Error(u"no machine key"_s);
  return Create(key);
}

// Tries the folders in order and moves on when one cannot take the file; the error carries the
// last reason recorded. On success the key is both cached and returned.
Status MachineKey::Create(QByteArray& key)
{
  if (!InitSodium())
    return Status::Error(u"libsodium cannot be initialised"_s);
  QByteArray fresh(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
  const FileMode mode = SecretFileMode();
  QString reasons;
  for (const QString& folder : FFolders) {
    if (!QFileInfo(folder).isDir()) {
      // mkdir makes only the last level, so a folder whose parent is missing is skipped.
      if (::mkdir(QFile::encodeName(folder).constData(), 0750) != 0)
        continue;
      // Best effort: the operators' group may read the folder; without it only the owner can.
      if (mode.Group != static_cast<gid_t>(-1) &&
          ::chown(QFile::encodeName(folder).constData(), static_cast<uid_t>(-1), mode.Group) != 0)
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    const QString path = JoinPath(folder, QString::fromLatin1(kFileName));
    // Written under a temporary name, then linked into place: a key another process made first
    // wins and is used instead.
    const QString temp = path + u".new"_s + QString::number(::getpid());
    const Status written = AtomicWriteFile(temp, fresh, mode);
    if (!written) {
      reasons = written.Message();
      continue;
    }
    // link fails with EEXIST when the name is taken, where a rename would replace the file. An
    // existing key is therefore never overwritten, and the key appears under its final name
    // complete.
    const int linked =
        ::link(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData());
    // Saved at once, because the unlink that follows can change errno.
    const int error = errno;
    ::unlink(QFile::encodeName(temp).constData());
    if (linked != 0 && error != EEXIST) {
      reasons = SystemReason(error);
      continue;
    }
    if (linked == 0) {
      FKey = fresh;
      key = FKey;
      return Status::Ok();
    }
    // Reached only on EEXIST. Passing false means that Load cannot come back into Create.
    return Load(false, key);
  }
  return Status::Error(u"cannot create a machine key: "_s +
                       (reasons.isEmpty() ? u"no writable folder"_s : reasons));
}

// Acts only when the mode grants something to users outside the owner and the group; a failed stat
// is passed over silently. Load calls it for a key file it has just accepted, and its result does
// not affect the loading.
void MachineKey::CheckRights(const QString& path)
{
  const QByteArray name = QFile::encodeName(path);
  struct stat info;
  if (::stat(name.constData(), &info) != 0 || (info.st_mode & S_IRWXO) == 0)
    return;
  // Readable by every user of the machine: said once, and mended when the file is ours. The
  // operators' group keeps its read right only when the file belongs to that group.
  QString outcome;
  if (info.st_uid == ::geteuid()) {
    const FileMode mode = SecretFileMode();
    const mode_t tight =
        (mode.Group != static_cast<gid_t>(-1) && info.st_gid == mode.Group) ? 0640 : 0600;
    // For example, a file of mode 0644 that belongs to the operators' group gets 0640; the number
    // prints in octal as "640" and is padded to "0640" for the message.
    if (::chmod(name.constData(), tight) == 0)
      outcome = u"its mode is now %1"_s.arg(QString::number(tight, 8).rightJustified(4, u'0'));
    else
      outcome = u"its mode could not be changed: "_s + SystemReason(errno);
  } else {
    outcome =
        u"it belongs to another user: make it readable by its owner and the %1 group only "
        "(chmod 0640)"_s.arg(QLatin1StringView(kOperatorsGroup));
  }
  // The flag silences only the message; the mode was already dealt with above.
  if (FWarnedRights)
    return;
  FWarnedRights = true;
  EventLog::Instance().Write(
      EventType::etWarning, kServiceName,
      u"The machine key file \"%1\" can be read by other users; %2."_s.arg(path, outcome));
}

bool MachineKey::IsProtected(const QString& stored)
{
  return stored.startsWith(kPrefix);
}

Status MachineKey::Protect(const QString& plain, QString& stored)
{
  if (!InitSodium())
    return Status::Error(u"libsodium cannot be initialised"_s);
  QByteArray key;
  const Status loaded = Load(true, key);
  if (!loaded)
    return loaded;
  const QByteArray message = plain.toUtf8();
  // Layout: 24 bytes of nonce, 16 of authentication code, then the encrypted text. A value of 5
  // UTF-8 bytes gives 45 bytes, 60 base64 characters and, with the prefix, 65 characters stored.
  QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                    Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  // A nonce must not repeat under the same key. Drawing a random one each time also means that the
  // same plain value is stored differently on every call.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(message.constData()),
                        static_cast<unsigned long long>(message.size()), nonce,
                        reinterpret_cast<const unsigned char*>(key.constData()));
  stored = kPrefix + QString::fromLatin1(sealed.toBase64());
  return Status::Ok();
}

Status MachineKey::Unprotect(const QString& stored, QString& plain)
{
  plain.clear();
  // Plain values pass through unchanged, and need neither libsodium nor a key file.
  if (!IsProtected(stored)) {
    plain = stored;
    return Status::Ok();
  }
  if (!InitSodium())
    return Status::Error(u"libsodium cannot be initialised"_s);
  QByteArray key;
  const Status loaded = Load(false, key);
  if (!loaded)
    return loaded;
  const QByteArray sealed = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // Anything under 40 bytes cannot hold nonce and code, and would make the message size below
  // negative. Exactly 40 bytes is a sealed empty text.
  if (sealed.size() < overhead)
    return Status::Error(u"the protected value is damaged"_s);
  QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
  // The authentication code is checked before anything is decrypted, so altered bytes fail here
  // just as a different key does. The result is then still empty from the clear at the top.
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
          static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
          reinterpret_cast<const unsigned char*>(key.constData())) != 0)
    return Status::Error(u"the value was protected with another machine key"_s);
  plain = QString::fromUtf8(message);
  // Wipes this temporary copy only; the caller's string keeps the text.
  sodium_memzero(message.data(), static_cast<size_t>(message.size()));
  return Status::Ok();
}
