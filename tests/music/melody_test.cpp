/*
 * Checks the melody notation and the files and folders that hold melodies. Text goes through pure
 * functions that cut it into four-character groups of note, separator and length code, then turn
 * these into durations or symbol letters. File access starts with ResolveMelodyPath, whose empty
 * result means a refused name, and the read, write, delete and existence calls all have to fail on
 * that empty path. The folder tests then check which Music folder is written to, which others are
 * only read, and in what order a name is looked up. Tests on the MelodyFiles fixture each get a
 * fresh temporary directory, in which the Music folder is absent until a step creates it.
 */
#include "music/melody.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "music/music_port.h"
#include "support/qt_printers.h"
#include "support/small_disk.h"

namespace telvaro {
namespace {

// One row of the duration table: a length code from the notation, a tempo, and the whole number of
// milliseconds expected after rounding.
struct DurationCase {
  int code;
  int tempo;
  int milliseconds;
};

TEST(Melody, NoteDurationFollowsTheTempo) {
  // The rows fit a whole note of 96000 / tempo milliseconds. Even codes 0, 2, 4 and 6 are a whole,
  // half, quarter and eighth, codes 1, 3 and 5 are three quarters of the length before them, and 7
  // is a sixteenth. Code 5 at tempo 160 is 96000 / 160 = 600, times 3/16, which is 112.5 and
  // rounds to 112.
  const DurationCase cases[] = {
      {0, 60, 1600}, {1, 60, 1200}, {2, 60, 800}, {3, 60, 600},   {4, 60, 400},  {5, 60, 300},
      {6, 60, 200},  {7, 60, 100},  {0, 240, 400}, {1, 240, 300}, {2, 240, 200}, {3, 240, 150},
      {4, 240, 100}, {5, 240, 75},  {6, 240, 50},  {7, 240, 25},  {4, 120, 200}, {0, 120, 800},
      // Exact halves go to the even neighbour: 112.5, 12.5 and 37.5.
      {5, 160, 112}, {7, 480, 12},  {5, 480, 38},
      // The largest and smallest lengths a program can ask for.
      {0, 1, 96000}, {7, 2147483647, 0},
  };
  for (const DurationCase& c : cases) {
    EXPECT_EQ(NoteDuration(c.code, c.tempo), c.milliseconds) << c.code << " at " << c.tempo;
  }
}

// A tempo of zero must be caught before it is used as a divisor, and a negative one must not give
// a negative length. Codes 8 and -1 lie just outside the valid 0 to 7.
TEST(Melody, NoteDurationIsZeroOutsideTheNotation) {
  EXPECT_EQ(NoteDuration(4, 0), 0);
  EXPECT_EQ(NoteDuration(4, -120), 0);
  EXPECT_EQ(NoteDuration(8, 120), 0);
  EXPECT_EQ(NoteDuration(-1, 120), 0);
}

// The note is padded to two digits, so that a rest, which is note 0, still fills a whole group as
// "00r2". A rest has the same letter as the note of its length, in upper case.
TEST(Melody, GroupTextAndSymbolLetters) {
  EXPECT_EQ(NoteGroupText(60, 4), QStringLiteral("60r4"));
  EXPECT_EQ(NoteGroupText(0, 2), QStringLiteral("00r2"));
  EXPECT_EQ(SymbolLetter(2, false), QLatin1Char('h'));
  EXPECT_EQ(SymbolLetter(2, true), QLatin1Char('H'));
}

// A text and what the walk should return for it. A note or code of -1 stands for a part that could
// not be read; the group itself is still returned.
struct WalkCase {
  const char* text;
  std::vector<std::pair<int, int>> groups;  // (note, code) per group
};

// Groups are cut by position, four characters each, so a bad character spoils only its own group
// and the next one is still read from the right place. One to three characters left at the end
// make no group.
TEST(Melody, GroupWalkReadsWholeGroupsOnly) {
  const WalkCase cases[] = {
      {"60r462r464r400r2", {{60, 4}, {62, 4}, {64, 4}, {0, 2}}},
      {"", {}},
      {"60r", {}},                          // a lone partial group
      {"60r462", {{60, 4}}},                 // the trailing "62" is no group
      {"6xr4AAr4", {{-1, 4}, {-1, 4}}},      // letters in place of digits
      {"60rx60r 60r8", {{60, -1}, {60, -1}, {60, -1}}},
      {"60r9", {{60, -1}}},
      {"60Z4", {{60, 4}}},                   // the third character is never examined
      {"\u0666\u0660r4", {{-1, 4}}},          // Arabic-Indic digits are not decimal digits here
  };
  for (const WalkCase& c : cases) {
    const std::vector<MelodyGroup> groups = MelodyGroups(QString::fromUtf8(c.text));
    // This has to stop the test on a mismatch, because the loop below indexes the expected groups
    // by the actual count.
    ASSERT_EQ(groups.size(), c.groups.size()) << c.text;
    for (std::size_t k = 0; k < groups.size(); ++k) {
      // Unreadable groups count too, so the index is the group's place in the text: the group at
      // index k starts at character 4 * k.
      EXPECT_EQ(groups[k].index, int(k));
      EXPECT_EQ(groups[k].note, c.groups[k].first) << c.text << " group " << k;
      EXPECT_EQ(groups[k].code, c.groups[k].second) << c.text << " group " << k;
    }
  }
}

// The conversion keeps the letters gathered before the first bad length code and reports through
// the complete flag that it stopped early.
TEST(Melody, SymbolTextMarksRestsAndStopsAtABadDuration) {
  EXPECT_EQ(SymbolTextFromMelody(u"60r200r2").symbols, QStringLiteral("hH"));
  EXPECT_TRUE(SymbolTextFromMelody(u"60r200r2").complete);
  // Code 0 gives w, code 7 gives s, and the rest with code 5 gives a capital I.
  EXPECT_EQ(SymbolTextFromMelody(u"48r083r700r5").symbols, QStringLiteral("wsI"));

  // The second group has code 8, so the result is the single q of the first group. The valid third
  // group adds nothing, since the conversion doesn't resume after a bad code.
  const SymbolText bad = SymbolTextFromMelody(u"60r462r864r4");
  EXPECT_FALSE(bad.complete);
  EXPECT_EQ(bad.symbols, QStringLiteral("q"));
  EXPECT_FALSE(SymbolTextFromMelody(u"60rx").complete);

  // Nothing to convert is a success, not a failure: the flag stays true with no letters.
  const SymbolText empty = SymbolTextFromMelody(u"");
  EXPECT_TRUE(empty.complete);
  EXPECT_TRUE(empty.symbols.isEmpty());
}

// The three marks select UTF-16 little-endian, UTF-16 big-endian and UTF-8, and the mark itself is
// not part of the text.
TEST(Melody, DecodingHonoursByteOrderMarks) {
  // The length is given because the bytes contain zeros, at which the constructor would otherwise
  // stop. The literals are split because an escape would swallow the digits after it: "\xBF"
  // followed directly by "60" would be read as one long hex number.
  EXPECT_EQ(DecodeMelodyBytes(QByteArray("\xFF\xFE" "6\0" "0\0", 6)), QStringLiteral("60"));
  EXPECT_EQ(DecodeMelodyBytes(QByteArray("\xFE\xFF" "\0" "6\0" "0", 6)), QStringLiteral("60"));
  EXPECT_EQ(DecodeMelodyBytes(QByteArray("\xEF\xBB\xBF" "60r4")), QStringLiteral("60r4"));
  // Without a mark every byte is one character, whatever its value.
  EXPECT_EQ(DecodeMelodyBytes(QByteArray("6\xE9r\x81")), QString::fromUtf8("6\u00E9r\u0081"));
  EXPECT_EQ(DecodeMelodyBytes(QByteArray()), QString());
}

// Both readers turn a lone \n, a lone \r and a \r\n pair into \r\n. The editor's reader keeps the
// blanks around the text, while the playback reader also strips them from both ends.
TEST(Melody, ReadersTreatLineBreaksTheirOwnWay) {
  const QString text = QStringLiteral("  60r4\n62r4\r64r4\r\n\t");
  EXPECT_EQ(MelodyTextForEditor(text), QStringLiteral("  60r4\r\n62r4\r\n64r4\r\n\t"));
  EXPECT_EQ(MelodyTextForPlayback(text), QStringLiteral("60r4\r\n62r4\r\n64r4"));
  EXPECT_EQ(MelodyTextForPlayback(QStringLiteral("60r462r4\r\n")), QStringLiteral("60r462r4"));
  // Stripping covers the space and the control characters below it, but not 0x7F. That character
  // ends the trimming at the right, so the space in front of it stays too.
  EXPECT_EQ(MelodyTextForPlayback(QStringLiteral("\x01\x1F 60r4 \x7F")),
            QStringLiteral("60r4 \x7F"));
}

TEST(MelodyPath, RefusesNamesThatLeaveTheFolder) {
  // These are the empty name, both kinds of slash, an absolute path, names made only of dots and
  // spaces, and a name with a zero character inside, where a C file call would end the path early.
  const QString refused[] = {
      QString(),         QStringLiteral("../x.tlm"), QStringLiteral("a/b.tlm"),
      QStringLiteral("a\\b.tlm"), QStringLiteral("/etc/passwd"), QStringLiteral("."),
      QStringLiteral(".."), QStringLiteral("..."), QStringLiteral(".. "),
      QStringLiteral(" . "), QStringLiteral("x") + QChar(0) + QStringLiteral(".tlm"),
  };
  for (const QString& name : refused) {
    EXPECT_TRUE(ResolveMelodyPath(QStringLiteral("/m"), name).isEmpty()) << qPrintable(name);
  }
  // Without a folder there is no path at all; otherwise the name could end up relative to the
  // current directory.
  EXPECT_TRUE(ResolveMelodyPath(QString(), QStringLiteral("a.tlm")).isEmpty());
}

TEST(MelodyPath, KeepsAcceptedNamesAsTyped) {
  // Dots are refused only when nothing but dots and spaces is there, so "a..b.tlm" passes. Spaces
  // are kept and no extension is added. A leading colon marks a resource path in Qt, but behind
  // the folder it is an ordinary character.
  const std::pair<QString, QString> accepted[] = {
      {QStringLiteral("my song.tlm"), QStringLiteral("/m/my song.tlm")},
      {QStringLiteral(".tlm"), QStringLiteral("/m/.tlm")},
      {QStringLiteral("a..b.tlm"), QStringLiteral("/m/a..b.tlm")},
      {QStringLiteral(":x.tlm"), QStringLiteral("/m/:x.tlm")},
      {QStringLiteral("Melodiya1"), QStringLiteral("/m/Melodiya1")},
  };
  for (const auto& [name, path] : accepted) {
    EXPECT_EQ(ResolveMelodyPath(QStringLiteral("/m"), name), path);
  }
  // A folder that already ends in a slash doesn't get a second one.
  EXPECT_EQ(ResolveMelodyPath(QStringLiteral("/m/"), QStringLiteral("a.tlm")),
            QStringLiteral("/m/a.tlm"));
}

TEST(Melody, ExampleMelodiesFollowTheNotation) {
  const QString folder = QStringLiteral(TELVARO_EXAMPLES_DIR "/Music");
  const QStringList names = FillMelodyList(folder, kMelodyPattern);
  // An empty list would let the loop below pass without having checked a single melody.
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    const std::optional<QString> melody = ReadMelodyForEditor(ResolveMelodyPath(folder, name));
    ASSERT_TRUE(melody.has_value()) << qPrintable(name);
    // The editor's reader keeps line breaks, so even one newline at the end of an example would
    // add two characters and fail here.
    ASSERT_EQ(melody->size() % kGroupLength, 0) << qPrintable(name);
    for (const MelodyGroup& group : MelodyGroups(*melody)) {
      // Notes must be a rest or lie between 48 and 83, which is narrower than the two digits of
      // the notation allow.
      EXPECT_TRUE(group.Playable() && (group.note == kRestNote || (group.note >= 48 && group.note <= 83)))
          << qPrintable(name) << " group " << group.index;
    }
  }
}

// Gives each test its own temporary directory, deleted with everything in it when the test ends.
// Tests needing the Music folder create it through EnsureMusicFolder or WriteBytes.
class MelodyFiles : public ::testing::Test {
 protected:
  QString Folder() const { return dir_.filePath(QStringLiteral("Music")); }
  QString PathOf(const QString& name) const { return ResolveMelodyPath(Folder(), name); }
  // Writes through QFile instead of WriteMelodyFile, so that a test can plant byte order marks,
  // line breaks and other content as raw bytes. It creates the folder first. A failed ASSERT here
  // leaves only this helper, not the test that called it.
  void WriteBytes(const QString& name, const QByteArray& bytes) {
    ASSERT_TRUE(EnsureMusicFolder(Folder()));
    QFile file(PathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The "<missing>" marker keeps a file that can't be opened apart from an empty one.
  QByteArray Bytes(const QString& name) const {
    QFile file(PathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
};

TEST_F(MelodyFiles, SaveCreatesTheFolderAndWritesTheTextByteForByte) {
  ASSERT_FALSE(QFileInfo::exists(Folder()));
  // Saving doesn't create the folder by itself, so this call has to come before the write.
  ASSERT_TRUE(EnsureMusicFolder(Folder()));
  QString error;
  ASSERT_TRUE(WriteMelodyFile(PathOf(QStringLiteral("Song.tlm")), u"60r462r400r2", &error));
  EXPECT_EQ(Bytes(QStringLiteral("Song.tlm")), QByteArray("60r462r400r2"));
  EXPECT_EQ(ReadMelodyForEditor(PathOf(QStringLiteral("Song.tlm"))), QStringLiteral("60r462r400r2"));

  // Saving again replaces the whole file.
  ASSERT_TRUE(WriteMelodyFile(PathOf(QStringLiteral("Song.tlm")), u"64r4"));
  // The second melody is shorter on purpose: 4 bytes over 12. Overwriting without cutting the file
  // off would leave "64r462r400r2".
  EXPECT_EQ(Bytes(QStringLiteral("Song.tlm")), QByteArray("64r4"));
}

// An empty file is a valid melody. Both readers must return a present but empty text, which
// differs from the nullopt of a file that can't be read.
TEST_F(MelodyFiles, EmptyMelodyIsAnEmptyFile) {
  ASSERT_TRUE(EnsureMusicFolder(Folder()));
  ASSERT_TRUE(WriteMelodyFile(PathOf(QStringLiteral(".tlm")), u""));
  EXPECT_EQ(QFileInfo(PathOf(QStringLiteral(".tlm"))).size(), 0);
  EXPECT_EQ(ReadMelodyForEditor(PathOf(QStringLiteral(".tlm"))), QString());
  EXPECT_EQ(ReadMelodyForPlayback(PathOf(QStringLiteral(".tlm"))), QString());
  // A name starting with a dot is a hidden file on Linux, so the listing has to include hidden
  // files to show this one.
  EXPECT_EQ(FillMelodyList(Folder(), kMelodyPattern), QStringList{QStringLiteral(".tlm")});
}

TEST_F(MelodyFiles, RefusedNameWritesNothing) {
  ASSERT_TRUE(EnsureMusicFolder(Folder()));
  QString error;
  // PathOf returns an empty path for this name, so the write is turned down before there is any
  // target to open, and the reason still reaches the error text.
  EXPECT_FALSE(WriteMelodyFile(PathOf(QStringLiteral("../escape.tlm")), u"60r4", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("escape.tlm"))));
  // Hidden entries are listed as well, so that a leftover temporary file would be noticed.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
}

TEST_F(MelodyFiles, UnwritableTargetReportsTheReason) {
  ASSERT_TRUE(EnsureMusicFolder(Folder()));
  QString error;
  EXPECT_FALSE(WriteMelodyFile(Folder() + QStringLiteral("/missing/x.tlm"), u"60r4", &error));
  EXPECT_FALSE(error.isEmpty());
}

// The new text must be stored in full before it takes the old one's place. Emptying the old file
// first would lose the melody as soon as the disk turned out to be full.
TEST(MelodyFileWrites, AFullDiskKeepsTheOldMelodyAndSaysWhy) {
  testing::SmallDisk disk;
  const QString path = disk.Path(QStringLiteral("Song.tlm"));
  ASSERT_TRUE(WriteMelodyFile(path, u"60r4"));
  disk.Fill();
  QString error;
  EXPECT_FALSE(WriteMelodyFile(path, u"62r464r4", &error));
  EXPECT_EQ(error, QStringLiteral("No space left on device"));
  EXPECT_EQ(testing::FileBytes(path), QByteArray("60r4"));
}

// Case is ignored both in sorting and in matching the pattern: b comes between A and C, where a
// plain comparison would put it last, and C.TLM counts as a melody. The pattern has to match the
// whole name, which rules out a.tlm.bak, and a directory is left out despite its name.
TEST_F(MelodyFiles, ListIsSortedIgnoringCaseAndHoldsOnlyMelodyFiles) {
  WriteBytes(QStringLiteral("b.tlm"), "");
  WriteBytes(QStringLiteral("A.tlm"), "");
  WriteBytes(QStringLiteral("C.TLM"), "");
  WriteBytes(QStringLiteral("notes.txt"), "");
  WriteBytes(QStringLiteral("a.tlm.bak"), "");
  ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("folder.tlm")));
  EXPECT_EQ(FillMelodyList(Folder(), kMelodyPattern),
            (QStringList{QStringLiteral("A.tlm"), QStringLiteral("b.tlm"), QStringLiteral("C.TLM")}));
}

TEST_F(MelodyFiles, MissingFolderListsNothing) {
  EXPECT_TRUE(FillMelodyList(Folder(), kMelodyPattern).isEmpty());
  // An empty folder name needs its own answer, because QDir takes an empty path as the current
  // directory and would list whatever is there.
  EXPECT_TRUE(FillMelodyList(QString(), kMelodyPattern).isEmpty());
}

TEST_F(MelodyFiles, ExistenceMeansARegularFile) {
  WriteBytes(QStringLiteral("a.tlm"), "60r4");
  ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("dir.tlm")));
  EXPECT_TRUE(MelodyFileExists(PathOf(QStringLiteral("a.tlm"))));
  EXPECT_FALSE(MelodyFileExists(PathOf(QStringLiteral("dir.tlm"))));
  // The name is looked up exactly as given; "a" does not find a.tlm.
  EXPECT_FALSE(MelodyFileExists(PathOf(QStringLiteral("a"))));
  EXPECT_FALSE(MelodyFileExists(QString()));
  EXPECT_FALSE(ReadMelodyForPlayback(PathOf(QStringLiteral("dir.tlm"))).has_value());
  EXPECT_FALSE(ReadMelodyForEditor(PathOf(QStringLiteral("gone.tlm"))).has_value());
}

