// Captions, languages, the palette bar, the turtle item, the coordinate
// display and the editing commands of the main window.

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

#include "interpreter/language.h"
#include "shell/common/color_button.h"
#include "shell/drawing_panel/drawing_panel.h"
#include "shell/shell_fixture.h"
#include "turtle/palette.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using UiTest = ShellTest;

// What a control of the window is captioned with.
enum class Shows { MenuTitle, ItemText, Hint, Label };

// Each row ties an object name to the property to read from it and to the text expected in each
// language. Shown does the reading and ExpectLanguage the comparison, so checking a new control
// takes only a new row.
struct ShownCaption {
  const char* control;  // object name
  Shows what;
  // Indexed with LanguageIndex, so the order of the texts must match it. A row with too few texts
  // still compiles: the rest are null and compare as empty strings.
  std::array<const char*, kLanguageCount> texts;  // Azerbaijani, Russian, English
};

// Every caption and hint of the main window that follows the language, as
// the pupil reads it. The Run menu's turtle item is apart: its text depends
// on the turtle.
constexpr ShownCaption kCaptions[] = {
    {"fileMenu", Shows::MenuTitle, {"Fayl", "Файл", "File"}},
    {"newAction", Shows::ItemText, {"Yeni proqram", "Новая программа", "New program"}},
    {"openAction", Shows::ItemText, {"Aç", "Открыть", "Open"}},
    {"saveAction", Shows::ItemText, {"Saxla", "Сохранить", "Save"}},
    {"saveAsAction", Shows::ItemText, {"Saxla...kimi", "Сохранить как", "Save as"}},
    {"printAction", Shows::ItemText, {"Çap et", "Печать", "Print"}},
    {"savePictureAction", Shows::ItemText, {"Şəkil kimi saxla", "Сохранить как рисунок", "Save as picture"}},
    {"checkClassAction", Shows::ItemText, {"Sinfi yoxla…", "Проверить класс…", "Check a class…"}},
    {"exitAction", Shows::ItemText, {"Çıxış", "Выход", "Exit"}},
    {"editMenu", Shows::MenuTitle, {"Düzənləmə", "Редактировать", "Edit"}},
    {"undoAction", Shows::ItemText, {"Geri al", "Отменить", "Undo"}},
    {"copyAction", Shows::ItemText, {"Köçür", "Копировать", "Copy"}},
    {"cutAction", Shows::ItemText, {"Kəs", "Вырезать", "Cut"}},
    {"pasteAction", Shows::ItemText, {"Yapışdır", "Вставить", "Paste"}},
    {"deleteAction", Shows::ItemText, {"Uzaqlaşdır", "Удалить", "Delete"}},
    {"selectAllAction", Shows::ItemText, {"Hamısını seç", "Выбрать все", "Select all"}},
    {"showProgramMenu", Shows::MenuTitle, {"Proqramı bu dildə göstər", "Показать программу на языке", "Show program in"}},
    {"showProgramAzerbaijaniAction", Shows::ItemText, {"Azərbaycanca", "Азербайджанский", "Azerbaijani"}},
    {"showProgramRussianAction", Shows::ItemText, {"Rusca", "Русский", "Russian"}},
    {"showProgramEnglishAction", Shows::ItemText, {"İngiliscə", "Английский", "English"}},
    {"contextUndoAction", Shows::ItemText, {"Geri al", "Отменить", "Undo"}},
    {"contextCopyAction", Shows::ItemText, {"Köçür", "Копировать", "Copy"}},
    {"contextCutAction", Shows::ItemText, {"Kəs", "Вырезать", "Cut"}},
    {"contextPasteAction", Shows::ItemText, {"Yapışdır", "Вставить", "Paste"}},
    {"contextDeleteAction", Shows::ItemText, {"Uzaqlaşdır", "Удалить", "Delete"}},
    {"contextSelectAllAction", Shows::ItemText, {"Hamısını seç", "Выбрать все", "Select all"}},
    {"runMenu", Shows::MenuTitle, {"Çalışdırma", "Выполнить", "Run"}},
    {"runAction", Shows::ItemText, {"Çalışdır", "Старт", "Start"}},
    {"stopAction", Shows::ItemText, {"Dur", "Стоп", "Stop"}},
    {"optionsMenu", Shows::MenuTitle, {"Seçənəklər", "Настройки", "Options"}},
    {"languageMenu", Shows::MenuTitle, {"Dil seçimi", "Выбрать язык", "Choose language"}},
    {"azerbaijaniAction", Shows::ItemText, {"Azərbaycanca", "Азербайджанский", "Azerbaijani"}},
    {"russianAction", Shows::ItemText, {"Rusca", "Русский", "Russian"}},
    {"englishAction", Shows::ItemText, {"İngiliscə", "Английский", "English"}},
    {"helpMenu", Shows::MenuTitle, {"Yardım", "Помощь", "Help"}},
    {"commandSystemAction", Shows::ItemText, {"Komandalar sistemi", "Система команд", "Command system"}},
    {"aboutAction", Shows::ItemText, {"Proqram haqqında", "О программе", "About the program"}},
    {"newButton", Shows::Hint, {"Yeni proqram", "Новая программа", "New program"}},
    {"openButton", Shows::Hint, {"Aç", "Открыть", "Open"}},
    {"saveButton", Shows::Hint, {"Saxla", "Сохранить", "Save"}},
    {"copyButton", Shows::Hint, {"Köçür", "Копировать", "Copy"}},
    {"cutButton", Shows::Hint, {"Kəs", "Вырезать", "Cut"}},
    {"pasteButton", Shows::Hint, {"Yapışdır", "Вставить", "Paste"}},
    {"runButton", Shows::Hint, {"Çalışdır", "Старт", "Start"}},
    {"stopButton", Shows::Hint, {"Dur", "Стоп", "Stop"}},
    {"musicEditorButton", Shows::Hint, {"Musiqi redaktoru", "Музыкальный редактор", "Music editor"}},
    {"codeLabel", Shows::Label, {"Kod bölümü", "Область кода", "Code section"}},
    {"messageLabel", Shows::Label, {"Mesaj bölümü", "Область сообщений", "Message section"}},
    {"graphicsLabel", Shows::Label, {"Qrafika bölümü", "Область графики", "Graphics section"}},
};

