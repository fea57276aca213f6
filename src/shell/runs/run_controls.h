#pragma once

#include <QList>
#include <QObject>

#include "interpreter/language.h"
#include "shell/runs/run_controller.h"

class QAction;
class QActionGroup;
class QComboBox;
class QWidget;

namespace telvaro {

// The commands of watching a run: the Step command (F10) and the choice of
// speed, as items of the Run menu's speed submenu and as a box on the tool
// bar, the two always showing the same choice. Captions in the three
// languages.
class RunControls : public QObject {
  Q_OBJECT

 public:
  explicit RunControls(QWidget* window);

  // Object names: stepAction, and fullSpeedAction, fastSpeedAction,
  // slowSpeedAction, verySlowSpeedAction and stepByStepAction of the
  // submenu "speedMenu".
  QAction* StepAction() const { return stepAction_; }
  const QList<QAction*>& SpeedActions() const { return speedActions_; }
  // The tool bar's box ("speedBox"), made on the first call.
  QComboBox* SpeedBox(QWidget* parent);

  // Whether Step and the choice of speed take commands.
  void SetAccepting(bool step, bool speed);

  RunSpeed Speed() const;
  void SetSpeed(RunSpeed speed);
  void ApplyLanguage(Language language);

 signals:
  void SpeedChosen(RunSpeed speed);

 private:
  QAction* stepAction_;
  QActionGroup* speedGroup_;
  QList<QAction*> speedActions_;
  QComboBox* speedBox_ = nullptr;
  Language language_ = Language::Azerbaijani;
};

}  // namespace telvaro
