#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QRect>

namespace telvaro {

// The code section: a plain text editor that colours the program and
// numbers its lines in a gutter at the left, so that a pupil finds the line
// a message speaks of.
class CodeEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CodeEdit(QWidget* parent = nullptr);

  // A line number as the gutter paints it, in gutter coordinates.
  struct LineLabel {
    int number;
    QRect rect;
  };

  // The gutter: painted only, it takes neither focus nor input.
  QWidget* gutter() const { return gutter_; }
  // Wide enough for the largest line number (at least two digits, so that
  // the text does not shift as a short program grows past nine lines).
  int GutterWidth() const;
  // The numbers of the lines that show in `area` of the gutter; only the
  // lines on screen are looked at, however long the program is.
  QList<LineLabel> LineLabels(const QRect& area) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Gutter;

  void PaintGutter(QPaintEvent* event);
  void FitGutter();
  void ScrollGutter(const QRect& rect, int dy);

  QWidget* gutter_;
};

}  // namespace telvaro
