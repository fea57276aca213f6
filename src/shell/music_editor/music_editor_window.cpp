/*
 * Turns clicks and keys into notes of a melody, sounds them through the MIDI sink and plays the
 * melody back. One single-shot timer paces both: StartNote starts it, and noteEnded silences the
 * note, then steps the playback or replays waiting input. Input that arrives during a note is
 * queued in pending_, so that fast typing keeps its order and notes do not overlap. Stop only sets
 * idle_; playing_ stays true until PlayStep sees this between two notes. The melody lives in
 * model_, the symbol view follows its changes, and the files are left to the shelf.
 */
#include "shell/music_editor/music_editor_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFrame>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include "music/midi.h"
#include "music/music_port.h"
#include "music/note_names.h"
#include "music/symbol_font.h"
#include "shell/common/captions.h"
#include "shell/common/color_button.h"
#include "shell/music_editor/music_captions.h"

// The Play and Stop pictures live in the library's resources, which must be
// registered by name, outside any namespace.
static void InitEditorResources() { Q_INIT_RESOURCE(icons); }

namespace telvaro {

namespace {

constexpr QSize kClientSize{764, 600};
constexpr int kPianoTop = 167;
constexpr QSize kWhiteKeySize{34, 127};
constexpr QSize kBlackKeySize{21, 59};
// Serves as a row of the duration list too, since BuildControls adds one item per code, from 0 up.
constexpr int kQuarterCode = 4;
constexpr int kVolumeMaximum = 100;
constexpr int kStartVolume = 50;
constexpr int kSlowestRate = 60;
constexpr int kFastestRate = 240;
constexpr int kStartRate = 120;
constexpr int kDurationItemWidth = 25;
constexpr int kDurationItemHeight = 49;
constexpr int kMelodyListColumns = 3;
constexpr int kMelodyItemHeight = 22;
constexpr int kMelodyListPixelSize = 19;
constexpr int kSymbolListPixelSize = 37;

// Gives a control its place and the object name by which ApplyLanguage later finds it; a name that
// differs from the caption table leaves the control without its text.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QLatin1StringView(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* CaptionLabel(QWidget* parent, const char* name, QRect geometry, bool title = false) {
  auto* label = Place(new QLabel(parent), name, geometry);
  if (title) {
    QFont font = label->font();
    font.setPointSize(10);
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

QFrame* Bevel(QWidget* parent, const char* name, QRect geometry) {
  auto* line = Place(new QFrame(parent), name, geometry);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QSlider* TrackBar(QWidget* parent, const char* name, QRect geometry, int minimum, int maximum, int position) {
  auto* bar = Place(new QSlider(Qt::Horizontal, parent), name, geometry);
  bar->setRange(minimum, maximum);
  // The callers connect valueChanged after this, so the start position reaches no slot. That is
  // why BuildPlayer fills the value labels by hand and play() sends the volume itself.
  bar->setValue(position);
  bar->setTickPosition(QSlider::NoTicks);
  return bar;
}

QPushButton* Button(QWidget* parent, const char* name, QRect geometry) {
  auto* button = Place(new QPushButton(parent), name, geometry);
  // Enter in the name box must not press a button of the window.
  button->setAutoDefault(false);
  return button;
}

// Releases are in the list along with presses, so that a queued click is replayed as a whole.
// Other events, such as painting and timers, pass at any time.
bool IsQueuedInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

// Captions were sized for a narrow face; a wider one gets a smaller size
// where a caption would not fit its button.
void FitCaption(QAbstractButton* button) {
  // Starting from the parent's font rather than the button's own lets a caption grow back after a
  // switch to a shorter text. From the window's 8 points the size falls by halves to 6 at the
  // lowest, four steps at most. On the symbols button, 118 wide, a caption has 110 pixels.
  QFont font = button->parentWidget()->font();
  const int room = button->width() - 8;
  while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
    font.setPointSizeF(font.pointSizeF() - 0.5);
  button->setFont(font);
}

}  // namespace

MusicEditorWindow::MusicEditorWindow(MidiSink& sink, MusicPort& worker, MusicFolders folders,
                                     DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent), sink_(sink) {
  InitEditorResources();
  setObjectName(QLatin1StringView(kMusicEditorObjectName));
  setModal(true);
  setFixedSize(kClientSize);
  QFont windowFont = font();
  windowFont.setPointSize(8);
  setFont(windowFont);
  noteTimer_.setSingleShot(true);
  // Qt's default coarse timer may be off by some 5 percent, which would make the rhythm uneven.
  noteTimer_.setTimerType(Qt::PreciseTimer);
  connect(&noteTimer_, &QTimer::timeout, this, &MusicEditorWindow::noteEnded);

  // The order matters: the shelf refers to the list and the name box built here, and ApplyLanguage
  // needs both the controls and the shelf.
  BuildControls();
  shelf_ = std::make_unique<MelodyShelf>(*this, *melodyList_, *nameEdit_, std::move(folders), dialogs, worker);
  ApplyLanguage(Language::Azerbaijani);
  shelf_->Refresh();
  symbolView_->setFocus();
  // The window sees every key and click before its controls do.
  qApp->installEventFilter(this);
}

MusicEditorWindow::~MusicEditorWindow() {
  // The filter goes first, so no input reaches a window half taken down. The sounding note still
  // needs its note-off, so the sink must outlive the window.
  qApp->removeEventFilter(this);
  SilenceNote();
}

// Null for a note outside the piano, which PlayStep relies on to leave the keys alone. The lowest
// note has index 0.
ColorButton* MusicEditorWindow::pianoKey(int note) const {
  if (note < kLowestPianoNote || note > kHighestPianoNote) return nullptr;
  return pianoKeys_[std::size_t(note - kLowestPianoNote)];
}

// ------------------------------------------------------------------ layout

void MusicEditorWindow::BuildControls() {
  CaptionLabel(this, "noteSectionLabel", {26, 8, 300, 15}, true);
  symbolView_ = Place(new SymbolView(this), "symbolView", {25, 23, 710, 98});
  connect(symbolView_, &SymbolView::EditKeyPressed, this, &MusicEditorWindow::editKeyPressed);

  symbolsButton_ = Button(this, "symbolsButton", {26, 124, 118, 38});
  ConnectClick(symbolsButton_, &MusicEditorWindow::toggleSymbols);

  durationList_ = Place(new QListWidget(this), "durationList", {531, 117, 204, 50});
  durationList_->setFlow(QListView::LeftToRight);
  durationList_->setWrapping(false);
  durationList_->setFrameShape(QFrame::NoFrame);
  durationList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  durationList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  durationList_->setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette face = durationList_->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  durationList_->setPalette(face);
  QFont symbols(SymbolFontFamily());
  symbols.setPixelSize(kSymbolListPixelSize);
  durationList_->setFont(symbols);
  // Row and code must stay equal, because EnterNote takes the current row as the code of the note.
  for (int code = 0; code < kDurationCodeCount; ++code) {
    auto* item = new QListWidgetItem(QString(SymbolLetter(code, false)), durationList_);
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint({kDurationItemWidth, kDurationItemHeight});
    // The item's text is a letter of the symbol font, which would mean nothing when read aloud.
    item->setData(Qt::AccessibleTextRole, DurationFraction(code));
  }
  durationList_->setCurrentRow(kQuarterCode);
  // The list always has a note value chosen.
  connect(durationList_, &QListWidget::itemSelectionChanged, this, [this] {
    // Selecting the item emits this signal again, but then the selection is not empty, so it ends
    // after one more round.
    if (durationList_->selectedItems().isEmpty() && durationList_->currentItem())
      durationList_->currentItem()->setSelected(true);
  });

  BuildPiano();
  BuildPlayer();
  Bevel(this, "playerBevel", {24, 405, 711, 3});
  BuildMelodyFiles();
}

void MusicEditorWindow::BuildPiano() {
  QFont labelFont = font();
  labelFont.setBold(true);
  // White keys first, so the black ones lie on top of them.
  for (const bool black : {false, true}) {
    for (const PianoKey& key : PianoKeys()) {
      if (key.black != black) continue;
      auto* button = new ColorButton(this);
      button->setObjectName(QStringLiteral("pianoKey%1").arg(key.note));
      button->setGeometry(QRect(QPoint(key.left, kPianoTop), black ? kBlackKeySize : kWhiteKeySize));
      const QColor colour = black ? QColor(Qt::black) : QColor(Qt::white);
      button->SetBackColor(colour);
      // The text has the key's own colour until ShowKeyLabels gives it a contrasting one.
      button->SetForeColor(colour);
      button->SetHoverColor(colour);
      button->setFont(labelFont);
      button->setAutoDefault(false);
      button->setAccessibleName(PitchName(key.note));
      if (black) {
        // The focus frame of a black key is drawn light, so the key that
        // sounds shows.
        QPalette light = button->palette();
        light.setColor(QPalette::WindowText, Qt::white);
        button->setPalette(light);
      }
      // Copied so that the handler holds the number itself and not a reference to the loop's key.
      const int note = key.note;
      connect(button, &QPushButton::clicked, this, [this, note] { WhenNoteEnds([this, note] { EnterNote(note); }); });
      pianoKeys_[std::size_t(note - kLowestPianoNote)] = button;
    }
  }
  pauseKey_ = Place(new ColorButton(this), "pauseKey", {40, 295, 679, 30});
  pauseKey_->SetBackColor(Qt::white);
  pauseKey_->SetForeColor(Qt::black);
  pauseKey_->SetHoverColor(Qt::white);
  pauseKey_->setAutoDefault(false);
  // A pause takes the same way as a note, with kRestNote in place of a pitch.
  connect(pauseKey_, &QPushButton::clicked, this, [this] { WhenNoteEnds([this] { EnterNote(kRestNote); }); });
}

void MusicEditorWindow::BuildPlayer() {
  volumeValue_ = CaptionLabel(this, "volumeValueLabel", {109, 331, 40, 15});
  volumeValue_->setText(QString::number(kStartVolume));
  volumeBar_ = TrackBar(this, "volumeBar", {40, 350, 150, 24}, 0, kVolumeMaximum, kStartVolume);
  connect(volumeBar_, &QSlider::valueChanged, this, &MusicEditorWindow::volumeChanged);
  CaptionLabel(this, "volumeLabel", {48, 380, 133, 15})->setAlignment(Qt::AlignHCenter);

  playButton_ = Button(this, "playMelodyButton", {262, 339, 75, 38});
  playButton_->setIcon(QIcon(QStringLiteral(":/icons/run.png")));
  playButton_->setIconSize({32, 32});
  ConnectClick(playButton_, &MusicEditorWindow::play);
  CaptionLabel(this, "playLabel", {262, 380, 75, 15})->setAlignment(Qt::AlignHCenter);

  testButton_ = Button(this, "testButton", {350, 342, 54, 35});
  testButton_->setText(QStringLiteral("Test"));
  testButton_->setVisible(false);
  ConnectClick(testButton_, &MusicEditorWindow::testMelody);

  stopButton_ = Button(this, "stopMelodyButton", {418, 339, 77, 38});
  stopButton_->setIcon(QIcon(QStringLiteral(":/icons/stop.png")));
  stopButton_->setIconSize({32, 32});
  ConnectClick(stopButton_, &MusicEditorWindow::stop);
  CaptionLabel(this, "stopLabel", {418, 380, 77, 15})->setAlignment(Qt::AlignHCenter);

  rateValue_ = CaptionLabel(this, "rateValueLabel", {640, 331, 40, 15});
  rateValue_->setText(QString::number(kStartRate));
  rateBar_ = TrackBar(this, "rateBar", {569, 350, 150, 24}, kSlowestRate, kFastestRate, kStartRate);
  connect(rateBar_, &QSlider::valueChanged, this, [this](int position) { rateValue_->setText(QString::number(position)); });
  CaptionLabel(this, "rateLabel", {577, 380, 134, 15})->setAlignment(Qt::AlignHCenter);
}

void MusicEditorWindow::BuildMelodyFiles() {
  CaptionLabel(this, "savedMelodiesLabel", {26, 416, 400, 18}, true);
  melodyList_ = Place(new QListWidget(this), "melodyList", {25, 438, 589, 137});
  melodyList_->setFlow(QListView::TopToBottom);
  melodyList_->setWrapping(true);
  melodyList_->setResizeMode(QListView::Adjust);
  melodyList_->setUniformItemSizes(true);
  // (589 - 4) / 3 gives cells 195 pixels wide, so three columns fit in the list; longer names are
  // cut with dots on the right.
  melodyList_->setGridSize({(589 - 4) / kMelodyListColumns, kMelodyItemHeight});
  melodyList_->setTextElideMode(Qt::ElideRight);
  QFont listFont(QStringLiteral("Arial"));
  listFont.setPixelSize(kMelodyListPixelSize);
  melodyList_->setFont(listFont);
  melodyList_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The list still takes clicks during a note, so the opening itself has to wait here; otherwise
  // the melody would be replaced while a note sounds.
  connect(melodyList_, &QListWidget::itemDoubleClicked, this, [this] { WhenNoteEnds([this] { openMelody(); }); });

  openButton_ = Button(this, "openMelodyButton", {619, 438, 116, 25});
  ConnectClick(openButton_, &MusicEditorWindow::openMelody);
  Bevel(this, "openBevel", {619, 469, 116, 3});
  CaptionLabel(this, "melodyNameLabel", {619, 472, 116, 15});
  nameEdit_ = Place(new QLineEdit(QStringLiteral("Melodiya1"), this), "melodyNameEdit", {619, 488, 116, 21});
  saveButton_ = Button(this, "saveMelodyButton", {618, 511, 117, 25});
  ConnectClick(saveButton_, &MusicEditorWindow::saveMelody);
  Bevel(this, "saveBevel", {618, 542, 117, 3});
  deleteButton_ = Button(this, "deleteMelodyButton", {617, 550, 118, 25});
  ConnectClick(deleteButton_, &MusicEditorWindow::deleteMelody);

  exportMelodyAction_ = new QAction(this);
  exportMelodyAction_->setObjectName(QStringLiteral("exportMelodyAction"));
  connect(exportMelodyAction_, &QAction::triggered, this, &MusicEditorWindow::exportMelody);
  symbolView_->contextMenu()->addAction(exportMelodyAction_);
  exportListedAction_ = new QAction(this);
  exportListedAction_->setObjectName(QStringLiteral("exportListedAction"));
  connect(exportListedAction_, &QAction::triggered, this, &MusicEditorWindow::exportListed);
  connect(melodyList_, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
    QListWidgetItem* item = melodyList_->itemAt(pos);
    if (!item) return;
    // ExportSelected goes by the selection, so the item under the pointer must become the selected
    // one before the menu opens.
    melodyList_->setCurrentItem(item);
    QMenu menu;
    // The action belongs to the window; the menu on the stack only shows it and does not delete
    // it.
    menu.addAction(exportListedAction_);
    menu.exec(melodyList_->viewport()->mapToGlobal(pos));
  });
}

// Runs the handler at once or after the sounding note. The check is needed although the event
// filter holds back clicks, because a button can also be clicked without a mouse or key event, by
// click() or an assistive tool.
void MusicEditorWindow::ConnectClick(QPushButton* button, void (MusicEditorWindow::*handler)()) {
  connect(button, &QPushButton::clicked, this, [this, handler] { WhenNoteEnds([this, handler] { (this->*handler)(); }); });
}

void MusicEditorWindow::showEvent(QShowEvent* event) {
  if (const QScreen* display = screen())
    move(display->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
}

// A spontaneous hide comes from the window system, as when the window is minimised; notes, queue
// and playback go on then.
void MusicEditorWindow::hideEvent(QHideEvent* event) {
  // Closed in the middle of a note: the note ends with the window, and what
  // waited for it was meant for a window that is gone.
  if (!event->spontaneous()) {
    SilenceNote();
    pending_.clear();
    // SilenceNote has stopped the timer, so noteEnded will not come to end the playback. Left as
    // it was, idle_ would stay false and the window would take no notes when shown again.
    if (playing_) FinishPlayback();
  }
  QDialog::hideEvent(event);
}

// --------------------------------------------------------------- languages

void MusicEditorWindow::ApplyLanguage(Language language) {
  language_ = language;
  shelf_->SetLanguage(language);
  for (const MusicCaption& row : MusicEditorCaptions()) {
    const QString text = row.text.In(language);
    const QString name = QLatin1StringView(row.control);
    // The window is compared by its own name first, since findChild looks only among its children.
    if (name == objectName()) {
      setWindowTitle(text);
    } else if (auto* label = findChild<QLabel*>(name)) {
      label->setText(text);
    } else if (auto* button = findChild<QAbstractButton*>(name)) {
      button->setText(text);
      FitCaption(button);
    }
  }
  CaptionSymbolsButton();
  // Controls that show no text of their own are named by their captions.
  const auto captionOf = [this](const char* label) { return findChild<QLabel*>(QLatin1StringView(label))->text(); };
  // These read back the texts just set, so they must come after the loop.
  symbolView_->setAccessibleName(captionOf("noteSectionLabel"));
  volumeBar_->setAccessibleName(captionOf("volumeLabel"));
  playButton_->setAccessibleName(captionOf("playLabel"));
  stopButton_->setAccessibleName(captionOf("stopLabel"));
  rateBar_->setAccessibleName(captionOf("rateLabel"));
  melodyList_->setAccessibleName(captionOf("savedMelodiesLabel"));
  nameEdit_->setAccessibleName(captionOf("melodyNameLabel"));
  durationList_->setAccessibleName(NoteLengthName().In(language));
  exportMelodyAction_->setText(ExportMidiCaption().In(language));
  exportListedAction_->setText(ExportMidiCaption().In(language));
  // The melody's description contains the caption of the pause key, which has just changed its
  // language.
  MelodyChanged();
}

// ------------------------------------------------------------- input queue

bool MusicEditorWindow::MustWait() const { return NoteSounding() || (!pending_.empty() && !replaying_); }

// Input waits while a note sounds, and also behind input that waits already, so that nothing
// overtakes. During a replay the second rule is lifted: the entry being replayed must run at once
// although others are still queued behind it.
void MusicEditorWindow::WhenNoteEnds(std::function<void()> action) {
  if (MustWait())
    pending_.push_back({nullptr, nullptr, std::move(action)});
  else
    action();
}

bool MusicEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (!IsQueuedInput(event->type())) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Input for a dialog opened over the editor has another window and is not held back.
  if (!widget || widget->window() != this) return false;
  if (MustWait() && !WorksDuringNote(widget, event)) {
    // The event is cloned because the original belongs to its sender and may be gone once the
    // filter returns. Returning true keeps it from the control for now.
    pending_.push_back({widget, std::unique_ptr<QEvent>(event->clone()), {}});
    return true;
  }
  // A queued press comes through here again when the replay sends it, so it is previewed at that
  // moment and not while it waits.
  if (event->type() == QEvent::KeyPress) return PreviewKey(widget, static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Kept for PreviewKey, which compares the next press with it to recognise a held key.
    lastRelease_ = {UsLayoutKey(*key), key->timestamp()};
  }
  return false;
}

bool MusicEditorWindow::WorksDuringNote(QWidget* receiver, QEvent* event) const {
  const auto within = [receiver](const QWidget* control) {
    // Mouse events of a list go to its viewport, a child widget, so the control's descendants
    // count as well.
    return control == receiver || control->isAncestorOf(receiver);
  };
  if (!within(volumeBar_) && !within(rateBar_) && !within(durationList_) && !within(melodyList_)) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return true;
  // Keys the window itself acts on keep their order with the notes.
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::Key position = UsLayoutKey(*key);
  // An arrow key on the volume slider thus acts at once, while Space or a piano key pressed there
  // waits its turn.
  return key->key() != Qt::Key_Escape && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete &&
         position != Qt::Key_Space && KeyToNote(position) == 0;
}

void MusicEditorWindow::ReplayPendingInput() {
  // A replayed play() calls PlayStep, which comes back here. The inner call returns, and the outer
  // loop goes on with the rest of the queue.
  if (replaying_) return;
  replaying_ = true;
  // An entry that starts a note ends the loop. With three notes queued, the first sounds and two
  // remain until noteEnded calls again.
  while (!NoteSounding() && !pending_.empty()) {
    PendingInput input = std::move(pending_.front());
    // Removed before it runs, because the input may close the window, and hideEvent then clears
    // the queue.
    pending_.pop_front();
    if (input.action)
      input.action();
    else if (input.receiver)
      QCoreApplication::sendEvent(input.receiver, input.event.get());
  }
  replaying_ = false;
}

bool MusicEditorWindow::PreviewKey(QWidget* receiver, QKeyEvent* event) {
  // A dialog's Escape would close the editor, in the middle of a playback
  // too; here it is the Stop button's key.
  if (event->key() == Qt::Key_Escape) {
    // Pressed during a note, Escape waits in the queue and so stops the playback between two
    // notes. With no playback it is swallowed.
    if (playing_) stop();
    return true;
  }
  // Letters typed into the name box are the melody's name, not notes.
  if (receiver == nameEdit_) return false;
  // After a note the focus is on its piano key, yet the pupil means the
  // symbols.
  if (receiver != symbolView_ && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
    editKeyPressed(event->key() == Qt::Key_Delete ? SymbolView::EditKey::Delete : SymbolView::EditKey::Backspace);
    return true;
  }
  const Qt::Key key = UsLayoutKey(*event);
  // In the symbol view these are its copy, paste and cut.
  if (receiver == symbolView_ && (event->modifiers() & Qt::ControlModifier) &&
      (key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_X))
    return false;
  // A held key repeats; each repeat would be one more note, all of them
  // still to be played long after the key is let go. X11 repeats a key as a
  // release and a press of the same moment, which Qt marks as a repeat only
  // when it has read the press by the time it reads the release.
  const bool repeat = event->isAutoRepeat() || (event->timestamp() != 0 && lastRelease_.key == key &&
                                                lastRelease_.timestamp == event->timestamp());
  // A release and a press of the same key both stamped 5000 count as a repeat; a stamp of 0 does
  // not, as it tells nothing about the time. Only Space and the piano keys are dropped, so other
  // keys, such as the arrows, still repeat.
  if (repeat && (key == Qt::Key_Space || KeyToNote(key) != 0)) return true;
  if (key == Qt::Key_Space) {
    // The focus moves first, so the frame shows the key that sounds. click() then takes the same
    // way as the mouse.
    pauseKey_->setFocus();
    pauseKey_->click();
    return true;
  }
  const int note = KeyToNote(key);
  // Keys that stand for no note go on to the control that has the focus.
  if (note == 0) return false;
  ColorButton* button = pianoKey(note);
  button->setFocus();
  button->click();
  return true;
}

// ------------------------------------------------------------ notes

void MusicEditorWindow::EnterNote(int note) {
  // False during a playback, so a note replayed between two played ones is dropped instead of
  // changing the melody.
  if (!idle_) return;
  // The row is -1 when the list has no current item; code 0 is used then.
  const int code = std::max(durationList_->currentRow(), 0);
  const int milliseconds = NoteDuration(code, rateBar_->value());
  const SymbolViewModel::Change change = model_.InsertNote(symbolView_->SelectionStart(), note, code);
  // The note sounds first: laying out a long line of symbols again takes
  // longer than a player will wait for the sound.
  SendProgramChange(sink_, 0);
  StartNote(note, milliseconds);
  symbolView_->Apply(change);
  MelodyChanged();
}

// A rest sends nothing to the sink but is timed and counts as sounding, so input waits through a
// pause as it does through a note.
void MusicEditorWindow::StartNote(int note, int milliseconds) {
  if (note != kRestNote) SendNoteOn(sink_, note, kFullVelocity);
  soundingNote_ = note;
  // QTimer takes no negative interval; 0 ends the note as soon as the event loop runs.
  noteTimer_.start(std::max(milliseconds, 0));
}

void MusicEditorWindow::SilenceNote() {
  // Makes a call without a sounding note harmless, so closing and destroying the window may both
  // call this.
  if (!NoteSounding()) return;
  noteTimer_.stop();
  if (soundingNote_ != kRestNote) SendNoteOff(sink_, soundingNote_, kFullVelocity);
  soundingNote_ = -1;
}

void MusicEditorWindow::noteEnded() {
  SilenceNote();
  // PlayStep replays the queue itself before its next note, so waiting input is handled on either
  // branch.
  if (playing_)
    PlayStep();
  else
    ReplayPendingInput();
}

// --------------------------------------------------------------- playback

void MusicEditorWindow::play() {
  // A second Play while one plays changes nothing.
  if (playing_) return;
  // Sent even if the slider has not moved, since its start position reached the sink through no
  // signal.
  volumeChanged(volumeBar_->value());
  idle_ = false;
  playing_ = true;
  ++playGeneration_;
  // Read once: the rate bar can be moved during a playback, but the notes keep the tempo they
  // started with.
  playTempo_ = rateBar_->value();
  playGroups_ = MelodyGroups(model_.Melody());
  playIndex_ = 0;
  symbolView_->setFocus();
  PlayStep();
}

void MusicEditorWindow::PlayStep() {
  // A replayed action may lead to another play(). The counter has then moved on, and this call
  // leaves the melody to the newer playback.
  const int generation = playGeneration_;
  for (;;) {
    // Between two notes the window handles what waited, Stop included.
    ReplayPendingInput();
    // After Stop a queued note may be entered and sound here. Its noteEnded calls PlayStep again,
    // which then ends the playback.
    if (generation != playGeneration_ || NoteSounding()) return;
    if (idle_ || playIndex_ >= playGroups_.size()) {
      FinishPlayback();
      return;
    }
    // The index moves on before the test, so a group that cannot be played is skipped at once,
    // without a pause in its place.
    const MelodyGroup group = playGroups_[playIndex_++];
    if (!group.Playable()) continue;
    symbolView_->Mark(group.index);
    // The sounding key shows as the focused one; a note beyond the piano
    // touches no key.
    ColorButton* key = group.note == kRestNote ? pauseKey_ : pianoKey(group.note);
    if (key)
      key->setFocus();
    else
      symbolView_->setFocus();
    StartNote(group.note, NoteDuration(group.code, playTempo_));
    return;
  }
}

void MusicEditorWindow::FinishPlayback() {
  playing_ = false;
  idle_ = true;
  symbolView_->SelectMark();
}

// The sounding note runs to its end, and PlayStep then finds the flag. Outside a playback idle_ is
// true already, so nothing changes.
void MusicEditorWindow::stop() { idle_ = true; }

void MusicEditorWindow::volumeChanged(int position) {
  volumeValue_->setText(QString::number(position));
  SetMidiVolume(sink_, VolumeWordForBar(position, volumeBar_->maximum()));
}

// ------------------------------------------------------------ symbol view

void MusicEditorWindow::MelodyChanged() {
  // Gives a screen reader the melody in words. It has to follow each change of the model, or the
  // description would tell of an older melody.
  symbolView_->setAccessibleDescription(MelodyDescription(model_.Melody(), pauseKey_->text()));
}

void MusicEditorWindow::editKeyPressed(SymbolView::EditKey key) {
  // Read before the switch, because applying a change to the view may move the selection.
  const int start = symbolView_->SelectionStart();
  const int length = symbolView_->SelectionLength();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Emptied for each of the editing keys. Paste can do without the desktop's text, as it draws on
  // the symbols the model keeps from its own copying.
  clipboard->clear();
  switch (key) {
    case SymbolView::EditKey::Copy:
      model_.Copy(start, length);
      // As the view's own copy would: the letters go to the desktop too.
      if (length > 0) clipboard->setText(model_.SymbolClipboard());
      // Copying leaves the melody as it was, so the description needs no renewal.
      return;
    case SymbolView::EditKey::Paste:
      symbolView_->Apply(model_.Paste(start));
      break;
    case SymbolView::EditKey::Cut:
      symbolView_->Apply(model_.Cut(start, length));
      break;
    case SymbolView::EditKey::Delete:
      symbolView_->Apply(model_.DeleteForward(start, length));
      break;
    case SymbolView::EditKey::Backspace:
      symbolView_->Apply(model_.DeleteBackward(start, length));
      break;
  }
  MelodyChanged();
}

// --------------------------------------------------------- symbols button

void MusicEditorWindow::toggleSymbols() {
  symbolsShown_ = !symbolsShown_;
  CaptionSymbolsButton();
  ShowKeyLabels(symbolsShown_);
}

void MusicEditorWindow::CaptionSymbolsButton() {
  symbolsButton_->setText((symbolsShown_ ? HideSymbolsCaption() : ShowSymbolsCaption()).In(language_));
  // The two captions differ in length, so the size is fitted again at each switch.
  FitCaption(symbolsButton_);
}

void MusicEditorWindow::ShowKeyLabels(bool show) {
  for (const PianoKey& key : PianoKeys()) {
    ColorButton* button = pianoKey(key.note);
    if (show) {
      button->setText(QLatin1StringView(key.label));
      button->SetForeColor(key.black ? QColor(Qt::white) : QColor(Qt::black));
    } else {
      // The text colour may stay, as an empty label shows nothing.
      button->setText(QString());
    }
  }
}

// --------------------------------------------------------- saved melodies

void MusicEditorWindow::openMelody() {
  if (!idle_) return;
  const std::optional<QString> text = shelf_->ReadSelected();
  // ReadSelected has already told the user why there is nothing to load.
  if (!text) return;
  const bool complete = model_.Load(*text);
  // The view is set whatever Load returned, so that it matches the model before the notice
  // appears.
  symbolView_->SetSymbols(model_.Symbols());
  MelodyChanged();
  if (!complete) shelf_->NoticeNoSuchMelody();
}

void MusicEditorWindow::saveMelody() {
  // In a playback the button only brings the list up to date; nothing is written.
  if (idle_)
    shelf_->Save(model_.Melody());
  else
    shelf_->Refresh();
}

void MusicEditorWindow::deleteMelody() {
  if (idle_) shelf_->DeleteSelected();
}

void MusicEditorWindow::testMelody() { shelf_->TestSelected(kTestTempo); }
// Takes the tempo from the rate bar at this moment, not from a playback under way, and offers the
// text of the name box as the file name.
void MusicEditorWindow::exportMelody() { shelf_->Export(model_.Melody(), nameEdit_->text(), rateBar_->value()); }
void MusicEditorWindow::exportListed() { shelf_->ExportSelected(rateBar_->value()); }

}  // namespace telvaro
