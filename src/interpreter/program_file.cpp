#include "interpreter/program_file.h"

#include <QStringDecoder>

#include "files/checked_file.h"
#include "interpreter/language.h"
#include "interpreter/text_positions.h"

namespace telvaro {
namespace {

QString DecodeUtf16(const QByteArray& bytes, qsizetype start, bool bigEndian) {
  // An odd trailing byte cannot form a code unit; it is dropped.
  const qsizetype units = (bytes.size() - start) / 2;
  QString out(units, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + start;
  for (qsizetype i = 0; i < units; ++i) {
    const char16_t hi = p[2 * i], lo = p[2 * i + 1];
    out[i] = QChar(bigEndian ? char16_t((hi << 8) | lo) : char16_t((lo << 8) | hi));
  }
  return out;
}

// The first code page the language table gives for older files; Latin-1
// where this system's Qt lacks it.
QString DecodeOlderFile(const QByteArray& bytes) {
  for (const LanguageRow& row : kLanguageTable) {
    if (!row.olderFileCodePage) continue;
    QStringDecoder decoder(row.olderFileCodePage);
    if (decoder.isValid()) return decoder(bytes);
  }
  return QString::fromLatin1(bytes);
}

}  // namespace

QString DecodeProgramFile(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE")) return DecodeUtf16(bytes, 2, false);
  if (bytes.startsWith("\xFE\xFF")) return DecodeUtf16(bytes, 2, true);
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return DecodeOlderFile(bytes);
}

QStringList SplitProgramLines(const QString& text) {
  const LineIndex index = LineIndex::OfText(text);
  QStringList lines;
  lines.reserve(index.LineCount());
  for (int line = 0; line < index.LineCount(); ++line)
    lines.append(text.mid(index.LineStart(line), index.LineEnd(line) - index.LineStart(line)));
  return lines;
}

QByteArray EncodeProgramFile(const QString& text) {
  QByteArray out;
  out.reserve(2 + 2 * text.size() + 64);
  out.append("\xFF\xFE", 2);
  auto put = [&out](char16_t u) {
    out.append(char(u & 0xFF));
    out.append(char(u >> 8));
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // The editor separates lines with LF (or U+2029 from rich selections);
    // files separate them with CR LF. A CR LF already present stays one break.
    if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (u == u'\n' || u == u'\r' || u == 0x2029) {
      put(u'\r');
      put(u'\n');
    } else {
      put(u);
    }
  }
  return out;
}

std::optional<QString> ReadProgramText(const QString& path, QString* error, qint64 maxBytes) {
  const std::optional<QByteArray> bytes = ReadRegularFile(path, error, maxBytes);
  if (!bytes) return std::nullopt;
  return DecodeProgramFile(*bytes);
}

bool ReadProgramFile(const QString& path, QString* text, QString* error, qint64 maxBytes) {
  std::optional<QString> decoded = ReadProgramText(path, error, maxBytes);
  if (!decoded) return false;
  // CR LF, then a lone CR: one "\n" for every line break, in place.
  *text = std::move(*decoded);
  text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text->replace(u'\r', u'\n');
  return true;
}

bool WriteProgramFile(const QString& path, const QString& text, QString* error) {
  return WriteFileChecked(path, EncodeProgramFile(text), error);
}

}  // namespace telvaro
