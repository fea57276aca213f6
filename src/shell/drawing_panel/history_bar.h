#pragma once

#include <QTimer>
#include <QWidget>

#include "interpreter/language.h"

class QLabel;
class QSlider;

namespace telvaro {

// The drawing's history under the drawing panel: a slider from statement 0
// (nothing run yet) to the last statement of the run, whose value is the
// statement after which the drawing is shown, and the number beside it.
// Left and Right step, Home and End jump.
class HistoryBar : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryBar(QWidget* parent);

  void ApplyLanguage(Language language);
  // Shows the bar at the end of a run of `statements` statements whose
  // history holds the first `complete` of them; saying so where that is
  // fewer.
  void Begin(quint64 statements, quint64 complete);
  // Hides the bar.
  void End();

  QSlider* Slider() const { return slider_; }
  QLabel* Stops() const { return stops_; }
  quint64 Statement() const;
  quint64 Statements() const { return statements_; }
  bool AtEnd() const;

 signals:
  // The slider came to rest at `statement`: once the event loop is free,
  // so that a drag or a held key asks for the latest moment only.
  void StatementChosen(quint64 statement);

 private:
  void ShowNumbers();

  QSlider* slider_;
  QLabel* numbers_;
  // Shown when the history stops before the run's end.
  QLabel* stops_;
  QTimer settle_;
  Language language_ = Language::Azerbaijani;
  quint64 statements_ = 0;
  quint64 complete_ = 0;
};

}  // namespace telvaro
