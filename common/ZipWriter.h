#pragma once

#include "common/FileAccess.h"
#include "common/Status.h"

#include <QByteArray>
#include <QString>

// The program's one ZIP writer, shared by the export workers' zip step and THelper::ZipFile.
//
// Writes the archive archivePath holding one entry named entryName: deflate at the given level
// (1-9; the system always uses 9), no password, no Zip64 (a source of 4 GiB or more is refused).
// The archive is published through TAtomicFile: libzip writes it to the writer's output path,
// which is then fsynced and renamed to archivePath. A new archive gets 0666 less the umask.
//
// Success means the archive is complete and in place. On failure nothing of the attempt is left
// behind and an older archive of that name is untouched; the message reads
// "<archivePath>: <reason>". Never throws.
//
// Thread: any; calls share nothing.
struct ZipOptions
{
  int Level = 9;                               // deflate level, 1 (fastest) to 9 (smallest)
  bool NoReplace = false;                      // never replace an existing archivePath
  bool* TargetExists = nullptr;                // set when NoReplace found the name taken
  FileAccess* Files = &FileAccess::Default();  // the writer's file steps (tests inject faults)
};

// The entry's bytes from the file sourceFile.
Status WriteZipArchive(const QString& archivePath, const QString& entryName,
                       const QString& sourceFile, const ZipOptions& options = {});
// The entry's bytes from memory.
Status WriteZipArchiveFromBytes(const QString& archivePath, const QString& entryName,
                                const QByteArray& bytes, const ZipOptions& options = {});
