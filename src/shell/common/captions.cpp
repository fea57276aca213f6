/*
 * Holds interface texts in three languages: a table that ties control names to captions, and
 * single texts for questions, errors and file dialogs. MainWindowCaptions hands out the table with
 * rows for the individual languages added, built at its first call; the short functions at the end
 * return references to the single texts. Texts with %1 or %2 leave here unfilled, for the caller
 * to complete.
 */
#include "shell/common/captions.h"

#include <vector>

#include "shell/common/language_names.h"

namespace telvaro {

namespace {

using T = CaptionTarget;

// A row gives the control names, the part of the control that takes the caption, and the texts in
// the order Azerbaijani, Russian, English, which every entry must keep. Two names in one row, such
// as undoAction and contextUndoAction, share a caption, so a new wording reaches both. Button
// hints are rows of their own: rewording saveAction leaves the hint of saveButton as it was.
constexpr CaptionRow kMainWindowCaptions[] = {
    {{"fileMenu"}, T::MenuTitle, {{"Fayl", "Файл", "File"}}},
    {{"newAction"}, T::ActionText, {{"Yeni proqram", "Новая программа", "New program"}}},
    {{"openAction"}, T::ActionText, {{"Aç", "Открыть", "Open"}}},
    {{"saveAction"}, T::ActionText, {{"Saxla", "Сохранить", "Save"}}},
    {{"saveAsAction"}, T::ActionText, {{"Saxla...kimi", "Сохранить как", "Save as"}}},
    {{"printAction"}, T::ActionText, {{"Çap et", "Печать", "Print"}}},
    {{"savePictureAction"}, T::ActionText, {{"Şəkil kimi saxla", "Сохранить как рисунок", "Save as picture"}}},
    {{"checkClassAction"}, T::ActionText, {{"Sinfi yoxla…", "Проверить класс…", "Check a class…"}}},
    {{"exitAction"}, T::ActionText, {{"Çıxış", "Выход", "Exit"}}},
    {{"editMenu"}, T::MenuTitle, {{"Düzənləmə", "Редактировать", "Edit"}}},
    {{"undoAction", "contextUndoAction"}, T::ActionText, {{"Geri al", "Отменить", "Undo"}}},
    {{"copyAction", "contextCopyAction"}, T::ActionText, {{"Köçür", "Копировать", "Copy"}}},
    {{"cutAction", "contextCutAction"}, T::ActionText, {{"Kəs", "Вырезать", "Cut"}}},
    {{"pasteAction", "contextPasteAction"}, T::ActionText, {{"Yapışdır", "Вставить", "Paste"}}},
    {{"deleteAction", "contextDeleteAction"}, T::ActionText, {{"Uzaqlaşdır", "Удалить", "Delete"}}},
    {{"selectAllAction", "contextSelectAllAction"}, T::ActionText, {{"Hamısını seç", "Выбрать все", "Select all"}}},
    {{"showProgramMenu"}, T::MenuTitle, {{"Proqramı bu dildə göstər", "Показать программу на языке", "Show program in"}}},
    {{"runMenu"}, T::MenuTitle, {{"Çalışdırma", "Выполнить", "Run"}}},
    {{"runAction"}, T::ActionText, {{"Çalışdır", "Старт", "Start"}}},
    {{"stopAction"}, T::ActionText, {{"Dur", "Стоп", "Stop"}}},
    {{"optionsMenu"}, T::MenuTitle, {{"Seçənəklər", "Настройки", "Options"}}},
    {{"languageMenu"}, T::MenuTitle, {{"Dil seçimi", "Выбрать язык", "Choose language"}}},
    {{"helpMenu"}, T::MenuTitle, {{"Yardım", "Помощь", "Help"}}},
    {{"commandSystemAction"}, T::ActionText, {{"Komandalar sistemi", "Система команд", "Command system"}}},
    {{"aboutAction"}, T::ActionText, {{"Proqram haqqında", "О программе", "About the program"}}},
    {{"newButton"}, T::Hint, {{"Yeni proqram", "Новая программа", "New program"}}},
    {{"openButton"}, T::Hint, {{"Aç", "Открыть", "Open"}}},
    {{"saveButton"}, T::Hint, {{"Saxla", "Сохранить", "Save"}}},
    {{"copyButton"}, T::Hint, {{"Köçür", "Копировать", "Copy"}}},
    {{"cutButton"}, T::Hint, {{"Kəs", "Вырезать", "Cut"}}},
    {{"pasteButton"}, T::Hint, {{"Yapışdır", "Вставить", "Paste"}}},
    {{"runButton"}, T::Hint, {{"Çalışdır", "Старт", "Start"}}},
    {{"stopButton"}, T::Hint, {{"Dur", "Стоп", "Stop"}}},
    {{"musicEditorButton"}, T::Hint, {{"Musiqi redaktoru", "Музыкальный редактор", "Music editor"}}},
    {{"codeLabel"}, T::Label, {{"Kod bölümü", "Область кода", "Code section"}}},
    {{"messageLabel"}, T::Label, {{"Mesaj bölümü", "Область сообщений", "Message section"}}},
    {{"graphicsLabel"}, T::Label, {{"Qrafika bölümü", "Область графики", "Graphics section"}}},
};

// No row of the table holds these two captions, so applying the rows does not set them.
constexpr Translated kHideTurtle{{"Bağanı gizlə", "Скрыть Черепашку", "Hide Turtle"}};
constexpr Translated kShowTurtle{{"Bağanı göstər", "Показать Черепашку", "Show Turtle"}};
constexpr Translated kSaveQuestion{
    {"Kodu yadda saxlamaq istəyirsiniz?", "Вы хотите сохранить код?", "Do you want to save the code?"}};
constexpr Translated kExitQuestion{
    {"Proqramdan çıxmaq istəyirsinizmi?", "Вы хотите выйти из программы?", "Do you want to exit the program?"}};
constexpr Translated kRestoreQuestion{
    {"Saxlanılmamış kodun ehtiyat nüsxəsi tapıldı. Onu bərpa etmək istəyirsiniz?",
     "Найдена резервная копия несохранённого кода. Вы хотите восстановить её?",
     "A backup copy of unsaved code was found. Do you want to restore it?"}};
constexpr Translated kYes{{"Hə", "Да", "Yes"}};
constexpr Translated kNo{{"Yox", "Нет", "No"}};
// %1 is the file's name and %2 the reason; each translation needs both markers. With QString::arg
// both belong in one call: if they are filled one after the other, a file named "a%2.txt" brings
// in a second %2, and the reason lands inside the name too.
constexpr Translated kCannotWrite{{"\"%1\" faylını yazmaq mümkün olmadı: %2", "Не удалось записать файл \"%1\": %2",
                                   "Cannot write the file \"%1\": %2"}};
constexpr Translated kCannotRead{{"\"%1\" faylını oxumaq mümkün olmadı: %2", "Не удалось прочитать файл \"%1\": %2",
                                  "Cannot read the file \"%1\": %2"}};
// Here %2 is a size limit and not a reason. The unit is part of the text, so the number has to be
// in KB, and a file of exactly that size is still described as allowed.
constexpr Translated kProgramTooLarge{
    {"\"%1\" faylı açılmadı: proqram faylı %2 KB-dan böyük ola bilməz.",
     "Файл \"%1\" не открыт: файл программы может быть не больше %2 КБ.",
     "The file \"%1\" was not opened: a program file can be at most %2 KB."}};
constexpr Translated kClassFolderTitle{{"Sinfin proqramları olan qovluğu seçin", "Выберите папку с программами класса",
                                         "Choose the folder of the class's programs"}};
constexpr Translated kModelQuestion{{"Rəsmlər nümunə proqramın rəsmi ilə müqayisə edilsin?",
                                     "Сравнить рисунки с рисунком программы-образца?",
                                     "Compare the drawings with a model program's drawing?"}};
// %1 is the running count and %2 the total: 3 and 25 give "Checking the programs: 3 of 25".
constexpr Translated kClassProgress{{"Proqramlar yoxlanılır: %1 / %2", "Проверка программ: %1 из %2",
                                     "Checking the programs: %1 of %2"}};
constexpr Translated kCancel{{"İmtina", "Отмена", "Cancel"}};
constexpr Translated kCannotReadFolder{{"\"%1\" qovluğunu oxumaq mümkün olmadı: %2", "Не удалось прочитать папку \"%1\": %2",
                                        "Cannot read the folder \"%1\": %2"}};
// %1 is the program and %2 the reason it did not start, the same order as in the file errors.
constexpr Translated kCannotRun{{"\"%1\" proqramını işə salmaq mümkün olmadı: %2", "Не удалось запустить программу \"%1\": %2",
                                 "Cannot start the program \"%1\": %2"}};
constexpr Translated kNoPrinter{{"Printer quraşdırılmayıb.", "Принтер не установлен.", "No printer is installed."}};
// In a Qt file dialog filter the pattern in parentheses selects the files, so it stays the same in
// each language; only the words before it are translated.
constexpr Translated kPngPicture{{"PNG şəkli (*.png)", "Рисунок PNG (*.png)", "PNG picture (*.png)"}};
constexpr Translated kSvgPicture{{"SVG vektor şəkli (*.svg)", "Векторный рисунок SVG (*.svg)",
                                  "SVG vector picture (*.svg)"}};
// Has no marker for a reason, unlike the file errors: the text is complete as it stands.
constexpr Translated kPrintFailed{{"Çap etmək mümkün olmadı.", "Не удалось напечатать.", "Printing failed."}};

}  // namespace

// The span points into a local static that is filled once, at the first call, and not changed
// afterwards, so it stays valid for later use while the program runs.
std::span<const CaptionRow> MainWindowCaptions() {
  // The two menus of the languages hold an item per language, named after
  // it; their rows follow the menu's own.
  static const std::vector<CaptionRow> rows = [] {
    std::vector<CaptionRow> made;
    for (const CaptionRow& row : kMainWindowCaptions) {
      made.push_back(row);
      // The first name identifies the row. Comparing views compares the characters; comparing the
      // bare pointers would compare addresses.
      const QLatin1StringView control(row.controls[0]);
      const bool showProgram = control == QLatin1StringView("showProgramMenu");
      // The row itself is already copied by now, so skipping here only leaves out the language
      // items. Renaming either menu in the table without changing the name here would lose its
      // items without an error.
      if (!showProgram && control != QLatin1StringView("languageMenu")) continue;
      for (const Language language : kLanguages) {
        const LanguageObjectNames& names = ObjectNamesOf(language);
        // The same loop serves both menus; only the object name differs, so showProgramMenu is
        // followed by the showProgramAction rows and languageMenu by the useAction rows, in the
        // order of kLanguages. The second name is null because these items have no counterpart in
        // a context menu row.
        made.push_back({{showProgram ? names.showProgramAction : names.useAction, nullptr},
                        T::ActionText,
                        LanguageName(language)});
      }
    }
    return made;
  }();
  return rows;
}
// The constants have internal linkage, so other source files reach them through these functions.
// The references stay valid for the whole run, as the constants have static storage.
const Translated& HideTurtleCaption() { return kHideTurtle; }
const Translated& ShowTurtleCaption() { return kShowTurtle; }
const Translated& SaveQuestion() { return kSaveQuestion; }
const Translated& ExitQuestion() { return kExitQuestion; }
const Translated& RestoreQuestion() { return kRestoreQuestion; }
const Translated& YesCaption() { return kYes; }
const Translated& NoCaption() { return kNo; }
const Translated& CannotWriteFileError() { return kCannotWrite; }
const Translated& CannotReadFileError() { return kCannotRead; }
const Translated& ProgramTooLargeError() { return kProgramTooLarge; }
const Translated& NoPrinterError() { return kNoPrinter; }
const Translated& PngPictureFilter() { return kPngPicture; }
const Translated& SvgPictureFilter() { return kSvgPicture; }
const Translated& ClassFolderTitle() { return kClassFolderTitle; }
const Translated& ModelQuestion() { return kModelQuestion; }
const Translated& ClassProgress() { return kClassProgress; }
const Translated& CancelCaption() { return kCancel; }
const Translated& CannotReadFolderError() { return kCannotReadFolder; }
const Translated& CannotRunError() { return kCannotRun; }
const Translated& PrintFailedError() { return kPrintFailed; }

}  // namespace telvaro