TEST_F(MelodyFiles, DeleteRemovesOnlyAnExistingFile) {
  WriteBytes(QStringLiteral("a.tlm"), "60r4");
  EXPECT_TRUE(DeleteMelodyFile(PathOf(QStringLiteral("a.tlm"))));
  EXPECT_FALSE(MelodyFileExists(PathOf(QStringLiteral("a.tlm"))));
  // Deleting the same file again returns false, so true means that this call removed something.
  EXPECT_FALSE(DeleteMelodyFile(PathOf(QStringLiteral("a.tlm"))));
  // The name ".." resolves to an empty path, so neither the Music folder nor its parent can be the
  // target.
  EXPECT_FALSE(DeleteMelodyFile(PathOf(QStringLiteral(".."))));
  EXPECT_TRUE(QFileInfo(Folder()).isDir());
}

TEST_F(MelodyFiles, WorkerReadingIgnoresATrailingLineBreak) {
  WriteBytes(QStringLiteral("plain.tlm"), "60r462r4");
  WriteBytes(QStringLiteral("crlf.tlm"), "60r462r4\r\n");
  WriteBytes(QStringLiteral("bom.tlm"), "\xEF\xBB\xBF" "60r462r4\n");
  const auto plain = ReadMelodyForPlayback(PathOf(QStringLiteral("plain.tlm")));
  // Without this check, three failed reads would compare equal as nullopt and the test would pass.
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(ReadMelodyForPlayback(PathOf(QStringLiteral("crlf.tlm"))), plain);
  EXPECT_EQ(ReadMelodyForPlayback(PathOf(QStringLiteral("bom.tlm"))), plain);
  // The same file read for the editor keeps its final line break, so the two readers are not
  // interchangeable.
  EXPECT_EQ(ReadMelodyForEditor(PathOf(QStringLiteral("crlf.tlm"))), QStringLiteral("60r462r4\r\n"));
}