// What a control shows now, read from the control itself.
QString Shown(const MainWindow& form, const ShownCaption& row) {
  const QString name = QLatin1StringView(row.control);
  switch (row.what) {
    // findChild filters by class as well as by name, so a control that exists under this name but
    // as another class counts as missing. The placeholder then fails the comparison with a
    // readable text, and the remaining rows are still checked.
    case Shows::MenuTitle: {
      const auto* menu = form.findChild<QMenu*>(name);
      return menu ? menu->title() : QStringLiteral("<no menu>");
    }
    case Shows::ItemText: {
      const auto* action = form.findChild<QAction*>(name);
      return action ? action->text() : QStringLiteral("<no action>");
    }
    case Shows::Hint: {
      const auto* button = form.findChild<QToolButton*>(name);
      return button ? button->toolTip() : QStringLiteral("<no button>");
    }
    case Shows::Label: {
      const auto* label = form.findChild<QLabel*>(name);
      return label ? label->text() : QStringLiteral("<no label>");
    }
  }
  // Reached only if `what` holds none of the four enumerators.
  return {};
}

// All rows share one expectation, so the control's name goes into the failure message. EXPECT
// rather than ASSERT lets a single run report every wrong caption.
void ExpectLanguage(const MainWindow& form, Language language) {
  for (const ShownCaption& row : kCaptions)
    EXPECT_EQ(Shown(form, row), QString::fromUtf8(row.texts[LanguageIndex(language)])) << row.control;
}

// The text is read through an unchecked pointer, so the action must exist in every window passed
// here.
QString TurtleItem(const MainWindow& form) { return form.action(QStringLiteral("turtleAction"))->text(); }

TEST_F(UiTest, StartsInAzerbaijani) {
  ExpectLanguage(*form, Language::Azerbaijani);
  EXPECT_EQ(form->UiLanguage(), Language::Azerbaijani);
  // The checks from here on spell out their texts and lookups, independent of the table and of
  // Shown.
  EXPECT_EQ(form->action(QStringLiteral("saveAsAction"))->text(), QStringLiteral("Saxla...kimi"));
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("pasteButton"))->toolTip(), QString::fromUtf8("Yapışdır"));
  // The turtle is visible at the start, so the item offers to hide it.
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı gizlə"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
}

// The round goes from Azerbaijani through Russian and English back to Azerbaijani. The last pass
// over the table catches a caption that changes once but does not follow the way back.
TEST_F(UiTest, SwitchingLanguagesAndBackRestoresEveryCaption) {
  // This switch goes through the tool button, the next two through the actions, so both ways of
  // choosing a language are covered.
  QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("russianButton")), Qt::LeftButton);
  EXPECT_EQ(form->UiLanguage(), Language::Russian);
  ExpectLanguage(*form, Language::Russian);
  EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("fileMenu"))->title(), QString::fromUtf8("Файл"));
  Trigger("englishAction");
  ExpectLanguage(*form, Language::English);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("graphicsLabel"))->text(), QStringLiteral("Graphics section"));
  Trigger("azerbaijaniAction");
  ExpectLanguage(*form, Language::Azerbaijani);
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı gizlə"));
}

