#include "shell/music_editor/music_captions.h"

namespace telvaro {

namespace {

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

constexpr Trilingual kHideSymbols{{"Simvolları gizlə", "Скрывать символы", "Hide symbols"}};
constexpr Trilingual kShowSymbols{{"Simvolları göstər", "Отобразить символы", "Show symbols"}};

constexpr Trilingual kOk{{"Oldu", "Ok", "Ok"}};
constexpr Trilingual kNoSelection{{"Siyahıdan melodiya seçin", "Выберите мелодию из списка", "Select melody from the list"}};
constexpr Trilingual kNoSuchMelody{{"Belə bir melodiya yoxdur", "Такой мелодии не существует", "No such melody exist"}};
constexpr Trilingual kOverwrite{{"Bu adda melodiya mövcuddur. Üzərinə yazılsın?",
                                 "Мелодия с таким именем уже существует. Заменить?",
                                 "There is melody with this name. Overwrite?"}};
constexpr Trilingual kSaved{{"Melodiya yadda saxlanıldı", "Мелодия была сохранена", "Melody has been saved"}};
constexpr Trilingual kDeleteQuestion{{"melodiyası silinsin?", "удалить мелодию?", "delete the melody?"}};
constexpr Trilingual kDeleteFailed{{"melodiyasının silinməsi mümkün olmadı. Təkrar yoxlayın",
                                    "не удалось удалить мелодию. Попробуйте еще раз",
                                    "it was impossible to delete the melody. Try again"}};
constexpr Trilingual kMissing{{"adlı melodiya mövcud deyil", "мелодия не существует с таким именем",
                               "melody doesn't exists with this name"}};

constexpr Trilingual kRefusedName{
    {"Melodiyanın adında \"/\" və \"\\\" ola bilməz, ad \".\" və ya \"..\" da ola bilməz. Başqa ad yazın.",
     "Название мелодии не может содержать \"/\" и \"\\\" и не может быть \".\" или \"..\". Введите другое название.",
     "A melody name cannot contain \"/\" or \"\\\" and cannot be \".\" or \"..\". Type another name."}};
constexpr Trilingual kReadOnlyMelody{{"melodiyası yalnız oxumaq üçündür, onu silmək olmaz",
                                      "мелодия доступна только для чтения, её нельзя удалить",
                                      "melody is read-only and cannot be deleted"}};
constexpr Trilingual kExportMidi{
    {"MIDI faylı kimi ixrac et…", "Экспортировать как MIDI-файл…", "Export as MIDI file…"}};
constexpr Trilingual kNoteLength{{"Notun uzunluğu", "Длительность ноты", "Note length"}};

}  // namespace

std::span<const MusicCaption> MusicEditorCaptions() { return kMusicEditorCaptions; }
const Trilingual& HideSymbolsCaption() { return kHideSymbols; }
const Trilingual& ShowSymbolsCaption() { return kShowSymbols; }
const Trilingual& OkCaption() { return kOk; }
const Trilingual& NoMelodySelectedNotice() { return kNoSelection; }
const Trilingual& NoSuchMelodyNotice() { return kNoSuchMelody; }
const Trilingual& OverwriteMelodyQuestion() { return kOverwrite; }
const Trilingual& MelodySavedNotice() { return kSaved; }
const Trilingual& DeleteMelodyQuestion() { return kDeleteQuestion; }
const Trilingual& DeleteMelodyFailedNotice() { return kDeleteFailed; }
const Trilingual& MissingMelodyNotice() { return kMissing; }
const Trilingual& RefusedMelodyNameNotice() { return kRefusedName; }
const Trilingual& ReadOnlyMelodyNotice() { return kReadOnlyMelody; }
const Trilingual& ExportMidiCaption() { return kExportMidi; }
const Trilingual& NoteLengthName() { return kNoteLength; }

}  // namespace telvaro
