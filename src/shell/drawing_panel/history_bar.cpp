/*
 * Lets the user pick a moment of a finished run with a slider. Moving it updates the number at
 * once and restarts the timer settle_, whose timeout emits StatementChosen. Begin loads a run's
 * counts and shows the bar without announcing a choice, while End hides it and drops an
 * announcement still waiting.
 */
#include "shell/drawing_panel/history_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace telvaro {
namespace {

constexpr Translated kName{{"Çəkilişin tarixçəsi", "История рисунка", "Drawing history"}};
constexpr Translated kHint{{"Çəkilişi əmr-əmr geri və irəli çəkin", "Листайте рисунок назад и вперёд по командам",
                            "Move the drawing back and forth statement by statement"}};
// %1 the statement shown, %2 the run's statements.
constexpr Translated kNumbers{{"Əmr %1 / %2", "Команда %1 из %2", "Statement %1 of %2"}};
// %1 the last statement whose drawing the history holds.
constexpr Translated kStops{{"Tarixçə %1 nömrəli əmrdə bitir: çəkiliş çox böyükdür",
                             "История обрывается на команде %1: рисунок слишком большой",
                             "The history stops at statement %1: the drawing is too large"}};

}  // namespace

HistoryBar::HistoryBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("historyBar"));
  // Drawn over the bottom of the canvas, so it needs a face of its own.
  setAutoFillBackground(true);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("historySlider"));
  slider_->setFocusPolicy(Qt::StrongFocus);
  slider_->setSingleStep(1);
  slider_->setPageStep(10);
  numbers_ = new QLabel(this);
  numbers_->setObjectName(QStringLiteral("historyNumbers"));
  stops_ = new QLabel(this);
  stops_->setObjectName(QStringLiteral("historyStops"));
  stops_->setWordWrap(true);
  stops_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 1, 4, 1);
  layout->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->addWidget(slider_, 1);
  row->addWidget(numbers_);
  layout->addLayout(row);
  layout->addWidget(stops_);
  settle_.setSingleShot(true);
  // With no delay the timer fires on the next pass of the event loop, and restarting it replaces
  // the pending shot, so several changes in one pass give one signal.
  settle_.setInterval(0);
  // The value is read at the timeout, not when the slider moved.
  connect(&settle_, &QTimer::timeout, this, [this] { emit StatementChosen(Statement()); });
  connect(slider_, &QSlider::valueChanged, this, [this] {
    ShowNumbers();
    settle_.start();
  });
  hide();
  ApplyLanguage(language_);
}

void HistoryBar::ApplyLanguage(Language language) {
  language_ = language;
  slider_->setAccessibleName(kName.In(language));
  slider_->setToolTip(kHint.In(language));
  ShowNumbers();
}

void HistoryBar::Begin(quint64 statements, quint64 complete) {
  statements_ = statements;
  // Held to the run's length: 12 complete of 10 statements counts as 10, and the notice stays
  // hidden.
  complete_ = std::min(complete, statements);
  // Blocks valueChanged, which would start settle_; ShowNumbers therefore has to be called by hand
  // below.
  const QSignalBlocker quiet(slider_);
  // The slider works in int, so a longer run is capped here while statements_ keeps the full
  // count.
  slider_->setRange(0, int(std::min<quint64>(statements, INT_MAX)));
  slider_->setValue(slider_->maximum());
  // A choice pending from the previous run must not be reported for this one.
  settle_.stop();
  ShowNumbers();
  stops_->setVisible(complete_ < statements_);
  show();
  raise();
}

void HistoryBar::End() {
  settle_.stop();
  hide();
}

quint64 HistoryBar::Statement() const { return quint64(slider_->value()); }

bool HistoryBar::AtEnd() const { return slider_->value() == slider_->maximum(); }

void HistoryBar::ShowNumbers() {
  numbers_->setText(kNumbers.In(language_).arg(Statement()).arg(statements_));
  stops_->setText(kStops.In(language_).arg(complete_));
}

}  // namespace telvaro
