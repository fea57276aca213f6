#pragma once

#include <QString>

#include <optional>

#include "interpreter/language.h"
#include "music/melody.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace telvaro {

class DialogProvider;
class MusicPort;

// The saved melodies of the music editor: the list of the Music folders'
// melodies and the name box, with saving, deleting and exporting and the
// notices and questions they bring. The dialogs belong to `window`.
class MelodyShelf {
 public:
  MelodyShelf(QWidget& window, QListWidget& list, QLineEdit& nameEdit, MusicFolders folders, DialogProvider& dialogs,
              MusicPort& worker);

  // The language of the notices and questions.
  void SetLanguage(Language language) { language_ = language; }

  void Refresh();
  // The selected melody as the editor loads it; nothing, after a notice, when
  // none is selected or it cannot be read.
  std::optional<QString> ReadSelected();
  // Saves `melody` under the name in the name box, asking before it
  // replaces a melody; the list is refreshed unless the file could not be
  // written.
  void Save(const QString& melody);
  void DeleteSelected();
  // Plays the selected melody in the background, as a program would.
  void TestSelected(int tempo);
  void ExportSelected(int tempo);
  // Asks where to write `melody` as a MIDI file, offering `suggestedName`.
  void Export(const QString& melody, const QString& suggestedName, int tempo);
  void NoticeNoSuchMelody();

 private:
  // The selected list entry; empty (after the notice) when none is.
  QString SelectedEntry();
  void Notice(const QString& text);
  bool Confirm(const QString& text);
  QString Quoted(const QString& entry, const Translated& text) const;

  QWidget& window_;
  QListWidget& list_;
  QLineEdit& nameEdit_;
  MusicFolders folders_;
  DialogProvider& dialogs_;
  MusicPort& worker_;
  Language language_ = Language::Azerbaijani;
};

}  // namespace telvaro
