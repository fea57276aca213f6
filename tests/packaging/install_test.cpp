// Installs the build into a temporary DESTDIR, as the Debian package does,
// and checks that the installed executables find what they ship and that
// the desktop files fit together and pass the desktop's own validators.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <memory>

#include "files/app_paths.h"

namespace telvaro {
namespace {

// The desktop entry, its icon, the MIME package and the metainfo file are all installed under this
// name.
const QString kAppId = QStringLiteral("org.telvaro.Telvaro");
const QString kSourceDir = QStringLiteral(TELVARO_SOURCE_DIR);
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct ProcessResult {
  // Stays -1 unless the program ends normally, so a crash or timeout cannot pass for exit code 0.
  int exitCode = -1;
  QString output;
};

// Runs a program to its end and returns its exit code with standard output and error merged, so a
// failed check can print both.
ProcessResult RunProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // Also false when the program could not be started, in which case errorString tells why. After a
  // kill the second wait lets the process end before the QProcess is destroyed.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return {-1, QStringLiteral("did not finish: ") + process.errorString()};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromLocal8Bit(process.readAll())};
}

// A file that cannot be opened gives empty bytes, so a missing installed file shows up as a
// mismatch with its non-empty source.
QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Key=Value lines of the [Desktop Entry] group.
std::map<QString, QString> DesktopEntry(const QString& path) {
  std::map<QString, QString> entry;
  for (const QByteArray& line : Bytes(path).split('\n')) {
    const qsizetype equals = line.indexOf('=');
    // Lines without a key, such as blanks and group headers, are dropped. The split is at the
    // first equals sign, so a value may contain more of them.
    if (equals > 0) entry[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
  }
  return entry;
}

struct MimeType {
  QString icon;
  QStringList globs;
};

// The types a shared-mime-info package defines, by name.
std::map<QString, MimeType> MimeTypes(const QString& path) {
  std::map<QString, MimeType> types;
  QXmlStreamReader xml(Bytes(path));
  // Icon and glob elements are nested in their mime-type element, so the last type name seen is
  // the one they belong to. A type with neither gets no entry in the map.
  QString current;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto name = xml.name();
    if (name == QLatin1StringView("mime-type")) current = xml.attributes().value(QStringLiteral("type")).toString();
    else if (name == QLatin1StringView("icon")) types[current].icon = xml.attributes().value(QStringLiteral("name")).toString();
    else if (name == QLatin1StringView("glob")) types[current].globs << xml.attributes().value(QStringLiteral("pattern")).toString();
  }
  // The loop also ends on malformed XML, so the error has to be checked after it.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return types;
}

// One installation for the whole suite.
class Installed : public ::testing::Test {
 protected:
  // Installing is slow, so it happens once and the tests only read the result. DESTDIR is put in
  // front of the /usr prefix, which places the files under the temporary folder's usr and leaves
  // the system's own /usr alone.
  static void SetUpTestSuite() {
    root_ = std::make_unique<QTemporaryDir>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), root_->path());
    const ProcessResult install = RunProgram(QStringLiteral(TELVARO_CMAKE),
                                   {QStringLiteral("--install"), QStringLiteral(TELVARO_BUILD_DIR),
                                    QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                   environment);
    installOutput_ = install.output;
    // The outcome is only stored here; SetUp asserts it before each test, so a failed installation
    // fails them all and shows its output.
    installed_ = install.exitCode == 0;
  }
  static void TearDownTestSuite() { root_.reset(); }

  void SetUp() override { ASSERT_TRUE(installed_) << installOutput_.toStdString(); }

  // Takes a path relative to the installed /usr, without a leading slash. It needs root_, so it
  // works only between SetUpTestSuite and TearDownTestSuite.
  static QString Usr(const QString& path) { return root_->path() + QStringLiteral("/usr/") + path; }

  static std::unique_ptr<QTemporaryDir> root_;
  static QString installOutput_;
  static bool installed_;
};

std::unique_ptr<QTemporaryDir> Installed::root_;
QString Installed::installOutput_;
bool Installed::installed_ = false;

