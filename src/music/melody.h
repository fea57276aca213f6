#pragma once

// Melody notation and melody files.
//
// A melody text is a run of 4-character groups, one per note or rest:
// two decimal digits for the note number ("00" is a rest, 60 middle C), the
// letter "r" (written, never examined), and a duration code "0" to "7".
// "60r462r464r400r2" is C, D, E as quarters and a half rest. A melody file
// holds that text byte for byte, named <melody name>.tlm in the Music folder.

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace telvaro {

inline constexpr int kDurationCodeCount = 8;
inline constexpr int kRestNote = 0;
inline constexpr int kGroupLength = 4;

// Indexed by duration code: whole, dotted half, half, dotted quarter,
// quarter, dotted eighth, eighth, sixteenth.
inline constexpr std::array<char, kDurationCodeCount> DurationLetters{'w', 'd', 'h', 'j',
                                                                      'q', 'i', 'e', 's'};
inline constexpr std::array<std::string_view, kDurationCodeCount> DurationSuffixes{
    "r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7"};
inline constexpr std::array<int, kDurationCodeCount> DurationSixteenths{16, 12, 8, 6, 4, 3, 2, 1};

inline constexpr QLatin1String kMelodyExtension(".tlm");
inline constexpr QLatin1String kMelodyPattern("*.tlm");

// Whole milliseconds of duration code `code` at `tempo`: 6000 × sixteenths
// / tempo, halves to the even neighbour (code 5 at tempo 160 is 112).
// 0 for a code outside 0..7 or a tempo of 0 or less: such a group has no
// length, and nothing may divide by zero.
int NoteDuration(int code, int tempo);

// The group for note `note` (0 for a rest) and duration code `code` (0..7),
// e.g. "60r4"; the editor inserts it into the melody text.
QString NoteGroupText(int note, int code);
// The symbol letter of duration code `code` (0..7): upper case for a rest.
QChar SymbolLetter(int code, bool rest);

// One group of a melody text as a reader sees it.
struct MelodyGroup {
  int index = 0;            // group k: characters 4k to 4k+3
  int note = -1;            // two ASCII decimal digits as a number, else -1
  int code = -1;            // duration code 0..7, else -1 (digits 8 and 9 too)
  bool restSymbol = false;  // first character "0": the symbol is upper case

  bool Playable() const { return note >= 0 && code >= 0; }
};

// The group walk every reader uses: groups 0, 1, 2, ... in order. A last
// group of 1 to 3 characters is not a group and is left out, so no reader
// looks past the end of the text. Groups that break the notation are
// returned with note or code -1; players skip them.
std::vector<MelodyGroup> MelodyGroups(QStringView melody);

struct SymbolText {
  QString symbols;        // one letter per group, up to the first bad one
  bool complete = true;   // false: a group had no valid duration code
};

// The symbol text the editor shows for a melody text. A group whose duration
// character is not a code 0..7 ends the rebuild: `complete` is then false and
// `symbols` holds the letters of the groups before it.
SymbolText SymbolTextFromMelody(QStringView melody);

// The text of a melody file's bytes. A byte-order mark (FF FE UTF-16 LE,
// FE FF UTF-16 BE, EF BB BF UTF-8, checked in that order) selects the
// encoding and is dropped; without one each byte is one Latin-1 character,
// so no byte is ever lost or rejected.
QString DecodeMelodyBytes(const QByteArray& bytes);
// The editor's reading: every line break (CR LF, lone CR, lone LF) becomes
// CR LF; nothing else changes.
QString MelodyTextForEditor(const QString& decoded);
// The worker's reading: line breaks become CR LF, then all leading and
// trailing characters of code 32 or less go, so a file ending with a line
// break plays like one without.
QString MelodyTextForPlayback(const QString& decoded);

// Melody files are regular files of their own folder: a symbolic link,
// which could lead to any file on the disk, is no melody, is not listed,
// read or written through.
//
// The decoded text of a regular file; nothing for a missing or unreadable
// path, a link, a folder, or a device or pipe (which could block a reader
// forever).
std::optional<QString> ReadMelodyFile(const QString& path);
std::optional<QString> ReadMelodyForEditor(const QString& path);
std::optional<QString> ReadMelodyForPlayback(const QString& path);

// True when `path` names an existing regular file that is no link (a folder
// named x.tlm is no melody).
bool MelodyFileExists(const QString& path);
// Creates the Music folder when it is missing, with any missing parents (the
// folder in the user's data directory may lack them). False when it cannot.
bool EnsureMusicFolder(const QString& folder);
// Creates or replaces the file at `path` whole with the melody text, one
// byte per character. An empty path (a refused name) and a link write
// nothing. On failure `errorText` receives the reason.
bool WriteMelodyFile(const QString& path, QStringView melody, QString* errorText = nullptr);
bool DeleteMelodyFile(const QString& path);

// The names, extension included, of the files in `folder` that match
// `pattern` (letter case ignored, hidden names such as ".tlm" included,
// links left out),
// sorted by name ignoring letter case: the file system's own order is a
// hash order on Linux and would look random to a pupil. A missing or
// unreadable folder gives an empty list.
QStringList FillMelodyList(const QString& folder, const QString& pattern);

// The Music folder: "Music" in `executableDir` when it exists and is
// writable, or does not exist and `executableDir` is writable (so it can be
// created), unless the executable is an installed one (IsInstalled); else
// "Music" in `dataDir`.
QString ChooseMusicFolder(const QString& executableDir, const QString& dataDir);

// Where melodies are looked for: the writable Music folder first, where
// saving and deleting act, then folders that are only read (melodies shipped
// with the program or put on a lab image).
struct MusicFolders {
  QString writable;
  QStringList readOnly;

  MusicFolders() = default;
  // One folder alone, as the runner's --music-dir gives it.
  MusicFolders(QString writableFolder, QStringList readOnlyFolders = {})
      : writable(std::move(writableFolder)), readOnly(std::move(readOnlyFolders)) {}
  // The writable folder, then the read-only ones, in the order they are read.
  QStringList SearchOrder() const;
};

// The writable folder as ChooseMusicFolder picks it; then "Music" beside the
// executable when that exists but is not the writable one (it cannot be
// written), and `shippedDir`, the installed examples, when it exists. A
// folder is listed once, however many ways lead to it.
MusicFolders ChooseMusicFolders(const QString& executableDir, const QString& dataDir, const QString& shippedDir);
// <user data folder>/Telvaro (~/.local/share/Telvaro), the same for the
// window and the runner, whatever the executable is called, so that both
// find the melodies the editor saved there.
QString UserDataFolder();
// ChooseMusicFolders for the executable in `executableDir`, with its
// installed examples (InstalledFolder) as the shipped folder.
MusicFolders ApplicationMusicFolders(const QString& executableDir, const QString& dataDir);
// ApplicationMusicFolders for this process, with UserDataFolder() as the
// data folder. Needs the application object. The editor, the desktop's
// music statements and the runner all take their folders from here, so they
// find the same melodies.
MusicFolders ApplicationMusicFolders();
// The melody names of every folder in search order, each name once, sorted
// as the one-folder list is.
QStringList FillMelodyList(const MusicFolders& folders, const QString& pattern);

}  // namespace telvaro