TEST_F(MelodyFiles, MusicFolderBesideAWritableExecutableElseInTheDataDirectory) {
  // The data directory is never created here; it is chosen by name alone, and creating it is left
  // to EnsureMusicFolder.
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  const QString data = dir_.filePath(QStringLiteral("data"));
  ASSERT_TRUE(QDir().mkpath(bin));
  // Not there yet, but it can be created.
  EXPECT_EQ(ChooseMusicFolder(bin, data), bin + QStringLiteral("/Music"));
  // QDir::mkdir returns false for a directory that already exists, so this also shows that the
  // choice above did not create the folder.
  ASSERT_TRUE(QDir(bin).mkdir(QStringLiteral("Music")));
  EXPECT_EQ(ChooseMusicFolder(bin, data), bin + QStringLiteral("/Music"));
  // An executable folder that cannot hold it.
  const QString missing = dir_.filePath(QStringLiteral("gone/bin"));
  EXPECT_EQ(ChooseMusicFolder(missing, data), data + QStringLiteral("/Music"));
  // A file in the way.
  const QString other = dir_.filePath(QStringLiteral("other"));
  ASSERT_TRUE(QDir().mkpath(other));
  // The parent is writable, but a plain file already has the name Music, so no folder can be made
  // there.
  QFile blocker(other + QStringLiteral("/Music"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_EQ(ChooseMusicFolder(other, data), data + QStringLiteral("/Music"));
}

// A link in the Music folder could lead the editor's Save and the runner's
// music statement to any file on the disk, outside the folder.
TEST_F(MelodyFiles, LinksInTheMusicFolderAreNeitherReadNorWrittenThrough) {
  // The link target lies beside the Music folder, inside the temporary directory but outside the
  // place where melodies are kept.
  const QString outside = dir_.filePath(QStringLiteral("outside.txt"));
  {
    // The inner scope closes the file, which flushes its bytes to disk before anything reads them.
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("60r4 not a melody of this folder");
  }
  WriteBytes(QStringLiteral("Real.tlm"), "62r4");
  const QString link = PathOf(QStringLiteral("Song.tlm"));
  ASSERT_TRUE(QFile::link(outside, link));
  // This link stays within the Music folder and points to a real melody. It is refused all the
  // same, because the rule is about being a link and not about where it leads.
  ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("Real.tlm")), PathOf(QStringLiteral("Alias.tlm"))));

  for (const QString& name : {QStringLiteral("Song.tlm"), QStringLiteral("Alias.tlm")}) {
    SCOPED_TRACE(name.toStdString());
    const QString path = PathOf(name);
    EXPECT_FALSE(MelodyFileExists(path));
    EXPECT_EQ(ReadMelodyForEditor(path), std::nullopt);
    EXPECT_EQ(ReadMelodyForPlayback(path), std::nullopt);
    QString error;
    EXPECT_FALSE(WriteMelodyFile(path, u"64r4", &error));
    EXPECT_EQ(error, QStringLiteral("a symbolic link, not a file of its own"));
    // The refused write must not replace the link with a regular file either.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
  }
  EXPECT_EQ(testing::FileBytes(outside), QByteArray("60r4 not a melody of this folder"));
  EXPECT_EQ(Bytes(QStringLiteral("Real.tlm")), QByteArray("62r4"));
  EXPECT_EQ(FillMelodyList(Folder(), kMelodyPattern), QStringList{QStringLiteral("Real.tlm")});
  // The writable folder's link does not hide a melody of that name in a
  // folder read after it.
  const QString shipped = dir_.filePath(QStringLiteral("shipped"));
  ASSERT_TRUE(QDir().mkpath(shipped));
  // The target is a different folder, with a regular file of the same name as the link. The search
  // has to pass over the link and go on to the next folder.
  ASSERT_TRUE(WriteFileChecked(shipped + QStringLiteral("/Song.tlm"), "65r4", nullptr));
  EXPECT_EQ(FindMelodyPath(MusicFolders(Folder(), {shipped}), QStringLiteral("Song.tlm")),
            shipped + QStringLiteral("/Song.tlm"));
}

