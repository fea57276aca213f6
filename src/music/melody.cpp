/*
 * Turns melody text into notes, durations and symbols, and finds, reads, writes and lists the
 * files that hold it. Bytes from disk go through DecodeMelodyBytes and then one of two cleanups,
 * for the editor or for playback; MelodyGroups splits the text wherever single notes are needed.
 * Folder choice is a separate path: ChooseMusicFolder picks the one writable folder,
 * ChooseMusicFolders adds the read-only ones, and the merged list walks them in that order.
 * Nothing is cached between calls, so answers follow the disk as it is at that moment.
 */
#include "music/melody.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include "files/app_paths.h"
#include "files/checked_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace telvaro {
namespace {

// A quarter is four sixteenths, so at tempo 120 it lasts 6000 × 4 / 120 = 200 ms.
constexpr int kMillisecondsPerSixteenthAtTempo1 = 6000;

// Only ASCII digits count. QChar::isDigit() would also accept digits of other scripts, whose codes
// minus '0' are not 0 to 9.
int DecimalDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : -1;
}

int NoteNumber(QChar tens, QChar units) {
  const int t = DecimalDigit(tens);
  const int u = DecimalDigit(units);
  return (t < 0 || u < 0) ? -1 : t * 10 + u;
}

// The -1 for a non-digit passes the comparison and is returned as it is, so one test covers both
// kinds of bad character.
int DurationCode(QChar c) {
  const int digit = DecimalDigit(c);
  return digit < kDurationCodeCount ? digit : -1;
}

QString BreaksAsCrLf(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      out += QLatin1String("\r\n");
      // Skips the LF of a CR LF pair, which would otherwise become a second break.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsControlOrBlank(QChar c) { return c.unicode() <= 32; }

// Only the ends are trimmed. A break inside the text stays as two characters and shifts the groups
// after it. The second loop stops at `begin`, so text of blanks alone gives an empty string.
QString TrimControlsAndBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsControlOrBlank(text.at(begin))) ++begin;
  while (end > begin && IsControlOrBlank(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

// `bytes` is measured with qstrlen, so a mark containing a zero byte cannot be put in the table.
struct ByteOrderMark {
  const char* bytes;
  QStringConverter::Encoding encoding;
};

// Checked in this order, so FF FE is always UTF-16 LE.
constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xFF\xFE", QStringConverter::Utf16LE},
    {"\xFE\xFF", QStringConverter::Utf16BE},
    {"\xEF\xBB\xBF", QStringConverter::Utf8},
};

bool FolderUsable(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

// Two paths name one folder when they resolve to the same place; a folder
// not made yet is known by its cleaned path.
QString SameFolderKey(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

}  // namespace

int NoteDuration(int code, int tempo) {
  if (code < 0 || code >= kDurationCodeCount || tempo <= 0) return 0;
  // The range check above must come first, because [] on the array checks nothing. The largest
  // product is 6000 × 16 = 96000, well within int.
  const int product = kMillisecondsPerSixteenthAtTempo1 * DurationSixteenths[code];
  // The default rounding mode sends exact halves to the even neighbour.
  return static_cast<int>(std::nearbyint(static_cast<double>(product) / tempo));
}

// The width of 2 is a minimum: note 5 gives "05", but 100 would give a five-character group and
// displace all later ones, so `note` must be 0 to 99. A code outside the table makes at() throw.
QString NoteGroupText(int note, int code) {
  const std::string_view suffix = DurationSuffixes.at(code);
  return QStringLiteral("%1").arg(note, 2, 10, QLatin1Char('0')) +
         QLatin1String(suffix.data(), qsizetype(suffix.size()));
}

QChar SymbolLetter(int code, bool rest) {
  const QChar letter = QLatin1Char(DurationLetters.at(code));
  return rest ? letter.toUpper() : letter;
}

std::vector<MelodyGroup> MelodyGroups(QStringView melody) {
  std::vector<MelodyGroup> groups;
  // Integer division drops an incomplete last group: 9 characters give 2 groups.
  const qsizetype count = melody.size() / kGroupLength;
  groups.reserve(count);
  for (qsizetype k = 0; k < count; ++k) {
    const QStringView group = melody.mid(k * kGroupLength, kGroupLength);
    // The rest flag looks at the first character alone, so "05r4" has note 5 and still gets an
    // upper-case symbol.
    groups.push_back({int(k), NoteNumber(group[0], group[1]), DurationCode(group[3]),
                      group[0] == QLatin1Char('0')});
  }
  return groups;
}

// The note number is not checked here, so "xxr4" still yields "q". "60r462r900r2" gives "q" and
// incomplete, because code 9 stops the walk at the second group.
SymbolText SymbolTextFromMelody(QStringView melody) {
  SymbolText result;
  for (const MelodyGroup& group : MelodyGroups(melody)) {
    if (group.code < 0) {
      result.complete = false;
      break;
    }
    result.symbols += SymbolLetter(group.code, group.restSymbol);
  }
  return result;
}

QString DecodeMelodyBytes(const QByteArray& bytes) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (bytes.startsWith(mark.bytes)) {
      QStringDecoder decoder(mark.encoding, QStringConverter::Flag::Default);
      // decode() returns a proxy that converts only when turned into a QString. The return does
      // that while the decoder and the temporary bytes still exist; keeping the proxy in an `auto`
      // variable would not.
      return decoder.decode(bytes.mid(qsizetype(qstrlen(mark.bytes))));
    }
  }
  return QString::fromLatin1(bytes);
}

