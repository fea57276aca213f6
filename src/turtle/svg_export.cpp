/*
 * Turns a recorded drawing into SVG text and hands it to the checked writer. The record is walked
 * twice: first to find where the last clean ends, then to write the lines and texts that come
 * after it. Lines go through a path builder that appends to the same byte array as the rest of the
 * document and may leave an element open, so it has to be flushed before anything else is
 * appended. Elements come out in the order they were drawn, since later SVG elements cover earlier
 * ones.
 */
#include "turtle/svg_export.h"

#include <QColor>

#include <algorithm>
#include <optional>

#include "files/checked_file.h"
#include "turtle/clip.h"
#include "turtle/png_export.h"
#include "turtle/turtle.h"

namespace telvaro {

namespace {

// Lines in one path element at most, so that no line of the file grows
// without end.
constexpr int kPointsPerPath = 1000;

QByteArray Number(double value) {
  // Two fixed decimals always leave a point in the text, so stripping zeros stops there: 100 goes
  // "100.00", "100.", "100". A tiny negative such as -0.001 ends as "-0" and is written "0".
  QByteArray text = QByteArray::number(value, 'f', 2);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text == "-0" ? QByteArray("0") : text;
}

QByteArray ColorName(QRgb color) { return QColor(color).name(QColor::HexRgb).toLatin1(); }

// XML 1.0 allows no control characters but tab, line feed and carriage
// return, not even as references, and no lone surrogate halves: those are
// left out.
QByteArray EscapedText(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      kept += c;
      kept += text[++i];
    } else if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF) ||
               (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')) {
      continue;
    } else {
      kept += c;
    }
  }
  // Escaping comes first; done after the replacements, it would turn the & of "&#9;" into "&amp;".
  // A bare carriage return would be read back as a line feed by an XML parser.
  return kept.toHtmlEscaped().replace(u'\t', QStringLiteral("&#9;")).replace(u'\n', QStringLiteral("&#10;"))
      .replace(u'\r', QStringLiteral("&#13;")).toUtf8();
}

// Consecutive lines of one pen become one path, joined where one starts at
// the end of the last.
class LinePaths {
 public:
  explicit LinePaths(QByteArray& out) : out_(out) {}
  ~LinePaths() { Flush(); }

  void Add(const DrawingRecord::Change& line) {
    const int width = std::min(line.penWidth, 3 * kCanvasSize);
    // As on the canvas, a line is cut to the canvas widened by more than
    // half its pen, so no renderer is handed coordinates far out.
    const int margin = width + 2;
    Segment s{double(line.from.x()), double(line.from.y()), double(line.to.x()), double(line.to.y())};
    // A line wholly outside leaves the open path as it is.
    if (!ClipSegment(s, -margin, kCanvasSize + margin, -margin, kCanvasSize + margin)) return;
    // A one-pixel line's pixels are those whose centres it passes through.
    const double shift = width <= 1 ? 0.5 : 0;
    const QPointF from(s.x0 + shift, s.y0 + shift);
    const QPointF to(s.x1 + shift, s.y1 + shift);
    if (points_ == 0 || width != width_ || line.penColor != color_ || points_ >= kPointsPerPath) {
      Flush();
      width_ = width;
      color_ = line.penColor;
      // Width 0 is written as 1, since SVG draws nothing for a stroke of width 0.
      out_ += "<path stroke=\"" + ColorName(color_) + "\" stroke-width=\"" + QByteArray::number(std::max(width_, 1)) +
              "\" d=\"M" + Number(from.x()) + ' ' + Number(from.y());
      points_ = 1;
    } else if (from != end_) {
      out_ += " M" + Number(from.x()) + ' ' + Number(from.y());
      ++points_;
    }
    // After an L, further pairs need no letter: (0,0)-(10,0) and (10,0)-(10,5) at width 2 give "M0
    // 0 L10 0 10 5". end_ must still hold the previous line's end here.
    out_ += (points_ == 1 || from != end_ ? " L" : " ") + Number(to.x()) + ' ' + Number(to.y());
    ++points_;
    end_ = to;
  }

  void Flush() {
    if (points_ == 0) return;
    out_ += "\"/>\n";
    points_ = 0;
  }

 private:
  QByteArray& out_;
  // Coordinate pairs in the open path, moves included; 0 means no path is open.
  int points_ = 0;
  int width_ = 0;
  QRgb color_ = 0;
  // Compared with the next start after cutting and the half-pixel shift, so it is stored with both
  // applied.
  QPointF end_;
};

}  // namespace

QByteArray DrawingSvg(const DrawingRecord& record, QRect area) {
  // Index of the first change to draw: a clean at index 4 gives 5, and 0 means there was none.
  std::size_t lastClean = 0;
  for (DrawingRecord::Walker walker(record, DrawingRecord::Walker::Heading::kIgnore); !walker.AtEnd();) {
    const std::size_t index = walker.Index();
    if (walker.Next().kind == DrawingRecord::Kind::kClean) lastClean = index + 1;
  }

  const QByteArray x = QByteArray::number(area.x()), y = QByteArray::number(area.y());
  const QByteArray w = QByteArray::number(area.width()), h = QByteArray::number(area.height());
  QByteArray out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
      "width=\"" + w + "\" height=\"" + h + "\" viewBox=\"" + x + ' ' + y + ' ' + w + ' ' + h + "\">\n"
      "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
  if (lastClean == 0 && !record.BaseCanvas().isNull()) {
    if (const std::optional<QByteArray> png = EncodePng(record.BaseCanvas()))
      out += "<image x=\"0\" y=\"0\" width=\"" + QByteArray::number(kCanvasSize) + "\" height=\"" +
             QByteArray::number(kCanvasSize) +
             "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" xlink:href=\"data:image/png;base64," +
             png->toBase64() + "\"/>\n";
  }
  out += "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  const QByteArray family = TextFontFamily().toHtmlEscaped().toUtf8();
  {
    // The block ends the builder's life, and so closes the last path, before the group's end tag
    // is appended.
    LinePaths paths(out);
    for (DrawingRecord::Walker walker(record, DrawingRecord::Walker::Heading::kIgnore); !walker.AtEnd();) {
      const bool shown = walker.Index() >= lastClean;
      const DrawingRecord::Change& c = walker.Next();
      if (!shown) continue;
      if (c.kind == DrawingRecord::Kind::kLine) {
        paths.Add(c);
      } else if (c.kind == DrawingRecord::Kind::kText && c.text->pixelHeight > 0 && !c.text->bounds.isEmpty()) {
        // An open path would otherwise swallow the text element inside its d attribute.
        paths.Flush();
        // SVG places text by its baseline, the record by its top: top 100 with ascent 7.5 gives y
        // 107.5.
        out += "<text x=\"" + QByteArray::number(c.to.x()) + "\" y=\"" + Number(c.to.y() + c.text->ascent) +
               "\" font-family=\"" + family + "\" font-size=\"" + QByteArray::number(c.text->pixelHeight) +
               "px\" fill=\"" + ColorName(c.penColor) + "\" stroke=\"none\" xml:space=\"preserve\">" +
               EscapedText(c.text->text) + "</text>\n";
      }
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

// Errors reported here come from writing alone; a starting canvas that cannot be encoded is just
// left out of the picture.
bool SaveSvg(const DrawingRecord& record, QRect area, const QString& path, QString* error) {
  return WriteFileChecked(path, DrawingSvg(record, area), error);
}

}  // namespace telvaro
