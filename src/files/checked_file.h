#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace telvaro {

// Whether a path whose last part is a symbolic link is followed. Files that
// must stay inside their folder (melodies) refuse links, which could lead
// anywhere.
enum class Links { Follow, Refuse };

// Every file Telvaro writes or reads goes through these two functions, so no
// caller can forget a check.

// Writes `bytes` to `path`. The bytes go to a temporary file beside `path`,
// written without buffering so that a full disk shows at the write that hits
// it, and the temporary file replaces `path` only when all of it is on disk:
// a failure leaves the old file byte for byte. Where the folder does not let
// a temporary file be created but `path` itself is writable (a read-only
// folder of shipped files), `path` is rewritten in place, with the old bytes
// kept whole in InPlaceCopyFolder() until the new ones are on disk: a full
// disk leaves the file as it was, and a kill during the overwrite leaves the
// old bytes in that copy. A path that exists
// and is not a regular file (a device, a folder, a pipe) is refused, and so
// is a link when `links` refuses them. Returns false with the system's
// reason in `error`.
bool WriteFileChecked(const QString& path, const QByteArray& bytes, QString* error,
                      Links links = Links::Follow);

// The largest file any reader accepts; no program, melody or help file comes
// near it, and a mistaken choice (a disk image, /dev/zero) must not fill the
// memory.
inline constexpr qint64 kMaxReadBytes = 64 * 1024 * 1024;

// Reads a whole regular file of at most `maxBytes`. Devices, pipes and
// folders are refused without being read, so a pipe cannot block the caller
// and /dev/zero cannot exhaust memory; so is a link when `links` refuses
// them. Returns nothing with the reason in `error`.
std::optional<QByteArray> ReadRegularFile(const QString& path, QString* error,
                                          qint64 maxBytes = kMaxReadBytes, Links links = Links::Follow);

// <user data folder>/telvaro/in-place: where the old bytes of a file
// rewritten in place wait, named after the file, until the rewrite is done.
QString InPlaceCopyFolder();

// For tests on machines where no small file system can be mounted: while
// set to an errno value, every write fails with it after the temporary file
// is created, the way a full disk fails. 0 turns it off.
void SimulateWriteFailureForTesting(int errnoValue);

}  // namespace telvaro
