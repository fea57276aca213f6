#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

#include "turtle/drawing_record.h"
#include "turtle/picture.h"
#include "turtle/thin_line.h"

namespace telvaro {

inline constexpr int kCanvasSize = 2000;
// The canvas is shown unscaled with its top-left corner at this point of the
// drawing panel.
inline constexpr QPoint kCanvasOriginInPanel{2, 1};
// The turtle picture is placed by the turtle point read as a point of the
// panel (not of the canvas): its top-left corner lies this far up and left.
inline constexpr QPoint kPictureOffsetInPanel{28, 28};
inline constexpr QSize kPictureSizeInPanel{60, 60};

// The family of the font that texts are written in.
QString TextFontFamily();

// A canvas-sized Format_RGB32 image, its pixels not yet set.
QImage NewCanvas();

// The turtle, its pen and the 2000 x 2000 canvas it draws on. Coordinates are
// canvas pixels, origin top left, y downwards. The panel size only decides
// the home point (its centre) and the part of the canvas that is visible.
class Turtle {
 public:
  // The canvas is white; the turtle sits at the home point of an 800 x 600
  // panel, pointing up, pen up, width 1, black, visible, text size 8.
  Turtle();
  ~Turtle();
  Turtle(const Turtle&) = delete;
  Turtle& operator=(const Turtle&) = delete;

  // Movement. Steps go along the heading to the nearest pixel; turns are in
  // degrees, right clockwise on the screen, and the heading is never wrapped.
  void Forward(qint32 distance);
  void Backward(qint32 distance);
  void TurnRight(qint32 degrees);
  void TurnLeft(qint32 degrees);
  void TurtleGo(qint32 x, qint32 y);
  void TurtleHome();
  void ClearCanvas();
  void ResetCanvas();

  // Pen and text.
  void SetPenDown(bool down) {
    if (down != penDown_) record_.Append(DrawingRecord::Kind::kPenDown, down);
    penDown_ = down;
  }
  void SetPenWidth(qint32 width);
  void SetPenColor(qint32 number);
  void SetTextSize(qint32 size);
  void TurtleWrite(const QString& text);
  void SetVisible(bool visible) {
    if (visible != visible_) record_.Append(DrawingRecord::Kind::kVisible, visible);
    visible_ = visible;
  }

  // The record of the changes since StartRecord, each with the statement
  // told by RecordStatement. ResetCanvas discards it: the canvas no longer
  // follows from it.
  const DrawingRecord& Record() const { return record_; }
  // Begins a new record from the canvas and the turtle as they are now.
  void StartRecord();
  // Records nothing until the next StartRecord.
  void DiscardRecord() { record_.Discard(); }
  // The statement that the following changes belong to.
  void RecordStatement(quint64 statement, int position) { record_.SetStatement(statement, position); }
  // The run is over: the record gives back the memory it will not use.
  void EndRecord() { record_.Trim(); }

  // Surroundings.
  void SetPanelSize(QSize size) { panelSize_ = size; }
  QSize PanelSize() const { return panelSize_; }
  QPoint HomePoint() const { return {panelSize_.width() / 2, panelSize_.height() / 2}; }
  // Pixels per inch of the screen, for the text size (96 unless told).
  void SetScreenDpi(int dpi) { dpi_ = dpi; }

  // State.
  double Heading() const { return heading_; }
  QPoint TurtlePoint() const { return point_; }
  QPoint CanvasCursor() const { return cursor_; }
  bool PenDown() const { return penDown_; }
  bool Visible() const { return visible_; }
  qint32 PenWidth() const { return penWidth_; }
  QColor PenColor() const { return penColor_; }
  qint32 TextSize() const { return textSize_; }
  TurtleState State() const;
  // Top-left corner of the turtle picture relative to the canvas' top-left
  // corner: the picture's top-left lies at TurtlePoint - (28, 28) in the
  // coordinates of the drawing panel, where the canvas starts at
  // kCanvasOriginInPanel.
  QPoint PictureTopLeftOnCanvas() const { return point_ - kPictureOffsetInPanel - kCanvasOriginInPanel; }

  // The canvas (Format_RGB32). Ends the open painter. Draw from it rather
  // than keep a copy: a copy that is still alive at the next drawing makes
  // the canvas detach, a 16 MB copy.
  const QImage& Canvas();
  // The turned turtle picture, 60 x 60, Format_ARGB32 (not premultiplied).
  const QImage& TurtlePicture() const;
  // Grows whenever the turtle picture is turned anew: with every turn, even
  // by 0 degrees, and every return to the start.
  quint64 PictureSerial() const { return pictureSerial_; }
  // The angle, in degrees, at which the turtle picture is shown.
  long double PictureAngle() const { return pictureAngle_; }
  // The part of the canvas changed since the last call, clipped to the canvas.
  QRect TakeDirtyRect();
  // A copy of the canvas from (0, 0) to the panel size.
  QImage VisiblePart();

 private:
  friend class DrawingReplay;

  void BackToStart();
  void Advance(long double distance);
  void TurnPicture();
  void Move(qint64 dx, qint64 dy);
  void Line(QPoint from, QPoint to);
  // A line with an end far from the canvas, cut to it first.
  void CutLine(QPoint from, QPoint to, int width);
  // Fills in the ascent and the box of `written` when given.
  void DrawText(QPoint origin, const QString& text, int pixelHeight, RecordedText* written);
  void FillWhite();
  qint64 TextPixelHeight() const;
  QPen LinePen() const;
  void PenChanged();
  // For a replay of a record: the change drawn as the turtle drew it, then
  // the turtle as it was after it.
  void Replay(const DrawingRecord::Change& change, const TurtleState& after);
  // For a replay: the canvas made `base` (white when null) and the turtle
  // `state`.
  void Restore(const QImage& base, const TurtleState& state);
  void Show(const TurtleState& state);
  // For drawing on the canvas, which is then no longer known to be white.
  QPainter& Painter();
  void EndPainting();
  PixelRows CanvasPixels();
  void MarkDirty(const QRect& r);
  void MarkDirty(int left, int top, int right, int bottom);

  QImage canvas_;
  // Kept open between drawing operations: opening a painter costs several
  // times as much as drawing a short line. Ended whenever the image is read.
  std::unique_ptr<QPainter> painter_;
  // The canvas' pixels while nothing else can hold the image: taken when
  // a thin line is first drawn and dropped wherever the painter ends, as
  // the image may then be copied and would detach from them.
  quint32* pixels_ = nullptr;
  // Nothing has been drawn since the canvas was last filled white.
  bool blank_ = false;
  // The changed part of the canvas in plain integers, as lines add to it
  // millions of times; empty while left > right.
  struct DirtyBounds {
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int bottom = std::numeric_limits<int>::min();
  };
  DirtyBounds dirty_;
  // The turned picture is rendered only when it is looked at, as programs
  // turn far more often than the screen is repainted.
  long double pictureAngle_ = 0;
  mutable QImage picture_;
  mutable std::optional<long double> renderedAngle_;
  quint64 pictureSerial_ = 0;

  QSize panelSize_{800, 600};
  int dpi_ = 96;
  double heading_ = 0;
  QPoint point_;
  QPoint cursor_;
  bool penDown_ = false;
  bool visible_ = true;
  qint32 penWidth_ = 1;
  QColor penColor_{Qt::black};
  // penColor_ as thin lines write it, kept by PenChanged.
  quint32 penRgba_ = 0;
  qint32 textSize_ = 8;
  DrawingRecord record_;
};

}  // namespace telvaro
