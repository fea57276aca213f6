/*
 * Paints a push button by hand: a focus outline, the frame, a face filled with the back colour and
 * the caption, each inside what the step before left over. The colour setters share one path that
 * repaints only on a real change. Hovering swaps the back colour itself: entering saves it and
 * puts the hover colour in its place, leaving restores it, so painting knows nothing of the mouse.
 */
#include "shell/common/color_button.h"

#include <qdrawutil.h>

#include <QEnterEvent>
#include <QPainter>

namespace telvaro {

namespace {

// The raised frame of a push button is two pixels wide on every side.
constexpr int kRaisedFrame = 2;
// One pixel of focus outline, two of raised frame and one of bare face lie outside the dotted
// focus rectangle.
constexpr int kFocusInset = 4;

}  // namespace

ColorButton::ColorButton(QWidget* parent) : ColorButton(QString(), parent) {}

ColorButton::ColorButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  SetBackColor(palette().color(QPalette::Button));
  SetForeColor(palette().color(QPalette::ButtonText));
  // Hover starts equal to the face, so nothing changes under the mouse until a caller sets another
  // colour.
  SetHoverColor(palette().color(QPalette::Button));
}

void ColorButton::SetColor(QColor& field, const QColor& color) {
  if (field == color) return;
  field = color;
  update();
}

void ColorButton::SetBackColor(const QColor& color) { SetColor(backColor_, color); }
void ColorButton::SetForeColor(const QColor& color) { SetColor(foreColor_, color); }
void ColorButton::SetHoverColor(const QColor& color) { SetColor(hoverColor_, color); }

void ColorButton::enterEvent(QEnterEvent* event) {
  // Must come before the swap below, or leaving would restore the hover colour.
  backBeforeHover_ = backColor_;
  hovering_ = true;
  SetBackColor(hoverColor_);
  QPushButton::enterEvent(event);
}

void ColorButton::leaveEvent(QEvent* event) {
  // Without the check, a leave with no enter before it would turn the face to the initial black of
  // backBeforeHover_.
  if (hovering_) SetBackColor(backBeforeHover_);
  hovering_ = false;
  QPushButton::leaveEvent(event);
}

void ColorButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  QPushButton::changeEvent(event);
}

QRect ColorButton::PaintFrame(QPainter& painter, QRect r) const {
  if (isDown()) {
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(palette().color(QPalette::Button));
    // A one-pixel outline reaches one pixel past the given width and height, hence the shrinking
    // at right and bottom.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    return r.adjusted(1, 1, -1, -1).translated(1, 1);
  }
  qDrawWinButton(&painter, r, palette(), false, nullptr);
  return r.adjusted(kRaisedFrame, kRaisedFrame, -kRaisedFrame, -kRaisedFrame);
}

void ColorButton::PaintCaption(QPainter& painter, const QRect& r) const {
  painter.setFont(font());
  if (isEnabled()) {
    painter.setPen(foreColor_);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    return;
  }
  // The greyed caption is placed by the size of the face but measured from
  // the button's own corner, as the platform's embossed text is.
  const QSize caption = painter.fontMetrics().size(Qt::TextSingleLine, text());
  const QRect cell(QPoint((r.width() - caption.width()) / 2, (r.height() - caption.height()) / 2), caption);
  painter.setPen(palette().color(QPalette::Light));
  // The light copy goes first, one pixel down and right, so that the grey text lies over it.
  painter.drawText(cell.translated(1, 1), Qt::TextSingleLine, text());
  painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
  painter.drawText(cell, Qt::TextSingleLine, text());
}

void ColorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  const bool focused = hasFocus();
  if (focused) {
    painter.setPen(palette().color(QPalette::Shadow));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  r = PaintFrame(painter, r);
  painter.fillRect(r, backColor_);
  PaintCaption(painter, r);
  if (focused) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Drawn last, as the face would cover it, and measured from the whole widget, so it stays put
    // while the button is pressed.
    painter.drawRect(rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1));
  }
}

}  // namespace telvaro
