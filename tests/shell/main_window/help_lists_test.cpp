// The help's first section lists the tool bar and every menu of the window,
// one line each ("- **File**: New program, Open, …"). Whatever the window
// gains, its help in each language must name it.

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "shell/common/language_names.h"
#include "shell/shell_fixture.h"

namespace telvaro::testing {
namespace {

using HelpListsTest = ShellTest;

struct HelpSource {
  Language language;
  const char* file;
  const char* toolBar;  // the label of the tool bar's line
};
constexpr HelpSource kHelpSources[] = {
    {Language::Azerbaijani, "help.az.txt", "Alətlər paneli"},
    {Language::Russian, "help.ru.txt", "Панель инструментов"},
    {Language::English, "help.en.txt", "Tool bar"},
};

struct WindowList {
  QString label;
  QStringList items;
};

// A menu's items, a submenu's title followed by its own items.
void AddMenuItems(const QMenu& menu, QStringList& items) {
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    items.append(action->text());
    if (action->menu()) AddMenuItems(*action->menu(), items);
  }
}

// What a tool bar shows by name: a button's text, or its hint where it has
// none (the music editor's), and a box's accessible name.
void AddToolBarItems(const QToolBar& bar, QStringList& items) {
  for (QAction* action : bar.actions()) {
    if (action->isSeparator()) continue;
    const QWidget* widget = bar.widgetForAction(action);
    if (widget && !widget->accessibleName().isEmpty())
      items.append(widget->accessibleName());
    else if (!action->text().isEmpty())
      items.append(action->text());
    else if (!action->toolTip().isEmpty())
      items.append(action->toolTip());
  }
}

QStringList HelpLines(const char* file) {
  QFile source(QStringLiteral(TELVARO_HELP_SOURCES "/") + QLatin1StringView(file));
  EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file;
  return QString::fromUtf8(source.readAll()).split(u'\n');
}

// Removes `item` from `line` where it stands as a whole phrase; false when
// it is not there.
bool TakePhrase(QString& line, const QString& item) {
  for (qsizetype at = line.indexOf(item); at >= 0; at = line.indexOf(item, at + 1)) {
    const qsizetype end = at + item.size();
    if ((at > 0 && line[at - 1].isLetter()) || (end < line.size() && line[end].isLetter())) continue;
    line.replace(at, item.size(), QString(item.size(), u'|'));
    return true;
  }
  return false;
}

TEST_F(HelpListsTest, TheHelpNamesEveryMenuItemAndToolBarControlInItsLanguage) {
  for (const HelpSource& help : kHelpSources) {
    form->action(QLatin1StringView(ObjectNamesOf(help.language).useAction))->trigger();
    std::vector<WindowList> lists{{QString::fromUtf8(help.toolBar), {}}};
    for (const QToolBar* bar : form->findChildren<QToolBar*>()) AddToolBarItems(*bar, lists[0].items);
    for (const QAction* action : form->menuBar()->actions()) {
      lists.push_back({action->text(), {}});
      AddMenuItems(*action->menu(), lists.back().items);
    }
    ASSERT_GT(lists.size(), 4u);
    ASSERT_GT(lists[0].items.size(), 10);

    const QStringList lines = HelpLines(help.file);
    for (WindowList& list : lists) {
      const QString lead = QStringLiteral("- **") + list.label + QStringLiteral("**:");
      const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(lead); });
      if (line == lines.end()) {
        ADD_FAILURE() << help.file << " has no line \"" << lead.toStdString() << " …\" listing what the window has under \""
                      << list.label.toStdString() << "\"";
        continue;
      }
      // Longest first, so that "Save" is not found inside "Save as".
      std::sort(list.items.begin(), list.items.end(),
                [](const QString& a, const QString& b) { return a.size() > b.size(); });
      QString rest = line->mid(lead.size());
      for (const QString& item : list.items)
        EXPECT_TRUE(TakePhrase(rest, item)) << help.file << ": the line \"" << lead.toStdString() << " …\" does not name \""
                                            << item.toStdString() << "\", which the window has there";
    }
  }
}

}  // namespace
}  // namespace telvaro::testing