TEST_F(Installed, ShippedFoldersAreWhereTheInstalledExecutablesLook) {
  QStringList executables{QStringLiteral("telvaro-run")};
  if (TELVARO_GUI_BUILT) executables << QStringLiteral("telvaro");
  for (const QString& name : executables) {
    const QFileInfo executable(Usr(QStringLiteral("bin/") + name));
    EXPECT_TRUE(executable.isFile() && executable.isExecutable()) << name.toStdString();
  }

  struct Shipped {
    const char* folder;  // as the application asks for it
    const char* source;  // in the repository
    QStringList filter;
    bool guiOnly;
  };
  const Shipped shipped[] = {
      {"Data", "data/Data", {QStringLiteral("hlp*.dll")}, true},
      {"Music", "data/examples/Music", {QStringLiteral("*.tlm")}, false},
  };
  const QString bin = Usr(QStringLiteral("bin"));
  for (const Shipped& s : shipped) {
    if (s.guiOnly && !TELVARO_GUI_BUILT) continue;
    // The lookup starts from the installed bin folder, as it would for a running executable, and
    // must arrive at share/telvaro beside it.
    const QString folder = ShippedFolder(bin, QLatin1StringView(s.folder));
    EXPECT_EQ(folder, QDir::cleanPath(Usr(QStringLiteral("share/telvaro/")) + QLatin1StringView(s.folder)));
    // The expected names come from the source tree, so a new file that matches the filter is
    // checked without a change here.
    const QStringList files = QDir(kSourceDir + QLatin1Char('/') + QLatin1StringView(s.source)).entryList(s.filter);
    // Guards against a wrong source path or filter, with which two empty lists would compare
    // equal.
    ASSERT_FALSE(files.isEmpty()) << s.source;
    // No name filter on the installed side, so a stray extra file fails as well as a missing one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files) << s.folder;
    for (const QString& file : files) {
      EXPECT_EQ(Bytes(folder + QLatin1Char('/') + file),
                Bytes(kSourceDir + QLatin1Char('/') + QLatin1StringView(s.source) + QLatin1Char('/') + file))
          << file.toStdString();
    }
  }
  EXPECT_EQ(QDir(Usr(QStringLiteral("share/telvaro/examples"))).entryList(QDir::Files),
            QDir(kSourceDir + QStringLiteral("/data/examples")).entryList({QStringLiteral("*.tlv")}, QDir::Files));
}