// Run as root, an installed Telvaro could write in /usr/bin; a Music folder
// made there would outlive the package's removal.
TEST_F(MelodyFiles, AnInstalledTelvaroKeepsItsMusicInTheDataDirectory) {
  const QString bin = dir_.filePath(QStringLiteral("usr/bin"));
  const QString data = dir_.filePath(QStringLiteral("data"));
  ASSERT_TRUE(QDir().mkpath(bin));
  // A share/telvaro/Music folder next to bin is what makes this layout count as installed. In the
  // earlier test, which has no such folder, the same kind of writable bin gets the Music folder
  // itself.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("usr/share/telvaro/Music"))));
  // Shows that the data directory is not chosen for lack of permission: bin could be written to.
  ASSERT_TRUE(QFileInfo(bin).isWritable());
  EXPECT_EQ(ChooseMusicFolder(bin, data), data + QStringLiteral("/Music"));
  // A Music folder a former version left there is only read.
  ASSERT_TRUE(QDir(bin).mkdir(QStringLiteral("Music")));
  const MusicFolders folders = ChooseMusicFolders(bin, data, dir_.filePath(QStringLiteral("usr/share/telvaro/Music")));
  EXPECT_EQ(folders.writable, data + QStringLiteral("/Music"));
  // The folder beside the executable comes before the shipped one, so it wins when both hold a
  // melody of the same name.
  EXPECT_EQ(folders.readOnly, (QStringList{bin + QStringLiteral("/Music"), dir_.filePath(QStringLiteral("usr/share/telvaro/Music"))}));
}

