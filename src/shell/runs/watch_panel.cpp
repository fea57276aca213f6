/*
 * Shows the turtle and the variables as two groups of rows in a tree, updated in place. The panel
 * holds no reference to either: it emits Wanted when it is shown, or when the language changes
 * while it is visible, and whoever listens answers by calling Show. Show does nothing while the
 * panel is hidden, so the rows may be out of date until the next Wanted is answered.
 */
#include "shell/runs/watch_panel.h"

#include <QAction>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "interpreter/variables.h"
#include "turtle/palette.h"
#include "turtle/turtle.h"

namespace telvaro {
namespace {

constexpr Translated kTitle{{"Müşahidə", "Наблюдение", "Watch"}};
constexpr Translated kNameColumn{{"Ad", "Имя", "Name"}};
constexpr Translated kValueColumn{{"Qiymət", "Значение", "Value"}};
constexpr Translated kTurtle{{"Bağa", "Черепашка", "Turtle"}};
constexpr Translated kVariables{{"Dəyişənlər", "Переменные", "Variables"}};
constexpr Translated kHeading{{"istiqamət", "направление", "heading"}};
constexpr Translated kPen{{"qələm", "перо", "pen"}};
constexpr Translated kPenDown{{"endirilib", "опущено", "down"}};
constexpr Translated kPenUp{{"qaldırılıb", "поднято", "up"}};
constexpr Translated kPenWidth{{"qələmin eni", "толщина пера", "pen width"}};
constexpr Translated kPenColour{{"qələmin rəngi", "цвет пера", "pen colour"}};

constexpr int kWidth = 190;

// Degrees clockwise from straight up, as a child reads a compass: 0 up,
// 90 right. Tenths only where a turn left any.
QString HeadingText(double heading) {
  // The heading is in radians with 0 pointing right, hence the 90 added: -pi/2 gives 0, 0 gives 90
  // and pi gives 270. fmod keeps the sign of its input, so -pi gives -90 here and 270 after the
  // correction.
  double degrees = std::fmod(heading * 180 / std::numbers::pi + 90, 360.0);
  if (degrees < 0) degrees += 360;
  degrees = std::round(degrees * 10) / 10;
  // Rounding can reach the full circle again: 359.96 becomes 360.0 and must read 0.
  if (degrees >= 360) degrees -= 360;
  return QString::number(degrees, 'f', degrees == std::floor(degrees) ? 0 : 1);
}

// The pencolor number of a palette colour, the colour itself otherwise.
QString ColourText(const QColor& colour) {
  // rgb() is always opaque, so the colour's alpha plays no part in the match. A colour outside the
  // palette is shown as #rrggbb.
  const auto& palette = Palette();
  const auto it = std::find(palette.begin(), palette.end(), colour.rgb());
  return it != palette.end() ? QString::number(it - palette.begin()) : colour.name();
}

QIcon Swatch(const QColor& colour) {
  QPixmap pixmap(12, 12);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

}  // namespace

WatchPanel::WatchPanel(QWidget* parent) : QDockWidget(parent) {
  setObjectName(QStringLiteral("watchPanel"));
  // Closable alone: the panel can be neither dragged to another place nor floated.
  setFeatures(QDockWidget::DockWidgetClosable);
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  toggleViewAction()->setObjectName(QStringLiteral("watchAction"));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("watchTree"));
  tree_->setColumnCount(2);
  tree_->setRootIsDecorated(false);
  tree_->setIndentation(8);
  tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  tree_->setMinimumWidth(kWidth);
  // The groups are created inside the tree because spanning and expanding, set below, act on the
  // view an item already belongs to.
  turtleGroup_ = new QTreeWidgetItem(tree_);
  variablesGroup_ = new QTreeWidgetItem(tree_);
  for (QTreeWidgetItem* group : {turtleGroup_, variablesGroup_}) {
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    group->setFirstColumnSpanned(true);
    group->setExpanded(true);
  }
  setWidget(tree_);
  ApplyLanguage(language_);
}

void WatchPanel::ApplyLanguage(Language language) {
  language_ = language;
  setWindowTitle(kTitle.In(language));
  tree_->setHeaderLabels({kNameColumn.In(language), kValueColumn.In(language)});
  turtleGroup_->setText(0, kTurtle.In(language));
  variablesGroup_->setText(0, kVariables.In(language));
  // The turtle's row names are in the old language until Show runs again. A hidden panel need not
  // ask, as showEvent will.
  if (isVisible()) emit Wanted();
}

void WatchPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  emit Wanted();
}

// Reuses the row if it exists and otherwise appends one, so callers must fill a group from row 0
// upwards without gaps.
void WatchPanel::SetRow(QTreeWidgetItem* group, int row, const QString& name, const QString& value) {
  QTreeWidgetItem* item = row < group->childCount() ? group->child(row) : new QTreeWidgetItem(group);
  if (item->text(0) != name) item->setText(0, name);
  if (item->text(1) != value) item->setText(1, value);
}

void WatchPanel::Show(const Turtle& turtle, const VariableStore& variables) {
  if (!isVisible()) return;
  const QPoint point = turtle.TurtlePoint();
  // The row numbers are fixed; the swatch below relies on the pen colour being row 5.
  SetRow(turtleGroup_, 0, QStringLiteral("x"), QString::number(point.x()));
  SetRow(turtleGroup_, 1, QStringLiteral("y"), QString::number(point.y()));
  SetRow(turtleGroup_, 2, kHeading.In(language_), HeadingText(turtle.Heading()));
  SetRow(turtleGroup_, 3, kPen.In(language_), (turtle.PenDown() ? kPenDown : kPenUp).In(language_));
  SetRow(turtleGroup_, 4, kPenWidth.In(language_), QString::number(turtle.PenWidth()));
  SetRow(turtleGroup_, 5, kPenColour.In(language_), ColourText(turtle.PenColor()));
  turtleGroup_->child(5)->setIcon(1, Swatch(turtle.PenColor()));

  // By name, so that a variable keeps its row while its value changes.
  std::vector<const Variable*> sorted = variables.InOrder();
  // Names that differ only in case are ordered by a second, exact comparison, so "A" stands before
  // "a" every time; std::sort alone keeps no order between equals.
  std::sort(sorted.begin(), sorted.end(), [](const Variable* a, const Variable* b) {
    const int order = QString::compare(a->Name(), b->Name(), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a->Name() < b->Name();
  });
  // Counts the rows filled. Those beyond it are left from variables that are gone; takeChild hands
  // over ownership, so each is deleted.
  int row = 0;
  // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 reads 0.3.
  for (const Variable* variable : sorted) SetRow(variablesGroup_, row++, variable->Name(), QString::number(variable->Value(), 'g', 15));
  while (variablesGroup_->childCount() > row) delete variablesGroup_->takeChild(row);
}

// Reads the texts back from the tree, so for a hidden panel it gives what the last effective Show
// left.
QStringList WatchPanel::Rows() const {
  QStringList rows;
  for (const QTreeWidgetItem* group : {turtleGroup_, variablesGroup_})
    for (int i = 0; i < group->childCount(); ++i)
      rows.append(group->child(i)->text(0) + QStringLiteral(": ") + group->child(i)->text(1));
  return rows;
}

}  // namespace telvaro