TEST_F(Installed, RunnerRunsAnInstalledExampleFromItsInstalledPlace) {
  const ProcessResult run = RunProgram(Usr(QStringLiteral("bin/telvaro-run")),
                             {QStringLiteral("--state"), Usr(QStringLiteral("share/telvaro/examples/square.tlv"))});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST_F(Installed, DesktopEntryIconsAndMimeTypesFitTogether) {
  if (!TELVARO_GUI_BUILT) GTEST_SKIP() << "built without the desktop application";
  // Not const, because operator[] adds an absent key with an empty value; a missing line then
  // fails its comparison.
  auto entry = DesktopEntry(Usr(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop")));
  EXPECT_EQ(entry[QStringLiteral("Exec")], QStringLiteral("telvaro %f"));
  EXPECT_EQ(entry[QStringLiteral("Icon")], kAppId);
  EXPECT_EQ(entry[QStringLiteral("MimeType")], QStringLiteral("application/x-telvaro-program;"));

  auto types = MimeTypes(Usr(QStringLiteral("share/mime/packages/") + kAppId + QStringLiteral(".xml")));
  // Counted before the lookups below, which would themselves add an entry for a missing name.
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[QStringLiteral("application/x-telvaro-program")].globs, QStringList{QStringLiteral("*.tlv")});
  EXPECT_EQ(types[QStringLiteral("application/x-telvaro-melody")].globs, QStringList{QStringLiteral("*.tlm")});

  // The application icon and one icon per MIME type, each wanted in all eight sizes: with two
  // types that makes 24 images.
  QStringList icons{QStringLiteral("apps/") + kAppId};
  for (const auto& [name, type] : types) icons << QStringLiteral("mimetypes/") + type.icon;
  for (const int size : kIconSizes) {
    for (const QString& icon : icons) {
      // Both %1 places take the size, so 16 gives the folder 16x16.
      const QString path = Usr(QStringLiteral("share/icons/hicolor/%1x%1/").arg(size)) + icon + QStringLiteral(".png");
      const QImage image(path);
      // A missing or unreadable file loads as a null image of size 0x0, so this check catches it
      // too.
      EXPECT_EQ(image.size(), QSize(size, size)) << path.toStdString();
      EXPECT_TRUE(image.hasAlphaChannel()) << path.toStdString();
    }
  }
}

TEST_F(Installed, DesktopValidatorsAcceptTheInstalledFiles) {
  if (!TELVARO_GUI_BUILT) GTEST_SKIP() << "built without the desktop application";
  struct Validator {
    const char* program;
    QStringList arguments;
    QString file;
  };
  // The file is added after the arguments when the program is run. With --no-net appstreamcli does
  // not use the network, so the result does not depend on a connection.
  const Validator validators[] = {
      {"desktop-file-validate", {}, Usr(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"))},
      {"appstreamcli",
       {QStringLiteral("validate"), QStringLiteral("--no-net")},
       Usr(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"))},
  };
  // A validator that is not on the machine is passed over; the test counts as skipped only when
  // none was found.
  int ran = 0;
  for (const Validator& v : validators) {
    const QString program = QStandardPaths::findExecutable(QLatin1StringView(v.program));
    if (program.isEmpty()) continue;
    ++ran;
    const ProcessResult run = RunProgram(program, v.arguments + QStringList{v.file});
    EXPECT_EQ(run.exitCode, 0) << v.program << ":\n" << run.output.toStdString();
  }
  if (ran == 0) GTEST_SKIP() << "neither desktop-file-validate (desktop-file-utils) nor appstreamcli (appstream)";
}

// The bytes gzip -dc makes of `path`; empty when it fails.
QByteArray Gunzip(const QString& path) {
  QProcess gzip;
  gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
  // A failed start, a timeout, a crash and a non-zero exit code all give empty bytes. Only
  // standard output is returned, so gzip's error messages never mix with the data.
  if (!gzip.waitForFinished(60000) || gzip.exitStatus() != QProcess::NormalExit || gzip.exitCode() != 0) return {};
  return gzip.readAllStandardOutput();
}

TEST_F(Installed, CopyrightChangelogAndManualPagesAreWhereDebianLooks) {
  EXPECT_EQ(Bytes(Usr(QStringLiteral("share/doc/telvaro/copyright"))),
            Bytes(kSourceDir + QStringLiteral("/packaging/copyright")));

  struct Compressed {
    const char* installed;
    const char* source;
    bool guiOnly;
  };
  const Compressed compressed[] = {
      {"share/doc/telvaro/changelog.Debian.gz", "packaging/changelog", false},
      {"share/man/man1/telvaro-run.1.gz", "packaging/man/telvaro-run.1", false},
      {"share/man/man1/telvaro.1.gz", "packaging/man/telvaro.1", true},
  };
  for (const Compressed& c : compressed) {
    const QString path = Usr(QLatin1StringView(c.installed));
    if (c.guiOnly && !TELVARO_GUI_BUILT) {
      // Without the desktop application its manual page must be absent, not merely unchecked.
      EXPECT_FALSE(QFile::exists(path)) << c.installed;
      continue;
    }
    const QByteArray bytes = Bytes(path);
    // A gzip header is ten bytes long, and the fixed offsets read below need at least that many.
    ASSERT_GE(bytes.size(), 10) << c.installed;
    // gzip -9n: no file name (flag 8), no time stamp, maximum compression
    // (extra flags 2), so that every build makes the same bytes.
    EXPECT_EQ(bytes.first(3), QByteArray("\x1f\x8b\x08")) << c.installed;
    EXPECT_EQ(bytes[3] & 0x08, 0) << c.installed;
    EXPECT_EQ(bytes.sliced(4, 4), QByteArray(4, '\0')) << c.installed;
    EXPECT_EQ(bytes[8], 2) << c.installed;
    EXPECT_EQ(Gunzip(path), Bytes(kSourceDir + QLatin1Char('/') + QLatin1StringView(c.source))) << c.installed;
  }
}

// The options a manual page describes: the first word of each tagged
// paragraph (.TP) that is an option.
QStringList DescribedOptions(const QByteArray& page) {
  QStringList options;
  const QStringList lines = QString::fromUtf8(page).split(QLatin1Char('\n'));
  // Matches tags set with .B or .BI and captures the option without its argument.
  static const QRegularExpression option(QStringLiteral("^\\.BI? (--[a-z-]+)"));
  // The tag stands on the line after .TP, so the loop stops one line early to keep i + 1 in range.
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != QLatin1StringView(".TP")) continue;
    QString tag = lines[i + 1];
    // Manual pages write an option's hyphens as \-, so ".B \-\-state" must become ".B --state"
    // before the pattern can match.
    tag.replace(QLatin1StringView("\\-"), QLatin1StringView("-"));
    const QRegularExpressionMatch m = option.match(tag);
    if (m.hasMatch()) options << m.captured(1);
  }
  // Sorted to compare with the sorted usage list. Duplicates stay, so an option described twice
  // makes the lists differ.
  options.sort();
  return options;
}

TEST_F(Installed, TheRunnersManualPageDescribesEveryOptionOfItsUsage) {
  // Started without arguments, the runner prints its usage and exits with code 2.
  const ProcessResult usage = RunProgram(Usr(QStringLiteral("bin/telvaro-run")), {});
  ASSERT_EQ(usage.exitCode, 2) << usage.output.toStdString();
  QStringList used;
  static const QRegularExpression option(QStringLiteral("--[a-z-]+"));
  for (const QRegularExpressionMatch& m : option.globalMatch(usage.output)) used << m.captured();
  // The usage may name an option more than once, while the page should describe it once.
  used.removeDuplicates();
  used.sort();
  // Without this, a usage text with no options would match a page that describes none.
  ASSERT_FALSE(used.isEmpty()) << usage.output.toStdString();
  EXPECT_EQ(DescribedOptions(Gunzip(Usr(QStringLiteral("share/man/man1/telvaro-run.1.gz")))), used)
      << "usage:\n" << usage.output.toStdString();
}

}  // namespace
}  // namespace telvaro