QString MelodyTextForEditor(const QString& decoded) { return BreaksAsCrLf(decoded); }

// Leading blanks must go because groups are counted from the first character: " 60r4" would
// otherwise start with the group " 60r".
QString MelodyTextForPlayback(const QString& decoded) {
  return TrimControlsAndBlanks(BreaksAsCrLf(decoded));
}

std::optional<QString> ReadMelodyFile(const QString& path) {
  if (!MelodyFileExists(path)) return std::nullopt;
  // The check above is only a snapshot and the path may change before the file is opened, so links
  // are refused here again.
  const std::optional<QByteArray> bytes = ReadRegularFile(path, nullptr, kMaxReadBytes, Links::Refuse);
  if (!bytes) return std::nullopt;
  return DecodeMelodyBytes(*bytes);
}

std::optional<QString> ReadMelodyForEditor(const QString& path) {
  const std::optional<QString> text = ReadMelodyFile(path);
  if (!text) return std::nullopt;
  return MelodyTextForEditor(*text);
}

std::optional<QString> ReadMelodyForPlayback(const QString& path) {
  const std::optional<QString> text = ReadMelodyFile(path);
  if (!text) return std::nullopt;
  return MelodyTextForPlayback(*text);
}

bool MelodyFileExists(const QString& path) {
  const QFileInfo info(path);
  // isFile() follows links and is true for a link to a regular file, hence the separate
  // isSymLink() test.
  return !path.isEmpty() && info.isFile() && !info.isSymLink();
}

bool EnsureMusicFolder(const QString& folder) {
  if (folder.isEmpty()) return false;
  return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

bool WriteMelodyFile(const QString& path, QStringView melody, QString* errorText) {
  if (path.isEmpty()) {
    if (errorText) *errorText = qt_error_string(EINVAL);
    return false;
  }
  // Characters outside Latin-1 have no byte of their own and would not read back as written.
  return WriteFileChecked(path, melody.toLatin1(), errorText, Links::Refuse);
}

bool DeleteMelodyFile(const QString& path) {
  return MelodyFileExists(path) && QFile::remove(path);
}

QStringList FillMelodyList(const QString& folder, const QString& pattern) {
  // QDir takes an empty path as the current directory, whose files would be listed instead.
  if (folder.isEmpty()) return {};
  QDir dir(folder, pattern, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware,
           QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  return dir.entryList();
}

// Only chooses, creates nothing. An existing "Music" that is read-only or a plain file leads to
// the data folder even when `executableDir` itself is writable.
QString ChooseMusicFolder(const QString& executableDir, const QString& dataDir) {
  const QString beside = QDir(executableDir).filePath(QStringLiteral("Music"));
  const bool usable = !IsInstalled(executableDir) &&
                      (QFileInfo::exists(beside) ? FolderUsable(beside) : FolderUsable(executableDir));
  return usable ? beside : QDir(dataDir).filePath(QStringLiteral("Music"));
}

QStringList MusicFolders::SearchOrder() const {
  QStringList order;
  if (!writable.isEmpty()) order.append(writable);
  order.append(readOnly);
  return order;
}

MusicFolders ChooseMusicFolders(const QString& executableDir, const QString& dataDir, const QString& shippedDir) {
  MusicFolders folders(ChooseMusicFolder(executableDir, dataDir));
  // The writable folder's key is entered first, so "Music" beside the executable is not repeated
  // as read-only when it is already the writable one.
  QStringList seen{SameFolderKey(folders.writable)};
  for (const QString& candidate : {QDir(executableDir).filePath(QStringLiteral("Music")), shippedDir}) {
    if (candidate.isEmpty() || !QFileInfo(candidate).isDir()) continue;
    const QString key = SameFolderKey(candidate);
    if (seen.contains(key)) continue;
    seen.append(key);
    folders.readOnly.append(QDir::cleanPath(candidate));
  }
  return folders;
}

QString UserDataFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Telvaro");
}

MusicFolders ApplicationMusicFolders(const QString& executableDir, const QString& dataDir) {
  return ChooseMusicFolders(executableDir, dataDir, InstalledFolder(executableDir, QStringLiteral("Music")));
}

MusicFolders ApplicationMusicFolders() {
  return ApplicationMusicFolders(QCoreApplication::applicationDirPath(), UserDataFolder());
}

QStringList FillMelodyList(const MusicFolders& folders, const QString& pattern) {
  QStringList names;
  // Names are compared with letter case, so "A.tlm" and "a.tlm" both stay. The result does not
  // tell which folder a name came from.
  for (const QString& folder : folders.SearchOrder())
    for (const QString& name : FillMelodyList(folder, pattern))
      if (!names.contains(name)) names.append(name);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Each folder's list is sorted, but their concatenation is not. The stable sort keeps names the
  // collator finds equal in search order.
  std::stable_sort(names.begin(), names.end(),
                   [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  return names;
}

}  // namespace telvaro
