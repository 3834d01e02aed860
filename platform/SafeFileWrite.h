#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Replaces a file's content so that a failed write leaves the old file byte for byte and says why.
//
// Produce writes the whole new content into the device it is given. Every byte it writes must
// reach the file: a short or failed write is a failure whatever the writer itself reports, and so
// is a content that does not end up whole on disk (full disk, file-size limit, quota).
//
// The content goes to a temporary file in the same folder that replaces the target once it is
// complete and synced; a symbolic link keeps pointing at the file it named, whose permissions the
// new file takes over. Where the folder refuses the temporary file but the file itself may be
// written (a shared folder, a writable file on a read-only mount), the content is made in memory
// first, the room for it reserved, and then written in place. A target that is not a regular file
// (a folder, a pipe, a device) is refused before anything is produced.
//
// Throws Exception naming the file. Produce may throw its own Exception; the target is then
// untouched too.
void WriteFileSafely(const QString& Path, const std::function<void(QIODevice&)>& Produce);
void WriteFileSafely(const QString& Path, const QByteArray& Content);

// The message of a file that could not be written: the file, then the reason.
QString SaveFailureText(const QString& Path, const QString& Reason);