TEST_F(UiTest, LanguageButtonsNameTheirLanguage) {
  // The hints use the language of the window, not the language the button stands for: under
  // Russian the Azerbaijani button reads "Азербайджанский", not "Azərbaycanca".
  form->useLanguage(Language::Russian);
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("azerbaijaniButton"))->toolTip(),
            QString::fromUtf8("Азербайджанский"));
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("englishButton"))->toolTip(), QString::fromUtf8("Английский"));
}

TEST_F(UiTest, TurtleItemTogglesAndFollowsTheLanguage) {
  Trigger("turtleAction");
  EXPECT_FALSE(form->turtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı göstər"));
  // The text depends on the turtle and on the language together. The turtle is hidden here, so the
  // switch must give the English text for showing it, not the one for hiding it.
  form->useLanguage(Language::English);
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
  // The program's showturtle leaves the item's text alone; a click turns
  // the visibility over again.
  Run(QStringLiteral("showturtle"));
  EXPECT_TRUE(form->turtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
  // The turtle is visible although the item offers to show it. The click inverts the visibility,
  // not the text, so the turtle ends up hidden and the text stays as it was.
  Trigger("turtleAction");
  EXPECT_FALSE(form->turtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
}

TEST_F(UiTest, PaletteButtonsShowThePalette) {
  // The index ties everything together: button i carries the number i, the palette's colour i and
  // the i-th place in the bar.
  for (int i = 0; i < MainWindow::kPaletteButtons; ++i) {
    ColorButton* button = form->paletteButton(i);
    EXPECT_EQ(button->text(), QString::number(i));
    EXPECT_EQ(button->BackColor(), QColor(Palette()[std::size_t(i)]));
    EXPECT_EQ(button->HoverColor(), button->BackColor());
    // Squares of 25 pixels at steps of 31 leave gaps of 6. Button 2, for example, starts at 4 + 62
    // = 66 and covers pixels 66 to 90, and button 3 starts at 97.
    EXPECT_EQ(button->geometry(), QRect(4 + 31 * i, 0, 25, 25));
  }
}

// Contrast ratio of two colours as accessibility guidelines measure it: 1
// for equal luminance up to 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    // Undoes the sRGB encoding of a channel given from 0 to 1: a straight line near black, a power
    // curve above it. The weighting that follows is only meaningful on these linear values.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white has luminance 1 and black 0.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  // The offset of 0.05 keeps the division defined for black and sets the upper end of the scale:
  // white on black gives 1.05 / 0.05 = 21.
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  // Dividing the larger by the smaller makes the order of the arguments irrelevant and keeps the
  // result at 1 or above.
  return std::max(la, lb) / std::min(la, lb);
}

// White on dark faces, black on light ones; 4.5 is the guideline for small
// text, and black or white reaches it on any face.
TEST_F(UiTest, PaletteNumbersContrastWithTheirFaces) {
  // Why 4.5 can be met on every face: for a face of luminance L, black gives (L + 0.05) / 0.05 and
  // white 1.05 / (L + 0.05). The two are equal at L of about 0.179, where both give about 4.58,
  // and on either side of that one of them is higher.
  for (int i = 0; i < MainWindow::kPaletteButtons; ++i) {
    const ColorButton* button = form->paletteButton(i);
    const QColor face = button->BackColor();
    const QColor caption = button->ForeColor();
    // The ratio alone would let other colours through, so the caption is held to pure black or
    // white first.
    EXPECT_TRUE(caption == QColor(Qt::white) || caption == QColor(Qt::black)) << i << ": " << qPrintable(caption.name());
    EXPECT_GE(Contrast(caption, face), 4.5) << i << ": " << qPrintable(caption.name()) << " on "
                                            << qPrintable(face.name());
  }
  // These four faces fix the choice by palette number, apart from the computed ratio. They also
  // fail if the palette's order changes.
  EXPECT_EQ(form->paletteButton(0)->ForeColor(), QColor(Qt::white));   // black face
  EXPECT_EQ(form->paletteButton(14)->ForeColor(), QColor(Qt::white));  // navy
  EXPECT_EQ(form->paletteButton(7)->ForeColor(), QColor(Qt::black));   // white
  EXPECT_EQ(form->paletteButton(6)->ForeColor(), QColor(Qt::black));   // yellow
}

TEST_F(UiTest, PaletteButtonInsertsThePenColourStatementOfTheLanguage) {
  struct Case {
    Language language;
    QString code;
  };
  const Case cases[] = {
      {Language::Azerbaijani, QString::fromUtf8("qələminrəngi 4 ")},
      {Language::Russian, QString::fromUtf8("цветпера 4 ")},
      {Language::English, QStringLiteral("pencolor 4 ")},
  };
  for (const Case& c : cases) {
    // Each round starts from empty code; otherwise the pieces of the earlier languages would still
    // stand in front of the expected one.
    SetCode(QString());
    form->useLanguage(c.language);
    // The focus is put on a different button first. The later check then shows that the click
    // moved it to the code section, and the 4 in the code can only come from the button clicked.
    form->paletteButton(0)->setFocus();
    QTest::mouseClick(form->paletteButton(4), Qt::LeftButton);
    EXPECT_EQ(Code(), c.code);
    EXPECT_EQ(form->focusWidget(), form->codeEdit());
    EXPECT_FALSE(form->document().Saved());
  }
}

TEST_F(UiTest, PaletteInsertionGoesInFrontOfTheSelectionWithTheCaretAfterThePiece) {
  form->useLanguage(Language::English);
  SetCode(QStringLiteral("forward 10"));
  QTextCursor cursor = form->codeEdit()->textCursor();
  // Selects the "10" with the anchor at 8 and the caret at 10. The start of the selection and the
  // caret differ, so the result tells which of them decides where the piece goes.
  cursor.setPosition(8);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  // textCursor() hands out a copy, so the selection takes effect in the editor only once the
  // cursor is set back.
  form->codeEdit()->setTextCursor(cursor);
  QTest::mouseClick(form->paletteButton(12), Qt::LeftButton);
  EXPECT_EQ(Code(), QStringLiteral("forward pencolor 12 10"));
  // The piece "pencolor 12 " is 12 characters long and goes in at 8, which puts the caret at 20,
  // just in front of the "10" that was selected.
  EXPECT_EQ(form->codeEdit()->textCursor().position(), 20);
  EXPECT_FALSE(form->codeEdit()->textCursor().hasSelection());
  // One edit: Undo takes the inserted piece away again.
  Trigger("undoAction");
  EXPECT_EQ(Code(), QStringLiteral("forward 10"));
}

// The piece never joins the word in front of it, and the next letter typed
// follows the piece.
TEST_F(UiTest, PaletteInsertionKeepsThePieceApartFromTheWordBeforeIt) {
  struct Case {
    const char* name;
    Language language;
    QString code;
    int caret;
    QString typedAfter;  // the code after the click and the letter x
  };
  // A blank is added in front only where the character before the caret is neither a blank, a tab
  // nor a line break, and none at the start of the code. The piece always ends in a blank of its
  // own, which keeps it apart from the letter typed next.
  const Case cases[] = {
      {"after a number", Language::English, QStringLiteral("pendown forward 100"), 19,
       QStringLiteral("pendown forward 100 pencolor 12 x")},
      {"after a blank", Language::English, QStringLiteral("pendown "), 8, QStringLiteral("pendown pencolor 12 x")},
      {"after a tab", Language::English, QStringLiteral("pendown\t"), 8, QStringLiteral("pendown\tpencolor 12 x")},
      {"at a line start", Language::English, QStringLiteral("pendown\nforward 10"), 8,
       QStringLiteral("pendown\npencolor 12 xforward 10")},
      {"at the start", Language::English, QStringLiteral("forward 10"), 0,
       QStringLiteral("pencolor 12 xforward 10")},
      {"after a word", Language::Azerbaijani, QString::fromUtf8("qələmiendir"), 11,
       QString::fromUtf8("qələmiendir qələminrəngi 12 x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->useLanguage(c.language);
    SetCode(c.code);
    QTextCursor cursor = form->codeEdit()->textCursor();
    // Positions count UTF-16 units, not bytes of UTF-8: "qələmiendir" ends at 11 although its ə
    // takes two bytes in the source.
    cursor.setPosition(c.caret);
    form->codeEdit()->setTextCursor(cursor);
    QTest::mouseClick(form->paletteButton(12), Qt::LeftButton);
    // The letter shows where the caret really is after the click. In front of "forward 10" it
    // gives "xforward 10", since it lands between the piece and the old text.
    QTest::keyClicks(form->codeEdit(), QStringLiteral("x"));
    EXPECT_EQ(Code(), c.typedAfter);
  }
}

TEST_F(UiTest, EditingCommandsWorkOnTheCodeSectionWhateverHasTheFocus) {
  SetCode(QStringLiteral("pendown forward 10"));
  form->messageView()->appendPlainText(QStringLiteral("• message"));
  form->messageView()->selectAll();
  QTextCursor cursor = form->codeEdit()->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  form->codeEdit()->setTextCursor(cursor);
  // The message view now has both the focus and a selection of its own. A command that followed
  // the focus would copy or cut the message instead of "pendown".
  form->messageView()->setFocus();

  Trigger("copyAction");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pendown"));
  Trigger("cutAction");
  // Only the seven letters were selected, so the blank behind them stays and now leads the code.
  EXPECT_EQ(Code(), QStringLiteral(" forward 10"));
  // The caret goes to the end so that the pasted word is appended. Left at the start, the paste
  // would simply restore the old code and prove less.
  form->codeEdit()->moveCursor(QTextCursor::End);
  Trigger("contextPasteAction");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  Trigger("selectAllAction");
  Trigger("deleteAction");
  EXPECT_EQ(Code(), QString());
  // Deleting the whole selection counts as one edit, so a single undo brings everything back, the
  // pasted word included.
  Trigger("contextUndoAction");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  // Delete with nothing selected deletes nothing.
  form->codeEdit()->moveCursor(QTextCursor::End);
  Trigger("contextDeleteAction");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  // None of the commands above may have touched the view that held the focus.
  EXPECT_EQ(form->messageView()->toPlainText(), QString::fromUtf8("• message"));
}

TEST_F(UiTest, MenusAndContextMenuListTheirItemsInOrder) {
  // Turns a menu into a list that can be compared at a glance: "-" for a separator, the menu's own
  // name for a submenu, the action's name otherwise. The comparison is exact, so adding, moving or
  // removing an entry means changing the list here too.
  const auto names = [&](const char* menu) {
    QStringList list;
    for (QAction* a : form->findChild<QMenu*>(QLatin1StringView(menu))->actions())
      list.append(a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    return list;
  };
  EXPECT_EQ(names("fileMenu"),
            QStringList({"newAction", "openAction", "-", "saveAction", "saveAsAction", "-", "printAction", "savePictureAction", "-", "checkClassAction", "-", "exitAction"}));
  EXPECT_EQ(names("editMenu"), QStringList({"undoAction", "-", "copyAction", "cutAction", "pasteAction", "deleteAction", "-", "selectAllAction", "-", "showProgramMenu"}));
  EXPECT_EQ(names("showProgramMenu"), QStringList({"showProgramAzerbaijaniAction", "showProgramRussianAction", "showProgramEnglishAction"}));
  // The context menu has actions of its own rather than sharing those of the Edit menu, and it
  // leaves out the submenu for showing the program in another language.
  EXPECT_EQ(names("codeContextMenu"), QStringList({"contextUndoAction", "-", "contextCopyAction", "contextCutAction", "contextPasteAction", "contextDeleteAction", "-", "contextSelectAllAction"}));
  EXPECT_EQ(names("runMenu"), QStringList({"runAction", "stepAction", "stopAction", "-", "speedMenu", "watchAction", "-", "turtleAction"}));
  EXPECT_EQ(names("speedMenu"), QStringList({"fullSpeedAction", "fastSpeedAction", "slowSpeedAction", "verySlowSpeedAction", "stepByStepAction"}));
  EXPECT_EQ(names("optionsMenu"), QStringList({"languageMenu"}));
  EXPECT_EQ(names("languageMenu"), QStringList({"azerbaijaniAction", "russianAction", "englishAction"}));
}

// The items of the menu bar's menus and of the code section's context menu,
// submenus included, separators left out.
QList<QAction*> MenuItems(const MainWindow& form) {
  QList<QAction*> items;
  // A std::function, because a lambda held in `auto` cannot call itself by name. An item is
  // appended before the entries of its submenu, so parents come before children.
  const std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      items.append(action);
      if (action->menu()) walk(action->menu()->actions());
    }
  };
  // The entries of the bar are the menus themselves, so their titles are collected along with
  // their items.
  walk(form.menuBar()->actions());
  // The context menu does not hang from the bar and needs its own walk. It starts with the
  // entries, so the context menu itself is not in the list.
  walk(form.findChild<QMenu*>(QStringLiteral("codeContextMenu"))->actions());
  return items;
}

QString ItemName(const QAction* item) { return item->menu() ? item->menu()->objectName() : item->objectName(); }

// Whether the item's trigger reaches a command: a listener besides the menus
// and tool buttons that show the item and its group of choices, which all
// listen to it. QObject keeps the count of listeners to its subclasses; a
// pointer to the member asks it of any action.
bool LeadsToACommand(const QAction* item) {
  // Never instantiated. The using-declaration makes the protected member accessible, and since it
  // still belongs to QObject, the pointer taken from it can be applied to a QAction without a
  // cast.
  struct Asking : QObject {
    using QObject::receivers;
  };
  constexpr auto receivers = &Asking::receivers;
  int showing = item->actionGroup() ? 1 : 0;
  // An object of another kind that holds the action, such as a plain widget, is not counted as
  // showing it.
  for (const QObject* shown : item->associatedObjects())
    if (qobject_cast<const QMenu*>(shown) || qobject_cast<const QMenuBar*>(shown) ||
        qobject_cast<const QAbstractButton*>(shown))
      ++showing;
  // The comparison must be strict. An item in one menu and on one tool button, in no group, has
  // two listeners from being shown, so only a third one proves a command.
  return (item->*receivers)(SIGNAL(triggered(bool))) > showing;
}

// What a screen reader announces for each entry of `menu`.
QStringList AccessibleNames(QMenu* menu) {
  QStringList names;
  // Qt keeps and owns the interface, so it is not deleted here.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
  if (!face) return {QStringLiteral("<not accessible>")};
  // The menu has one child per entry, separators included, which is why the caller expects an
  // empty name in each separator's place.
  for (int i = 0; i < face->childCount(); ++i) names.append(face->child(i)->text(QAccessible::Name));
  return names;
}

// Whatever a language adds or renames, no item of a menu is left without a
// caption, none keeps another language's caption, and each leads to a
// command.
TEST_F(UiTest, EveryMenuItemIsCaptionedInEachLanguageAndLeadsToItsCommand) {
  // The items are collected once, before the first switch, and captions[i] belongs to items[i]
  // from then on. This relies on the window renaming its actions in place; pointers to rebuilt
  // actions would dangle.
  const QList<QAction*> items = MenuItems(*form);
  // With an empty list the loops below would pass without checking anything.
  ASSERT_FALSE(items.isEmpty());
  // The languages are chosen through the Options menu's own items.
  const QList<QAction*> languageItems = form->findChild<QMenu*>(QStringLiteral("languageMenu"))->actions();
  // Guards the indexing below, which also needs the items to stand in the order of LanguageIndex.
  ASSERT_EQ(languageItems.size(), qsizetype(kLanguageCount));
  std::vector<QStringList> captions(std::size_t(items.size()));
  for (Language language : kLanguages) {
    languageItems[qsizetype(LanguageIndex(language))]->trigger();
    // Stops the test if the switch failed, because the captions gathered afterwards would be put
    // down to the wrong language.
    ASSERT_EQ(form->UiLanguage(), language);
    for (qsizetype i = 0; i < items.size(); ++i) captions[std::size_t(i)].append(items[i]->text());
    // The accessible names are compared inside the loop because they have to be current in every
    // language, not only in the last one.
    for (QMenu* menu : form->findChildren<QMenu*>()) {
      QStringList expected;
      for (const QAction* action : menu->actions()) expected.append(action->isSeparator() ? QString() : action->text());
      EXPECT_EQ(AccessibleNames(menu), expected) << menu->objectName().toStdString();
    }
  }
  for (qsizetype i = 0; i < items.size(); ++i) {
    const QAction* item = items[i];
    const QString name = ItemName(item);
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(name.isEmpty());
    const QStringList& texts = captions[std::size_t(i)];
    for (const QString& text : texts) EXPECT_FALSE(text.trimmed().isEmpty());
    // removeDuplicates keeps first occurrences in order, so the lists are equal only if all the
    // texts differ. A word that happens to be the same in two languages therefore fails as well.
    QStringList distinct = texts;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct, texts) << "a caption stays in another language";
    // A submenu only opens, so the checks for a command do not apply to it.
    if (item->menu()) continue;
    // No program is running here, so even Stop has to be enabled while there is nothing to stop.
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(LeadsToACommand(item)) << "the item leads nowhere";
  }
}

TEST_F(UiTest, ToolBarPicturesAreThere) {
  for (const char* name :
       {"newButton", "openButton", "saveButton", "copyButton", "cutButton", "pasteButton", "runButton",
        "stepButton", "stopButton", "azerbaijaniButton", "russianButton", "englishButton", "musicEditorButton"}) {
    const auto* button = form->findChild<QToolButton*>(QLatin1StringView(name));
    // An assertion, since the lines below use the pointer. The first missing button ends the test.
    ASSERT_NE(button, nullptr) << name;
    // An icon whose picture could not be loaded still exists as an object; only asking it for a
    // pixmap reveals that it is empty.
    EXPECT_FALSE(button->icon().pixmap(32, 32).isNull()) << name;
    EXPECT_EQ(button->size(), QSize(39, 40)) << name;
  }
  EXPECT_FALSE(form->windowIcon().isNull());
}

TEST_F(UiTest, MouseOverTheCanvasShowsItsCoordinatesWhileNoProgramRuns) {
  DrawingPanel* panel = form->drawingPanel();
  // The position is relative to the panel, while the labels count from the corner of the canvas,
  // so the origin is added here and has to be taken off again by the window. No button is pressed,
  // so the move arrives only with mouse tracking on.
  QTest::mouseMove(panel, DrawingPanel::kCanvasOrigin + QPoint(10, 20));
  EXPECT_EQ(form->coordXLabel()->text(), QStringLiteral("X: 10"));
  EXPECT_EQ(form->coordYLabel()->text(), QStringLiteral("Y: 20"));
  // The corner pixel itself belongs to the canvas and reads 0, 0.
  QTest::mouseMove(panel, DrawingPanel::kCanvasOrigin);
  EXPECT_EQ(form->coordXLabel()->text(), QStringLiteral("X: 0"));
  EXPECT_EQ(form->coordYLabel()->text(), QStringLiteral("Y: 0"));
}

// Until the window is laid out, every size change re-centres the turtle on
// the panel, however many the platform makes.
TEST_F(UiTest, EverySizeChangeOfTheStartCentresTheTurtle) {
  // The centring holds only during the start, so the test makes sense only if the window has not
  // finished it yet.
  ASSERT_FALSE(form->StartUpLayoutDone());
  for (int i = 0; i < 3; ++i) {
    form->resize(form->size() + QSize(40, 30));
    // Resize events and the layout of the panel are handled in the event loop, so it has to run
    // before the sizes are read.
    QTest::qWait(20);
    const QSize panel = form->drawingPanel()->size();
    EXPECT_EQ(form->turtle().PanelSize(), panel) << i;
    // Integer halves: a panel 501 wide puts the turtle at 250.
    EXPECT_EQ(form->turtle().TurtlePoint(), QPoint(panel.width() / 2, panel.height() / 2)) << i;
  }
}

// Once the window is laid out, no size change touches the drawing: not the
// user's first one, and not one while a program runs.
TEST_F(UiTest, TheUsersResizesKeepTheDrawing) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->StartUpLayoutDone(); }, 5000));
  const QSize panel = form->drawingPanel()->size();
  const QPoint centre(panel.width() / 2, panel.height() / 2);
  EXPECT_EQ(form->turtle().TurtlePoint(), centre);

  // The turtle starts at the centre facing up and y grows downwards, so the line runs from the
  // centre to 30 pixels above it.
  Run(QStringLiteral("pendown forward 30"));
  form->resize(form->size() - QSize(60, 60));
  QTest::qWait(20);
  EXPECT_EQ(form->turtle().PanelSize(), form->drawingPanel()->size());
  // Makes sure the panel really changed size; without that, the next check would say nothing about
  // resizing.
  EXPECT_NE(form->turtle().PanelSize(), panel);
  // The position is still measured from the old centre, so the turtle was neither centred again
  // nor shifted.
  EXPECT_EQ(form->turtle().TurtlePoint(), centre - QPoint(0, 30));
  // Halfway along the line of 30, well away from both of its ends.
  EXPECT_EQ(form->turtle().Canvas().pixel(centre - QPoint(0, 15)), qRgb(0, 0, 0));

  // The timer has to be set before Run, so that it goes off while the program is in its wait and
  // the resize falls in the middle of the run. It gives back the 60 pixels taken above, which is
  // why the panel is expected at its first size again.
  QTimer::singleShot(50, form.get(), [&] { form->resize(form->size() + QSize(60, 60)); });
  Run(QStringLiteral("wait 300 forward 10"));
  EXPECT_EQ(form->turtle().PanelSize(), panel);
  // 30 from the first program and 10 from the second, which continues where the first one stopped.
  EXPECT_EQ(form->turtle().TurtlePoint(), centre - QPoint(0, 40));
  EXPECT_EQ(form->turtle().Canvas().pixel(centre - QPoint(0, 15)), qRgb(0, 0, 0));
  // 35 lies in the stretch from 30 to 40 that was drawn after the resize, with the pen still down
  // from the first program. The check before it looks at the older stretch.
  EXPECT_EQ(form->turtle().Canvas().pixel(centre - QPoint(0, 35)), qRgb(0, 0, 0));
}

