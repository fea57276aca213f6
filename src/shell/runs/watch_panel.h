#pragma once

#include <QDockWidget>
#include <QStringList>

#include "interpreter/language.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace telvaro {

class Turtle;
class VariableStore;

// The watch panel, shown on demand beside the drawing: the turtle's place,
// heading and pen, and the program's variables with their values. Its
// toggle action ("watchAction") belongs in the Run menu.
class WatchPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit WatchPanel(QWidget* parent = nullptr);

  void ApplyLanguage(Language language);
  // Shows the state of `turtle` and `variables` (nothing is read while the
  // panel is hidden; it asks again when it is shown).
  void Show(const Turtle& turtle, const VariableStore& variables);
  // The rows as the panel shows them, "name: value", turtle first.
  QStringList Rows() const;

 signals:
  // The panel was shown and wants the state.
  void Wanted();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetRow(QTreeWidgetItem* group, int row, const QString& name, const QString& value);

  QTreeWidget* tree_;
  QTreeWidgetItem* turtleGroup_;
  QTreeWidgetItem* variablesGroup_;
  Language language_ = Language::Azerbaijani;
};

}  // namespace telvaro
