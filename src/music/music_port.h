#pragma once

#include <QString>

#include "music/melody.h"

namespace telvaro {

// What a music statement needs from its surroundings. The desktop and the
// runner plug in the playback worker; tests plug in a recorder.
class MusicPort {
 public:
  virtual ~MusicPort() = default;
  // Full path of the melody file `name` in the Music folder, or an empty
  // string when the name would lead outside that folder.
  virtual QString MelodyPath(const QString& name) const = 0;
  // Ends the melody that plays now, if any, and starts `path` at `tempo`.
  virtual void Play(const QString& path, int tempo) = 0;
  // Ends the melody that plays now; nothing happens when none plays.
  virtual void Stop() = 0;
};

// `name` as one file inside `folder`: empty when the name is empty (nothing
// is trimmed), holds a path separator or a NUL, or consists only of dots and
// blanks ("..", ". .", "...": file systems that drop trailing dots and blanks
// read those as "." or ".."). An absolute path always holds a separator. The
// path is the folder, "/" and the name as it stands, so a name such as ":x"
// is never taken for a resource or other special path.
QString ResolveMelodyPath(const QString& folder, const QString& name);

// `name` in the first of `folders`, in search order, that holds such a
// melody file; when none does, its path in the writable folder (where it
// would be saved). Empty for a name ResolveMelodyPath refuses.
QString FindMelodyPath(const MusicFolders& folders, const QString& name);

// Melodies are looked up in a folder and never played.
class SilentMusicPort : public MusicPort {
 public:
  explicit SilentMusicPort(QString folder = {}) : folder_(std::move(folder)) {}
  QString MelodyPath(const QString& name) const override { return ResolveMelodyPath(folder_, name); }
  void Play(const QString&, int) override {}
  void Stop() override {}

 private:
  QString folder_;
};

}  // namespace telvaro