// The examples an installed Telvaro ships are read after the writable
// folder, whatever Music folders exist besides: a Music folder beside the
// executable once hid them from the editor and from programs.
TEST_F(MelodyFiles, TheApplicationReadsItsInstalledExamplesWhicheverFoldersExist) {
  // One arrangement of folders and the search order it should give. Paths are relative to a
  // temporary root that is made anew for each row.
  struct Layout {
    const char* name;
    const char* bin;                // the executable's folder
    std::vector<const char*> made;  // folders that exist, below the temporary root
    // The writable folder is listed first even if it doesn't exist yet, as in the first row, while
    // usr/bin/Music appears only in the rows that create it.
    std::vector<const char*> order; // the folders read, in their order
    bool examples;                  // Twinkle.tlm is found in share/telvaro/Music
  };
  const Layout layouts[] = {
      {"installed, no Music folder yet", "usr/bin", {"usr/share/telvaro/Music"},
       {"data/Music", "usr/share/telvaro/Music"}, true},
      {"installed, the user's folder saved into", "usr/bin", {"usr/share/telvaro/Music", "data/Music"},
       {"data/Music", "usr/share/telvaro/Music"}, true},
      {"installed, a Music folder beside the executable", "usr/bin", {"usr/share/telvaro/Music", "usr/bin/Music"},
       {"data/Music", "usr/bin/Music", "usr/share/telvaro/Music"}, true},
      {"installed, both", "usr/bin", {"usr/share/telvaro/Music", "usr/bin/Music", "data/Music"},
       {"data/Music", "usr/bin/Music", "usr/share/telvaro/Music"}, true},
      {"build tree, saved into", "build/bin", {"build/bin/Music"}, {"build/bin/Music"}, false},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QLatin1StringView(layout.bin)));
    for (const char* folder : layout.made) ASSERT_TRUE(dir.mkpath(QLatin1StringView(folder)));
    const QString shipped = dir.filePath(QStringLiteral("usr/share/telvaro/Music"));
    if (layout.examples) {
      ASSERT_TRUE(WriteMelodyFile(shipped + QStringLiteral("/Twinkle.tlm"), u"60r4"));
    }

    // Only the executable's folder and the data directory are passed in; the shipped examples have
    // to be found from the executable's folder.
    const MusicFolders folders =
        ApplicationMusicFolders(dir.filePath(QLatin1StringView(layout.bin)), dir.filePath(QStringLiteral("data")));
    QStringList order;
    for (const char* folder : layout.order) order.append(dir.filePath(QLatin1StringView(folder)));
    EXPECT_EQ(folders.SearchOrder(), order);
    if (layout.examples) {
      EXPECT_TRUE(FillMelodyList(folders, kMelodyPattern).contains(QStringLiteral("Twinkle.tlm")));
      EXPECT_EQ(FindMelodyPath(folders, QStringLiteral("Twinkle.tlm")), shipped + QStringLiteral("/Twinkle.tlm"));
    }
  }
}

