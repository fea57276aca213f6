#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "interpreter/language.h"
#include "music/melody.h"
#include "music/symbol_view_model.h"
#include "shell/music_editor/melody_shelf.h"
#include "shell/music_editor/piano_keys.h"
#include "shell/music_editor/symbol_view.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace telvaro {

class ColorButton;
class DialogProvider;
class MidiSink;
class MusicPort;

// The music editor: a piano of 36 keys and a Pause key, the melody as a line
// of note symbols, playback that marks each symbol and key as it sounds, and
// the saved melodies of the Music folders.
//
// A note sounds for its length while the window goes on repainting. Clicks
// and key presses that arrive meanwhile wait in a queue and are handled
// after the note's end, in their order, as if the window had been busy for
// the note; so a Stop during playback takes effect at the next note. The
// bars and the lists are not held back: they work during playback.
class MusicEditorWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTestTempo = 240;

  // `sink` sounds the notes entered and played here; `worker` plays the
  // hidden test button's melody in the background, as programs' melodies
  // play; `folders` hold the saved melodies.
  MusicEditorWindow(MidiSink& sink, MusicPort& worker, MusicFolders folders, DialogProvider& dialogs,
                    QWidget* parent = nullptr);
  ~MusicEditorWindow() override;

  const QString& Melody() const { return model_.Melody(); }
  const QString& Symbols() const { return model_.Symbols(); }
  // Not playing (Stop makes it so at once, before playback notices).
  bool Idle() const { return idle_; }
  bool Playing() const { return playing_; }
  // A note or a rest is sounding; input waits for its end.
  bool NoteSounding() const { return soundingNote_ >= 0; }
  Language UiLanguage() const { return language_; }
  bool SymbolsShown() const { return symbolsShown_; }

  SymbolView* symbolView() const { return symbolView_; }
  ColorButton* pianoKey(int note) const;
  ColorButton* pauseKey() const { return pauseKey_; }
  QListWidget* durationList() const { return durationList_; }
  QSlider* volumeBar() const { return volumeBar_; }
  QSlider* rateBar() const { return rateBar_; }
  QLabel* volumeValueLabel() const { return volumeValue_; }
  QLabel* rateValueLabel() const { return rateValue_; }
  QPushButton* playButton() const { return playButton_; }
  QPushButton* stopButton() const { return stopButton_; }
  QPushButton* testButton() const { return testButton_; }
  QPushButton* symbolsButton() const { return symbolsButton_; }
  QListWidget* melodyList() const { return melodyList_; }
  QLineEdit* nameEdit() const { return nameEdit_; }
  QPushButton* openButton() const { return openButton_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* deleteButton() const { return deleteButton_; }
  // "Export as MIDI file…" of the symbol view's and of the list's menu.
  QAction* exportMelodyAction() const { return exportMelodyAction_; }
  QAction* exportListedAction() const { return exportListedAction_; }

 public slots:
  void ApplyLanguage(Language language);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct PendingInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    std::function<void()> action;
  };

  void BuildControls();
  void BuildPiano();
  void BuildPlayer();
  void BuildMelodyFiles();
  // Clicks of the window's buttons wait for the sounding note to end.
  void ConnectClick(QPushButton* button, void (MusicEditorWindow::*handler)());
  void WhenNoteEnds(std::function<void()> action);
  bool MustWait() const;
  // The bars and the lists answer at once, also while a note sounds (a drag
  // is a stream of moves that cannot wait); only what enters notes waits.
  bool WorksDuringNote(QWidget* receiver, QEvent* event) const;
  // Handles what waited for the note, in order, until one of them starts
  // another note.
  void ReplayPendingInput();
  bool PreviewKey(QWidget* receiver, QKeyEvent* event);

  void EnterNote(int note);
  void StartNote(int note, int milliseconds);
  void noteEnded();
  void SilenceNote();
  void PlayStep();
  void FinishPlayback();
  void MelodyChanged();
  void editKeyPressed(SymbolView::EditKey key);

  void play();
  void stop();
  void toggleSymbols();
  // The symbols button names what it would do next.
  void CaptionSymbolsButton();
  void ShowKeyLabels(bool show);
  void volumeChanged(int position);
  void openMelody();
  void saveMelody();
  void deleteMelody();
  void testMelody();
  void exportMelody();
  void exportListed();

  MidiSink& sink_;
  Language language_ = Language::Azerbaijani;
  SymbolViewModel model_;

  SymbolView* symbolView_ = nullptr;
  QPushButton* symbolsButton_ = nullptr;
  QListWidget* durationList_ = nullptr;
  std::array<ColorButton*, kHighestPianoNote - kLowestPianoNote + 1> pianoKeys_{};
  ColorButton* pauseKey_ = nullptr;
  QLabel* volumeValue_ = nullptr;
  QSlider* volumeBar_ = nullptr;
  QPushButton* playButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* testButton_ = nullptr;
  QLabel* rateValue_ = nullptr;
  QSlider* rateBar_ = nullptr;
  QListWidget* melodyList_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QAction* exportMelodyAction_ = nullptr;
  QAction* exportListedAction_ = nullptr;
  std::unique_ptr<MelodyShelf> shelf_;

  bool idle_ = true;
  bool symbolsShown_ = false;

  // The sounding note: -1 none, 0 a rest, else its number.
  int soundingNote_ = -1;
  QTimer noteTimer_;
  std::deque<PendingInput> pending_;
  bool replaying_ = false;
  // The key let go last, to tell a repeat from a new press.
  struct KeyRelease {
    Qt::Key key = Qt::Key_unknown;
    quint64 timestamp = 0;
  } lastRelease_;

  // Editor playback: a copy of the melody taken at Play, walked group by
  // group; the generation tells a playback started from the queue apart
  // from the one that was running.
  bool playing_ = false;
  int playGeneration_ = 0;
  std::vector<MelodyGroup> playGroups_;
  std::size_t playIndex_ = 0;
  int playTempo_ = 0;
};

}  // namespace telvaro