// A pupil quick enough to run a program while the window is still being
// laid out keeps the drawing when the start's last size change comes.
TEST_F(UiTest, ARunDuringTheStartKeepsItsDrawing) {
  ASSERT_FALSE(form->StartUpLayoutDone());
  Run(QStringLiteral("pendown forward 30"));
  // The position is remembered after the run, so the later checks need no assumption about where
  // the centre was. The turtle stands at the upper end of its line, hence the pixel 15 below it is
  // halfway along.
  const QPoint turtle = form->turtle().TurtlePoint();
  form->resize(form->size() + QSize(60, 60));
  QTest::qWait(20);
  EXPECT_EQ(form->turtle().TurtlePoint(), turtle);
  EXPECT_EQ(form->turtle().Canvas().pixel(turtle + QPoint(0, 15)), qRgb(0, 0, 0));
}

// The window starts maximised; a window manager's restore button gives it
// the design size (794 x 592 below the menu bar, no larger than the screen)
// in the middle of the screen, with the palette bar on it.
TEST(MainWindowStartUp, RestoredFromMaximisedTheWindowHasTheDesignSizeCentred) {
  // Declared before the window that is built with it, so it is destroyed after it.
  FakeDialogs dialogs;
  MainWindow form(dialogs);
  form.ShowAtStartUp();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.StartUpLayoutDone(); }, 5000));
  EXPECT_TRUE(form.isMaximized());
  const QRect screen = form.screen()->availableGeometry();
  // boundedTo limits width and height separately. With a menu bar of 22 on a free area of 1280 x
  // 600, the design of 794 x 614 becomes 794 x 600.
  const QSize design = QSize(794, 592 + form.menuBar()->height()).boundedTo(screen.size());
  // While the window is maximised, normalGeometry tells the size and place it will return to, so
  // the design size can be checked before the restore.
  EXPECT_EQ(form.normalGeometry().size(), design);
  EXPECT_EQ(form.normalGeometry().center(), screen.center());

  form.showNormal();
  // The window system may carry out the restore later than the call, so the size is waited for and
  // printed if it never comes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry().size() == design; }, 5000)) << form.geometry().width()
                                                                                         << " x " << form.geometry().height();
  EXPECT_EQ(form.geometry().center(), screen.center());
  const QWidget* paletteBar = form.findChild<QWidget*>(QStringLiteral("paletteBar"));
  // Maps the bar's corner to screen coordinates, because the free area is given in those. The
  // whole bar has to lie inside it, not just a part.
  EXPECT_TRUE(screen.contains(QRect(paletteBar->mapToGlobal(QPoint()), paletteBar->size())));
}

