#pragma once

#include "common/Status.h"

#include <QString>

// The program's one ZIP writer, shared by the export workers' zip step and THelper::ZipFile.
//
// Writes the archive archivePath holding one entry named entryName with the bytes of sourceFile:
// deflate at level 9, no password, no Zip64 (a source of 4 GiB or more is refused). The archive is
// published atomically: libzip writes it under a temporary name in the target folder, the file
// is fsynced and renamed over archivePath, and the folder is fsynced. A new archive gets
// 0666 less the umask.
//
// Success means the archive is complete and in place. On failure nothing of the attempt is left
// behind and an older archive of that name is untouched; the message reads
// "<archivePath>: <reason>". Never throws.
//
// Thread: any; calls share nothing.
Status WriteZipArchive(const QString& archivePath, const QString& entryName,
                       const QString& sourceFile);
