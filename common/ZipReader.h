#pragma once

#include "common/Status.h"

#include <QString>
#include <QtGlobal>

// Limits on an archive that comes from another system.
struct UnzipLimits
{
  qint64 MaxEntries = 10000;
  qint64 MaxUnpackedBytes = qint64(1) << 30;  // 1 GiB, declared and actually inflated
};

// Extracts every entry of the ZIP archive archivePath into folder, overwriting files of the same
// names; folder parts of entry names ("/" or "\") create subfolders.
//
// The archive is checked whole before anything is written and refused when an entry's name is
// empty, absolute ("/x", "\x", "C:x"), has a ".." component or a control character; when an entry
// is a link or another special file (by the Unix type in its external attributes) or is
// encrypted; when there are more than MaxEntries entries or the declared sizes add up to more than
// MaxUnpackedBytes.
//
// Each file is inflated through TAtomicFile (a new temporary file in its folder, fsynced and
// renamed over the target), so that a link planted at a target name is replaced, never followed; a
// folder on the way that is a link is an error. An entry that inflates to more than it declared, or
// a total over the limit, stops the extraction. Any failure removes the temporary file of the entry
// at hand; entries already in place stay. Files get 0666 less the umask; stored modes and times are
// ignored.
//
// The message of a failure reads "<archivePath>: <reason>". Never throws.
//
// Thread: any; calls share nothing.
Status ExtractZipArchive(const QString& archivePath, const QString& folder,
                         const UnzipLimits& limits = {});
