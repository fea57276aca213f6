/*
 * Holds the music editor's texts as constants, each in Azerbaijani, Russian and English in that
 * order, and hands them out by reference. They live as long as the program, so a caller may keep a
 * reference and choose the language later with In(). The caption table is keyed by object name:
 * the window's ApplyLanguage looks up the control of each row and passes over a name it does not
 * find.
 */
#include "shell/music_editor/music_captions.h"

namespace telvaro {

namespace {

// The names must match those given in music_editor_window.cpp. Several label rows do double duty
// there: their texts are read back as the accessible names of the sliders, lists and buttons
// beside them.
constexpr MusicCaption kMusicEditorCaptions[] = {
    {kMusicEditorObjectName, {{"Musiqi redaktoru", "Музыкальный редактор", "Music editor"}}},
    {"pauseKey", {{"Pauza", "Пауза", "Pause"}}},
    {"noteSectionLabel", {{"Not bölümü", "Область нот", "Note section"}}},
    {"volumeLabel", {{"Səsin yüksəkliyi", "Громкость", "Volume bar"}}},
    {"playLabel", {{"Başla", "Старт", "Start"}}},
    {"stopLabel", {{"Dur", "Стоп", "Stop"}}},
    {"rateLabel", {{"Melodiyanın sürəti", "Скорость мелодии", "Melody speed"}}},
    {"savedMelodiesLabel", {{"Yadda saxlanılmış melodiyalar", "Сохраненные мелодии", "Saved melodies"}}},
    {"melodyNameLabel", {{"Melodiyanın adı", "Название мелодии", "Melody name"}}},
    {"openMelodyButton", {{"Melodiyanı aç", "Открыть мелодию", "Open melody"}}},
    {"saveMelodyButton", {{"Yadda saxla", "Сохранить мелодию", "Save melody"}}},
    {"deleteMelodyButton", {{"Melodiyanı sil", "Удалить мелодию", "Delete melody"}}},
};

// The caption tells what the next click does, not what shows now.
constexpr Translated kHideSymbols{{"Simvolları gizlə", "Скрыть символы", "Hide symbols"}};
constexpr Translated kShowSymbols{{"Simvolları göstər", "Отобразить символы", "Show symbols"}};

constexpr Translated kOk{{"Oldu", "Ok", "Ok"}};
constexpr Translated kNoSelection{{"Siyahıdan melodiya seçin", "Выберите мелодию из списка", "Select a melody from the list"}};
// Also shown when a file could be read but the model's Load returned false for its text.
constexpr Translated kNoSuchMelody{{"Belə bir melodiya yoxdur", "Такой мелодии не существует", "No such melody exists"}};
constexpr Translated kOverwrite{{"Bu adda melodiya mövcuddur. Üzərinə yazılsın?",
                                 "Мелодия с таким именем уже существует. Заменить?",
                                 "There is a melody with this name. Overwrite?"}};
constexpr Translated kSaved{{"Melodiya yadda saxlanıldı", "Мелодия была сохранена", "Melody has been saved"}};
// Worded to read on from a name: for the entry Song the Azerbaijani question is "Song" melodiyası
// silinsin?
constexpr Translated kDeleteQuestion{{"melodiyası silinsin?", "удалить мелодию?", "delete the melody?"}};
constexpr Translated kDeleteFailed{{"melodiyasının silinməsi mümkün olmadı. Təkrar yoxlayın",
                                    "не удалось удалить мелодию. Попробуйте еще раз",
                                    "it was impossible to delete the melody. Try again"}};
constexpr Translated kMissing{{"adlı melodiya mövcud deyil", "мелодия не существует с таким именем",
                               "melody does not exist with this name"}};

// Names the cases that LeavesMusicFolder in melody_shelf.cpp refuses, so a change to that check
// needs a change here in all three languages.
constexpr Translated kRefusedName{
    {"Melodiyanın adında \"/\" və \"\\\" ola bilməz, ad \".\" və ya \"..\" da ola bilməz. Başqa ad yazın.",
     "Название мелодии не может содержать \"/\" и \"\\\" и не может быть \".\" или \"..\". Введите другое название.",
     "A melody name cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\". Type another name."}};
// Chosen when the writable folder lacks the melody but the search through the folders still finds
// it; kMissing is for one found in neither way.
constexpr Translated kReadOnlyMelody{{"melodiyası yalnız oxumaq üçündür, onu silmək olmaz",
                                      "мелодия доступна только для чтения, её нельзя удалить",
                                      "melody is read-only and cannot be deleted"}};
constexpr Translated kExportMidi{
    {"MIDI faylı kimi ixrac et…", "Экспортировать как MIDI-файл…", "Export as MIDI file…"}};
constexpr Translated kNoteLength{{"Notun uzunluğu", "Длительность ноты", "Note length"}};

}  // namespace

// The span takes its length from the array, so a new row needs no count changed.
std::span<const MusicCaption> MusicEditorCaptions() { return kMusicEditorCaptions; }
const Translated& HideSymbolsCaption() { return kHideSymbols; }
const Translated& ShowSymbolsCaption() { return kShowSymbols; }
const Translated& OkCaption() { return kOk; }
const Translated& NoMelodySelectedNotice() { return kNoSelection; }
const Translated& NoSuchMelodyNotice() { return kNoSuchMelody; }
const Translated& OverwriteMelodyQuestion() { return kOverwrite; }
const Translated& MelodySavedNotice() { return kSaved; }
const Translated& DeleteMelodyQuestion() { return kDeleteQuestion; }
const Translated& DeleteMelodyFailedNotice() { return kDeleteFailed; }
const Translated& MissingMelodyNotice() { return kMissing; }
const Translated& RefusedMelodyNameNotice() { return kRefusedName; }
const Translated& ReadOnlyMelodyNotice() { return kReadOnlyMelody; }
const Translated& ExportMidiCaption() { return kExportMidi; }
const Translated& NoteLengthName() { return kNoteLength; }

}  // namespace telvaro
