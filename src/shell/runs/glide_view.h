#pragma once

#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <optional>

namespace telvaro {

class DrawingPanel;

// What one statement did to the drawing, for showing it as it happens.
struct Glide {
  // The turtle's point before and after (canvas coordinates).
  QPoint from;
  QPoint to;
  // The turtle picture's angle before and after, in degrees clockwise.
  long double fromAngle = 0;
  long double toAngle = 0;
  bool visibleBefore = true;
  bool visibleAfter = true;
  // The line the statement drew, when it drew one: it grows from `lineFrom`
  // towards `to` with this pen.
  std::optional<QPen> pen;
  QPoint lineFrom;
  // The part of the canvas the statement changed.
  QRect changed;
  // Only moves and turns are shown step by step; every other statement
  // keeps the drawing as it was until its end.
  enum class Kind { Hold, Move, Turn } kind = Kind::Hold;
};

// Lies over the part of the drawing panel that a statement changes and shows
// that part as the statement goes on: the canvas as it was before, the line
// growing, the turtle picture travelling along it or turning. It paints from
// a copy of the canvas; the canvas itself, which the statement drew at
// once, is never touched, and when the view goes the panel shows it.
class GlideView : public QWidget {
 public:
  // A child of the panel, hidden until a glide begins.
  explicit GlideView(DrawingPanel& panel);

  // Shows `glide` at its start. `before` is the part of the canvas at
  // `beforeOrigin` that the panel shows, as it was before the statement; it
  // must stay alive and unchanged until End().
  void Begin(const Glide& glide, const QImage& before, QPoint beforeOrigin);
  // 0 shows the statement's start, 1 its end.
  void SetProgress(double progress);
  void End();
  bool Active() const { return active_; }
  double Progress() const { return progress_; }
  const Glide& Current() const { return glide_; }
  // The turtle's point and picture angle as the view shows them now.
  QPointF TurtlePointNow() const;
  long double AngleNow() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DrawingPanel& panel_;
  Glide glide_;
  const QImage* before_ = nullptr;
  QPoint beforeOrigin_;
  bool active_ = false;
  double progress_ = 0;
  // The turned picture of a turn, rendered once per angle shown.
  QImage turnedPicture_;
  std::optional<long double> turnedAngle_;
};

}  // namespace telvaro
