#include "shell/code_section/code_edit.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>

#include <algorithm>

#include "shell/code_section/program_highlighter.h"

namespace telvaro {
namespace {

// Grey numbers on a lighter grey (contrast 5.6:1): readable, yet quieter
// than the program beside them.
constexpr QRgb kGutterBackground = 0xF0F0F0;
constexpr QRgb kGutterInk = 0x5F5F5F;
// Space on either side of the numbers.
constexpr int kGutterPadding = 4;

int DigitCount(int number) {
  int digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// Qt's plain-text layout counts a change of n characters as removed plus
// added, 2n, so recolouring a line (its n characters restyled) looked like
// a change reaching into the lines below, and every typed character
// repainted the whole section. The part that lies in the document now is
// the larger of the two; with it, a keystroke lays out and repaints its own
// line, and other lines only when it changes how they read.
// A rehighlight() of the whole program would now lay out every line at once;
// nothing calls it, as the colours follow the edits.
class ProgramLayout : public QPlainTextDocumentLayout {
 public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

 protected:
  void documentChanged(int from, int charsRemoved, int charsAdded) override {
    QPlainTextDocumentLayout::documentChanged(from, 0, std::max(charsRemoved, charsAdded));
  }
};

}  // namespace

class CodeEdit::Gutter : public QWidget {
 public:
  explicit Gutter(CodeEdit* edit) : QWidget(edit), edit_(edit) {
    setObjectName(QStringLiteral("codeGutter"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override { edit_->PaintGutter(event); }

 private:
  CodeEdit* edit_;
};

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
  auto* program = new QTextDocument(this);
  program->setDocumentLayout(new ProgramLayout(program));
  setDocument(program);
  new ProgramHighlighter(program);
  connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEdit::FitGutter);
  connect(this, &QPlainTextEdit::updateRequest, this, &CodeEdit::ScrollGutter);
  FitGutter();
}

int CodeEdit::GutterWidth() const {
  const int digits = std::max(2, DigitCount(blockCount()));
  return 2 * kGutterPadding + digits * fontMetrics().horizontalAdvance(u'9');
}

void CodeEdit::FitGutter() {
  const int width = GutterWidth();
  if (viewportMargins().left() != width) setViewportMargins(width, 0, 0, 0);
  const QRect contents = contentsRect();
  gutter_->setGeometry(contents.left(), contents.top(), width, contents.height());
}

void CodeEdit::ScrollGutter(const QRect& rect, int dy) {
  if (dy != 0)
    gutter_->scroll(0, dy);
  else
    gutter_->update(0, rect.y(), gutter_->width(), rect.height());
}

void CodeEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  FitGutter();
}

void CodeEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitGutter();
}

QList<CodeEdit::LineLabel> CodeEdit::LineLabels(const QRect& area) const {
  QList<LineLabel> labels;
  const int lineHeight = fontMetrics().height();
  const int width = gutter_->width() - kGutterPadding;
  QTextBlock block = firstVisibleBlock();
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  while (block.isValid() && top <= area.bottom()) {
    const qreal bottom = top + blockBoundingRect(block).height();
    if (block.isVisible() && bottom >= area.top())
      labels.append({block.blockNumber() + 1, QRect(0, qRound(top), width, lineHeight)});
    block = block.next();
    top = bottom;
  }
  return labels;
}

void CodeEdit::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  painter.fillRect(event->rect(), QColor(kGutterBackground));
  painter.setPen(QColor(kGutterInk));
  painter.setFont(font());
  for (const LineLabel& label : LineLabels(event->rect()))
    painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, QString::number(label.number));
}

}  // namespace telvaro
