#pragma once

#include <QColor>
#include <QPushButton>

namespace telvaro {

// A push button that paints its own face and caption in any colour, and
// shows HoverColor as its face while the mouse is over it. Otherwise an
// ordinary push button: focus, clicks, keyboard activation, disabling.
class ColorButton : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
  Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
  Q_PROPERTY(QColor HoverColor READ HoverColor WRITE SetHoverColor)

 public:
  explicit ColorButton(QWidget* parent = nullptr);
  ColorButton(const QString& caption, QWidget* parent);

  // While the mouse is over the button, BackColor reads the hover colour;
  // leaving puts back the colour it had when the mouse entered.
  QColor BackColor() const { return backColor_; }
  QColor ForeColor() const { return foreColor_; }
  QColor HoverColor() const { return hoverColor_; }
  void SetBackColor(const QColor& color);
  void SetForeColor(const QColor& color);
  void SetHoverColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetColor(QColor& field, const QColor& color);
  // Fills the inside of the frame and returns the rectangle for the caption.
  QRect PaintFrame(class QPainter& painter, QRect r) const;
  void PaintCaption(QPainter& painter, const QRect& r) const;

  QColor backBeforeHover_{Qt::black};
  QColor backColor_;
  QColor foreColor_;
  QColor hoverColor_;
  // A leave without an enter before it keeps the face colour.
  bool hovering_ = false;
};

}  // namespace telvaro
