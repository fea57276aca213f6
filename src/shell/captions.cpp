/*
 * Keeps the main window's texts in Azerbaijani, Russian and English as compile-time constants and
 * hands them out read-only. A caller takes a table row or a single text through an accessor, then
 * asks it for a language with In, so the language is chosen last and a switch needs no reloading.
 * The three texts of an entry stand in the same order throughout, and their place is the index
 * that In takes.
 */
#include "shell/captions.h"

namespace telvaro {

QString Trilingual::In(int language) const {
  // The test has to come before the cast below: -1 as a size_t would be a huge index far past the
  // array. In(-1) therefore gives a null string, while In(1) gives the Russian text.
  if (language < 0 || language >= kLanguageCount) return {};
  // The bytes are decoded as UTF-8, so the literals must be compiled in that encoding, or letters
  // such as ş and the Cyrillic words come out garbled.
  return QString::fromUtf8(texts[std::size_t(language)]);
}

namespace {

using T = CaptionTarget;

// A row with two names, such as Gerial1 and Gerial2, gives both the same text. The hints of the
// tool buttons repeat texts of the action rows, so a new wording for N1, for example, has to be
// made at ToolButton3 too, or the two will differ.
constexpr CaptionRow kMainWindowCaptions[] = {
    {{"Fayl1"}, T::MenuTitle, {{"Fayl", "Файл", "File"}}},
    {{"Yeniproqram1"}, T::ActionText, {{"Yeni proqram", "Новая программа", "New program"}}},
    {{"A1"}, T::ActionText, {{"Aç", "Открыть", "Open"}}},
    {{"N1"}, T::ActionText, {{"Saxla", "Сохранить", "Save"}}},
    {{"Saxlakimi1"}, T::ActionText, {{"Saxla...kimi", "Сохранить как", "Save as"}}},
    {{"apet1"}, T::ActionText, {{"Çap et", "Печать", "Print"}}},
    {{"kilkimisaxla1"}, T::ActionText, {{"Şəkil kimi saxla", "Сохранить как рисунок", "Save as picture"}}},
    {{"x1"}, T::ActionText, {{"Çıxış", "Выход", "Exit"}}},
    {{"Dznlm1"}, T::MenuTitle, {{"Düzənləmə", "Редактировать", "Edit"}}},
    {{"Gerial1", "Gerial2"}, T::ActionText, {{"Geri al", "Отменить", "Undo"}}},
    {{"Kr1", "Kr2"}, T::ActionText, {{"Köçür", "Копировать", "Copy"}}},
    {{"Ks1", "Ks2"}, T::ActionText, {{"Kəs", "Вырезать", "Cut"}}},
    {{"Yapdr1", "Yapdr2"}, T::ActionText, {{"Yapışdır", "Вставить", "Paste"}}},
    {{"Uzaqladr1", "Uzaqladr2"}, T::ActionText, {{"Uzaqlaşdır", "Удалить", "Delete"}}},
    {{"Hamsnse1", "Hamsnse2"}, T::ActionText, {{"Hamısını seç", "Выбрать все", "Select all"}}},
    {{"aldrma1"}, T::MenuTitle, {{"Çalışdırma", "Выполнить", "Run"}}},
    {{"Bala1"}, T::ActionText, {{"Çalışdır", "Старт", "Start"}}},
    {{"Dur1"}, T::ActionText, {{"Dur", "Стоп", "Stop"}}},
    {{"Senklr1"}, T::MenuTitle, {{"Seçənəklər", "Настройки", "Options"}}},
    {{"Dilseimi1"}, T::MenuTitle, {{"Dil seçimi", "Выбрать язык", "Choose language"}}},
    {{"Azrbaycan1"}, T::ActionText, {{"Azərbaycanca", "Азербайджанский", "Azerbaijani"}}},
    {{"Rusca1"}, T::ActionText, {{"Rusca", "Русский", "Russian"}}},
    {{"ngilisc1"}, T::ActionText, {{"İngiliscə", "Английский", "English"}}},
    {{"Yardm1"}, T::MenuTitle, {{"Yardım", "Помощь", "Help"}}},
    {{"Aray1"}, T::ActionText, {{"Komandalar sistemi", "Система команд", "Command system"}}},
    {{"Proqramhaqqnda1"}, T::ActionText, {{"Proqram haqqında", "О программе", "About program"}}},
    {{"ToolButton1"}, T::Hint, {{"Yeni proqram", "Новая программа", "New program"}}},
    {{"ToolButton2"}, T::Hint, {{"Aç", "Открыть", "Open"}}},
    {{"ToolButton3"}, T::Hint, {{"Saxla", "Сохранить", "Save"}}},
    {{"ToolButton5"}, T::Hint, {{"Köçür", "Копировать", "Copy"}}},
    {{"ToolButton6"}, T::Hint, {{"Kəs", "Вырезать", "Cut"}}},
    {{"ToolButton7"}, T::Hint, {{"Yapışdır", "Вставить", "Paste"}}},
    {{"ToolButton9"}, T::Hint, {{"Çalışdır", "Старт", "Start"}}},
    {{"ToolButton10"}, T::Hint, {{"Dur", "Стоп", "Stop"}}},
    {{"ToolButton15"}, T::Hint, {{"Musiqi redaktoru", "Музыкальный редактор", "Music editor"}}},
    {{"CodeAreaLbl"}, T::Label, {{"Kod bölümü", "Область кода", "Code section"}}},
    {{"MessageAreaLbl"}, T::Label, {{"Mesaj bölümü", "Область сообщений", "Message section"}}},
    {{"GraphicsAreaLbl"}, T::Label, {{"Qrafika bölümü", "Область графики", "Graphisc section"}}},
};

constexpr Trilingual kHideTurtle{{"Bağanı gizlə", "Скрыть Черепашку", "Hide Turtle"}};
constexpr Trilingual kShowTurtle{{"Bağanı göstər", "Показать Черепашку", "Show Turtle"}};
constexpr Trilingual kSaveQuestion{
    {"Kodu yadda saxlamaq istəyirsiniz?", "Вы хотите сохранить код?", "Do you want save the code?"}};
constexpr Trilingual kExitQuestion{
    {"Proqramdan çıxmaq istəyirsinizmi?", "Вы хотите выйти из программы?", "Do you want exit the program?"}};
constexpr Trilingual kYes{{"Hə", "Да", "Yes"}};
constexpr Trilingual kNo{{"Yox", "Нет", "No"}};
// %1 takes the file's name and %2 the reason, and each translation needs both. Filled with
// QString::arg, they should go in by one call with two arguments: in a chain of calls, a file name
// that itself holds %2 would be filled by the second call.
constexpr Trilingual kCannotWrite{{"\"%1\" faylını yazmaq mümkün olmadı: %2", "Не удалось записать файл \"%1\": %2",
                                   "Cannot write the file \"%1\": %2"}};
constexpr Trilingual kCannotRead{{"\"%1\" faylını oxumaq mümkün olmadı: %2", "Не удалось прочитать файл \"%1\": %2",
                                  "Cannot read the file \"%1\": %2"}};
constexpr Trilingual kNoPrinter{{"Printer quraşdırılmayıb.", "Принтер не установлен.", "No printer is installed."}};
constexpr Trilingual kPrintFailed{{"Çap etmək mümkün olmadı.", "Не удалось напечатать.", "Printing failed."}};

}  // namespace

// The span looks into the static array without copying it, so it stays valid for as long as the
// program runs.
std::span<const CaptionRow> MainWindowCaptions() { return kMainWindowCaptions; }
const Trilingual& HideTurtleCaption() { return kHideTurtle; }
const Trilingual& ShowTurtleCaption() { return kShowTurtle; }
const Trilingual& SaveQuestion() { return kSaveQuestion; }
const Trilingual& ExitQuestion() { return kExitQuestion; }
const Trilingual& YesCaption() { return kYes; }
const Trilingual& NoCaption() { return kNo; }
// The text comes with its markers still in it; they are filled after In has picked the language,
// as the words around them differ.
const Trilingual& CannotWriteFileError() { return kCannotWrite; }
const Trilingual& CannotReadFileError() { return kCannotRead; }
const Trilingual& NoPrinterError() { return kNoPrinter; }
const Trilingual& PrintFailedError() { return kPrintFailed; }

}  // namespace telvaro
