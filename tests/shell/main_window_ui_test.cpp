// Captions, languages, the palette bar, the turtle item, the coordinate
// display and the editing commands of the main window.

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "shell/captions.h"
#include "shell/color_button.h"
#include "shell/drawing_panel.h"
#include "shell/shell_fixture.h"
#include "turtle/palette.h"
#include "turtle/turtle.h"

namespace telvaro::testing {
namespace {

using UiTest = ShellTest;

// What a caption row's control shows now, read from the control itself.
QString Shown(const TForm1& form, const char* control, CaptionTarget target) {
  // A control that is not found gives a marked text such as "<no menu>" instead of a null pointer,
  // so a renamed or removed control fails as an ordinary mismatch and the remaining captions are
  // still checked.
  const QString name = QLatin1StringView(control);
  switch (target) {
    case CaptionTarget::MenuTitle: {
      const auto* menu = form.findChild<QMenu*>(name);
      return menu ? menu->title() : QStringLiteral("<no menu>");
    }
    case CaptionTarget::ActionText: {
      const auto* action = form.findChild<QAction*>(name);
      return action ? action->text() : QStringLiteral("<no action>");
    }
    case CaptionTarget::Hint: {
      const auto* button = form.findChild<QToolButton*>(name);
      return button ? button->toolTip() : QStringLiteral("<no button>");
    }
    case CaptionTarget::Label: {
      const auto* label = form.findChild<QLabel*>(name);
      return label ? label->text() : QStringLiteral("<no label>");
    }
  }
  return {};
}

// Compares each control in the caption table with the table's text for the language: 0 is
// Azerbaijani, 1 Russian and 2 English. The turtle item's text also depends on whether the turtle
// is visible, so tests read it separately through TurtleItem.
void ExpectLanguage(const TForm1& form, int language) {
  for (const CaptionRow& row : MainWindowCaptions())
    for (const char* control : row.controls) {
      // A row's list of controls may have empty places, which name nothing to look up.
      if (!control) continue;
      EXPECT_EQ(Shown(form, control, row.target), row.text.In(language)) << control;
    }
}

QString TurtleItem(const TForm1& form) { return form.Action(QStringLiteral("Baangstr1"))->text(); }

TEST_F(UiTest, StartsInAzerbaijani) {
  ExpectLanguage(*form, 0);
  EXPECT_EQ(form->UiLanguage(), 0);
  // ExpectLanguage takes its expected texts from the caption table, so a wrong entry there would
  // pass it. These literal texts pin a few captions independently.
  EXPECT_EQ(form->Action(QStringLiteral("Saxlakimi1"))->text(), QStringLiteral("Saxla...kimi"));
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("ToolButton7"))->toolTip(), QString::fromUtf8("Yapışdır"));
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı gizlə"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Telvaro"));
}

TEST_F(UiTest, SwitchingLanguagesAndBackRestoresEveryCaption) {
  // The first switch goes through a tool button and the next two through menu actions, so both
  // ways in are covered. Ending on language 0 shows that captions are set again and not just left
  // as they were at the start.
  QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("ToolButton13")), Qt::LeftButton);
  EXPECT_EQ(form->UiLanguage(), 1);
  ExpectLanguage(*form, 1);
  EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("Fayl1"))->title(), QString::fromUtf8("Файл"));
  Trigger("ngilisc1");
  ExpectLanguage(*form, 2);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("GraphicsAreaLbl"))->text(), QStringLiteral("Graphisc section"));
  Trigger("Azrbaycan1");
  ExpectLanguage(*form, 0);
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı gizlə"));
}

TEST_F(UiTest, LanguageButtonsNameTheirLanguage) {
  form->Rusca1Click();
  // The hint naming a language is itself translated: in Russian the Azerbaijani button reads in
  // Russian, not in Azerbaijani.
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("ToolButton12"))->toolTip(),
            QString::fromUtf8("Азербайджанский"));
  EXPECT_EQ(form->findChild<QToolButton*>(QStringLiteral("ToolButton14"))->toolTip(), QString::fromUtf8("Английский"));
}