// The runner's own name (telvaro-run) once gave it a data folder of its
// own, where the melodies saved in the window were not.
TEST(MusicFolderOfTheUser, IsTheSameWhateverTheExecutableIsCalled) {
  QTemporaryDir home;
  // The environment variable and the application name belong to the whole process, so both are
  // saved here and put back at the end for the tests that run later.
  const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
  const QString oldName = QCoreApplication::applicationName();
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  for (const QString& name : {QStringLiteral("Telvaro"), QStringLiteral("telvaro-run")}) {
    QCoreApplication::setApplicationName(name);
    // This must not stop the test on failure, or the two settings would not be put back.
    EXPECT_EQ(UserDataFolder(), home.path() + QStringLiteral("/Telvaro")) << name.toStdString();
  }
  QCoreApplication::setApplicationName(oldName);
  qputenv("XDG_DATA_HOME", oldHome);
}

// A Music folder holding `melodies` in which nothing can be written: a
// read-only mount as root (whom permissions do not stop), else a folder
// without write permission.
class ReadOnlyMusicFolder {
 public:
  // A constructor can't return a result, so any failed step returns early and leaves ready_ false.
  // Callers have to check Ready() before they rely on the folder.
  ReadOnlyMusicFolder(const QString& folder, const std::vector<std::pair<QString, QByteArray>>& melodies)
      : folder_(QFile::encodeName(folder)) {
    if (!QDir().mkpath(folder)) return;
    const bool root = ::geteuid() == 0;
    if (root) {
      // The mount comes before the melodies are written, because it would hide files already in
      // the folder.
      if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=1m") != 0) return;
      // Recorded at once, so that the destructor unmounts even if a later step fails.
      mounted_ = true;
    }
    for (const auto& [name, bytes] : melodies) {
      QFile file(QDir(folder).filePath(name));
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return;
    }
    // Closing the folder is the last step, since no file could be created afterwards. Each QFile
    // has been closed at the end of its loop pass; a file still open for writing would make the
    // read-only remount fail.
    ready_ = root ? ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0
                  : ::chmod(folder_.constData(), 0555) == 0;
  }
  ~ReadOnlyMusicFolder() {
    // Unmounting comes first, so that the chmod reaches the real directory and not the read-only
    // mount. MNT_DETACH works even while the mount is in use. Both have to happen before the
    // fixture deletes its temporary directory, which holds as long as this object is local to the
    // test.
    if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    ::chmod(folder_.constData(), 0755);
  }
  // A copy would unmount the same folder a second time when destroyed.
  ReadOnlyMusicFolder(const ReadOnlyMusicFolder&) = delete;
  ReadOnlyMusicFolder& operator=(const ReadOnlyMusicFolder&) = delete;

