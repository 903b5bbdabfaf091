#pragma once

#include <QString>

// Size in bytes of the file of exactly that name (no wildcards); a folder gives 0 and a name
// that does not exist -1.
qint64 GetFileSizeByName(const QString& FileName);

// The temporary folder: $TMPDIR when it is set and not empty, else "/tmp", ending in one "/".
// The folder is shared with other users: create files in it with O_CREAT | O_EXCL | O_NOFOLLOW.
QString GetTempDirectory();