TEST_F(UiTest, TurtleItemTogglesAndFollowsTheLanguage) {
  Trigger("Baangstr1");
  EXPECT_FALSE(form->GetTurtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QString::fromUtf8("Bağanı göstər"));
  form->ngilisc1Click();
  // The turtle is still hidden, so the switch must pick the "show" text of the new language, not
  // the text the item has at the start.
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
  // The program's showturtle leaves the item's text alone; a click turns
  // the visibility over again.
  Run(QStringLiteral("showturtle"));
  EXPECT_TRUE(form->GetTurtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
  // The turtle is visible now although the item offers to show it. The click goes by the turtle's
  // real state and hides it, and the text then fits a hidden turtle, so it reads the same as
  // before.
  Trigger("Baangstr1");
  EXPECT_FALSE(form->GetTurtle().Visible());
  EXPECT_EQ(TurtleItem(*form), QStringLiteral("Show Turtle"));
}

TEST_F(UiTest, PaletteButtonsShowThePalette) {
  for (int i = 0; i < TForm1::kPaletteButtons; ++i) {
    TColorButton* button = form->ColorButton(i);
    EXPECT_EQ(button->text(), QString::number(i));
    EXPECT_EQ(button->BackColor(), QColor(Palette()[std::size_t(i)]));
    // Equal colours mean that pointing at a palette button does not change how it looks.
    EXPECT_EQ(button->HoverColor(), button->BackColor());
    // Buttons are 25 pixels wide with gaps of 6, hence the step of 31: button 4 starts at 4 + 31 *
    // 4 = 128.
    EXPECT_EQ(button->geometry(), QRect(4 + 31 * i, 0, 25, 25));
  }
}

TEST_F(UiTest, PaletteButtonInsertsThePenColourStatementOfTheLanguage) {
  struct Case {
    void (TForm1::*language)();
    QString code;
  };
  const Case cases[] = {
      {&TForm1::Azrbaycan1Click, QString::fromUtf8("qələminrəngi 4 ")},
      {&TForm1::Rusca1Click, QString::fromUtf8("цветпера 4 ")},
      {&TForm1::ngilisc1Click, QStringLiteral("pencolor 4 ")},
  };
  for (const Case& c : cases) {
    SetCode(QString());
    (form.get()->*c.language)();
    // The focus is put on a palette button first, so the check below shows that the click itself
    // brings it back to the code section.
    form->ColorButton(0)->setFocus();
    QTest::mouseClick(form->ColorButton(4), Qt::LeftButton);
    EXPECT_EQ(Code(), c.code);
    EXPECT_EQ(form->focusWidget(), form->RichEdit1());
    EXPECT_FALSE(form->CodeSaved());
  }
}

TEST_F(UiTest, PaletteInsertionGoesInFrontOfTheSelectionAndKeepsIt) {
  form->ngilisc1Click();
  SetCode(QStringLiteral("forward 10"));
  QTextCursor cursor = form->RichEdit1()->textCursor();
  // "forward " is 8 characters long, so positions 8 to 10 select the "10".
  cursor.setPosition(8);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  form->RichEdit1()->setTextCursor(cursor);
  QTest::mouseClick(form->ColorButton(12), Qt::LeftButton);
  // The statement goes in at 8, the start of the selection, and not at the cursor's end of it, 10.
  // The selected "10" is not replaced, as it would be by typing.
  EXPECT_EQ(Code(), QStringLiteral("forward pencolor 12 10"));
  EXPECT_EQ(form->RichEdit1()->textCursor().position(), 0);
  // One edit: Undo takes the inserted piece away again.
  Trigger("Gerial1");
  EXPECT_EQ(Code(), QStringLiteral("forward 10"));
}

TEST_F(UiTest, EditingCommandsWorkOnTheCodeSectionWhateverHasTheFocus) {
  SetCode(QStringLiteral("pendown forward 10"));
  form->AddMessage(QStringLiteral("• message"));
  // The message section is filled, wholly selected and given the focus as a decoy: a command that
  // followed the focus would copy or delete the message instead of the code.
  form->RichEdit2()->selectAll();
  QTextCursor cursor = form->RichEdit1()->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  form->RichEdit1()->setTextCursor(cursor);
  form->RichEdit2()->setFocus();

  // Actions ending in 1 belong to the Edit menu and those ending in 2 to the context menu. Both
  // kinds are used in this test and must act on the same text.
  Trigger("Kr1");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pendown"));
  Trigger("Ks1");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10"));
  // The cut left the cursor at the start; moving it to the end shows that Paste inserts at the
  // cursor.
  form->RichEdit1()->moveCursor(QTextCursor::End);
  Trigger("Yapdr2");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  Trigger("Hamsnse1");
  Trigger("Uzaqladr1");
  EXPECT_EQ(Code(), QString());
  // One Undo brings back the whole deleted text, so the deletion counts as a single edit.
  Trigger("Gerial2");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  // Delete with nothing selected deletes nothing.
  form->RichEdit1()->moveCursor(QTextCursor::End);
  Trigger("Uzaqladr2");
  EXPECT_EQ(Code(), QStringLiteral(" forward 10pendown"));
  EXPECT_EQ(form->RichEdit2()->toPlainText(), QString::fromUtf8("• message"));
}

TEST_F(UiTest, MenusAndContextMenuListTheirItemsInOrder) {
  // Lists a menu as object names, with "-" for a separator. An entry that opens a submenu is
  // listed by the submenu's name, as its own action need not have one.
  const auto names = [&](const char* menu) {
    QStringList list;
    for (QAction* a : form->findChild<QMenu*>(QLatin1StringView(menu))->actions())
      list.append(a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    return list;
  };
  EXPECT_EQ(names("Fayl1"),
            QStringList({"Yeniproqram1", "A1", "-", "N1", "Saxlakimi1", "-", "apet1", "kilkimisaxla1", "-", "x1"}));
  EXPECT_EQ(names("Dznlm1"), QStringList({"Gerial1", "-", "Kr1", "Ks1", "Yapdr1", "Uzaqladr1", "-", "Hamsnse1"}));
  // The context menu has actions of its own, in the same order as the Edit menu, so a change to
  // one list has to be made in the other too.
  EXPECT_EQ(names("PopupMenu1"), QStringList({"Gerial2", "-", "Kr2", "Ks2", "Yapdr2", "Uzaqladr2", "-", "Hamsnse2"}));
  EXPECT_EQ(names("aldrma1"), QStringList({"Bala1", "Dur1", "-", "Baangstr1"}));
  EXPECT_EQ(names("Senklr1"), QStringList({"Dilseimi1"}));
  EXPECT_EQ(names("Dilseimi1"), QStringList({"Azrbaycan1", "Rusca1", "ngilisc1"}));
}

TEST_F(UiTest, ToolBarPicturesAreThere) {
  for (const char* name :
       {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton9",
        "ToolButton10", "ToolButton12", "ToolButton13", "ToolButton14", "ToolButton15"}) {
    const auto* button = form->findChild<QToolButton*>(QLatin1StringView(name));
    ASSERT_NE(button, nullptr) << name;
    // The pixmap is asked for because an icon made from a missing picture file is not null itself;
    // only its pixmap is.
    EXPECT_FALSE(button->icon().pixmap(32, 32).isNull()) << name;
    EXPECT_EQ(button->size(), QSize(39, 40)) << name;
  }
  EXPECT_FALSE(form->windowIcon().isNull());
}

TEST_F(UiTest, MouseOverTheCanvasShowsItsCoordinatesWhileNoProgramRuns) {
  DrawingPanel* panel = form->Panel3();
  // Mouse positions are relative to the panel, while the labels count from the canvas's top left
  // corner, so the origin is added here and must be taken off again by the window.
  QTest::mouseMove(panel, DrawingPanel::kCanvasOrigin + QPoint(10, 20));
  EXPECT_EQ(form->CoordXLbl()->text(), QStringLiteral("X: 10"));
  EXPECT_EQ(form->CoordYLbl()->text(), QStringLiteral("Y: 20"));
  QTest::mouseMove(panel, DrawingPanel::kCanvasOrigin);
  EXPECT_EQ(form->CoordXLbl()->text(), QStringLiteral("X: 0"));
  EXPECT_EQ(form->CoordYLbl()->text(), QStringLiteral("Y: 0"));
}

TEST_F(UiTest, TheTurtleStartsInTheMiddleOfThePanelAndLaterResizesKeepTheDrawing) {
  const QSize panel = form->Panel3()->size();
  EXPECT_EQ(form->GetTurtle().PanelSize(), panel);
  // Halves are rounded down: a panel 301 pixels wide puts the turtle at 150.
  EXPECT_EQ(form->GetTurtle().TurtlePoint(), QPoint(panel.width() / 2, panel.height() / 2));
  // Two more size changes use up the resets of the start.
  form->resize(form->size() + QSize(40, 30));
  // Lets the size change reach the panel before the next one, so that each counts separately.
  QTest::qWait(20);
  form->resize(form->size() + QSize(40, 30));
  QTest::qWait(20);
  Run(QStringLiteral("pendown forward 30"));
  const QPoint turtle = form->GetTurtle().TurtlePoint();
  // Smaller this time, by more than the last step had added, to show that shrinking neither moves
  // the turtle nor clears the canvas.
  form->resize(form->size() - QSize(60, 60));
  QTest::qWait(20);
  EXPECT_EQ(form->GetTurtle().TurtlePoint(), turtle);
  // The turtle went 30 pixels up and y grows downwards, so 15 below it is the middle of the line
  // it drew.
  EXPECT_EQ(form->GetTurtle().Canvas().pixel(turtle + QPoint(0, 15)), qRgb(0, 0, 0));
  EXPECT_EQ(form->GetTurtle().PanelSize(), form->Panel3()->size());
}

}  // namespace
}  // namespace telvaro::testing