TEST_F(UiTest, TheCodeSectionUsesALargeFaceWithAzerbaijaniAndCyrillicLetters) {
  // QFontInfo reports the font that was actually matched, whereas the QFont would only repeat what
  // was asked for.
  const QFontInfo code(form->codeEdit()->font());
  EXPECT_GE(code.pointSizeF(), 12.0) << code.family().toStdString();
  EXPECT_GE(QFontInfo(form->messageView()->font()).pointSizeF(), 11.0);
  // The face itself has the letters: no glyph borrowed from another font.
  const QRawFont face = QRawFont::fromFont(form->codeEdit()->font());
  ASSERT_TRUE(face.isValid());
  // Walks whole code points, and prints one in hexadecimal if the face lacks it.
  for (const char32_t letter : std::u32string_view(U"əƏğĞıİşŞçÇöÖüÜжЖщЩёЁ"))
    EXPECT_TRUE(face.supportsCharacter(letter)) << code.family().toStdString() << " lacks U+" << std::hex
                                                << unsigned(letter);
}

// Qt's own buttons and file dialogs follow the language where Qt has a
// translation for it, and are English elsewhere.
TEST_F(UiTest, QtsOwnDialogsSpeakTheLanguageWhereQtIsTranslated) {
  const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Without this file the Russian button would stay English through no doing of the window, so the
  // test is skipped rather than failed.
  if (!QFile::exists(translations + QStringLiteral("/qtbase_ru.qm")))
    GTEST_SKIP() << "Qt's Russian translation is not installed in " << translations.toStdString()
                 << " (Debian package qt6-translations-l10n)";
  // A button gets its text when the box is built, so each call builds a new box to pick up the
  // translation in force at that moment.
  const auto cancelText = [] {
    const QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
  };
  form->useLanguage(Language::Russian);
  EXPECT_EQ(cancelText(), QString::fromUtf8("Отмена"));
  form->useLanguage(Language::English);
  // Also shows that the Russian translation is taken out again on leaving Russian.
  EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
  if (!QFile::exists(translations + QStringLiteral("/qtbase_az.qm"))) {
    // Russian is switched on first on purpose: "Cancel" after the change to Azerbaijani then
    // proves that the Russian text does not linger where Qt has none for the new language.
    form->useLanguage(Language::Russian);
    form->useLanguage(Language::Azerbaijani);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
  }
}

}  // namespace
}  // namespace telvaro::testing