  bool Ready() const { return ready_; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
  bool ready_ = false;
};

TEST_F(MelodyFiles, ReadOnlyFoldersAreReadAfterTheWritableOne) {
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  const QString data = dir_.filePath(QStringLiteral("data"));
  const QString shipped = dir_.filePath(QStringLiteral("share/telvaro/Music"));
  const QString beside = bin + QStringLiteral("/Music");
  const QString writable = data + QStringLiteral("/Music");
  // Shared.tlm is put into all three folders with a different note in each, so the result shows
  // which folder was searched first.
  ReadOnlyMusicFolder lab(beside, {{QStringLiteral("Ode.tlm"), "48r4"}, {QStringLiteral("Shared.tlm"), "50r4"}});
  ASSERT_TRUE(lab.Ready());
  ASSERT_TRUE(QDir().mkpath(shipped));
  ASSERT_TRUE(QDir().mkpath(writable));
  for (const auto& [path, bytes] : {std::pair{shipped + QStringLiteral("/Twinkle.tlm"), "60r4"},
                                    std::pair{shipped + QStringLiteral("/Shared.tlm"), "52r4"},
                                    std::pair{writable + QStringLiteral("/Shared.tlm"), "72r4"},
                                    std::pair{writable + QStringLiteral("/mine.tlm"), "74r4"}})
    ASSERT_TRUE(WriteMelodyFile(path, QString::fromLatin1(bytes)));

  const MusicFolders folders = ChooseMusicFolders(bin, data, shipped);
  EXPECT_EQ(folders.writable, writable);
  EXPECT_EQ(folders.readOnly, (QStringList{beside, shipped}));
  // The lists of the folders are merged into one sorted list, in which Shared.tlm appears once.
  EXPECT_EQ(FillMelodyList(folders, kMelodyPattern),
            (QStringList{QStringLiteral("mine.tlm"), QStringLiteral("Ode.tlm"), QStringLiteral("Shared.tlm"),
                         QStringLiteral("Twinkle.tlm")}));

  // The writable folder is read first, then the others in their order; a
  // name found nowhere is where saving would put it.
  const std::pair<const char*, QString> lookups[] = {
      {"Shared.tlm", writable + QStringLiteral("/Shared.tlm")},
      {"Ode.tlm", beside + QStringLiteral("/Ode.tlm")},
      {"Twinkle.tlm", shipped + QStringLiteral("/Twinkle.tlm")},
      {"New.tlm", writable + QStringLiteral("/New.tlm")},
      {"../bin/Music/Ode.tlm", QString()},
      {"..", QString()},
  };
  for (const auto& [name, path] : lookups) EXPECT_EQ(FindMelodyPath(folders, QLatin1StringView(name)), path) << name;
  EXPECT_EQ(ReadMelodyForPlayback(FindMelodyPath(folders, QStringLiteral("Ode.tlm"))), QStringLiteral("48r4"));

  // The folder beside the executable really is closed to writing.
  EXPECT_FALSE(WriteMelodyFile(beside + QStringLiteral("/x.tlm"), u"60r4"));
}

TEST_F(MelodyFiles, OneFolderReachedTwoWaysIsListedOnce) {
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  const QString beside = bin + QStringLiteral("/Music");
  // The extra "/./" makes the two paths differ as text, so comparing the strings alone would list
  // the folder twice.
  ASSERT_TRUE(QDir().mkpath(beside));
  // In a build tree the shipped folder is the one beside the executable.
  const MusicFolders folders = ChooseMusicFolders(bin, dir_.filePath(QStringLiteral("data")), bin + QStringLiteral("/./Music"));
  EXPECT_EQ(folders.writable, beside);
  EXPECT_TRUE(folders.readOnly.isEmpty());
  EXPECT_EQ(folders.SearchOrder(), QStringList{beside});
  // A missing shipped folder is no folder to read.
  EXPECT_TRUE(ChooseMusicFolders(bin, QString(), dir_.filePath(QStringLiteral("none"))).readOnly.isEmpty());
}

// Missing parent folders are created along the way, since a new user's data directory may lack
// several levels. An empty path is refused.
TEST_F(MelodyFiles, DataDirectoryFolderIsCreatedWithItsParents) {
  const QString deep = dir_.filePath(QStringLiteral("share/Telvaro/Music"));
  EXPECT_TRUE(EnsureMusicFolder(deep));
  EXPECT_TRUE(QFileInfo(deep).isDir());
  EXPECT_FALSE(EnsureMusicFolder(QString()));
}

}  // namespace
}  // namespace telvaro
