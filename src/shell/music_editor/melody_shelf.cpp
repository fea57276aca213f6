/*
 * Lists, reads, saves, deletes, plays and exports melody files, and puts its notices and questions
 * through the dialog provider. An action on the list starts with SelectedEntry, whose empty result
 * means that the notice has been shown and the action ends. Reading looks for the entry through
 * FindMelodyPath, while saving and deleting work on a path in the writable folder. Callers pass
 * the melody text in, as the shelf keeps none itself.
 */
#include "shell/music_editor/melody_shelf.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include "music/midi_file.h"
#include "music/music_port.h"
#include "shell/common/captions.h"
#include "shell/common/dialogs.h"
#include "shell/music_editor/music_captions.h"

namespace telvaro {

namespace {

const QString kMidiFilter = QStringLiteral("MIDI file (*.mid)");

// A name that would put the melody file outside the Music folder.
bool LeavesMusicFolder(const QString& name) {
  // "." and ".." are refused only as whole names: "..a" passes, "a/b" does not.
  return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
         name == QLatin1String("..") || QDir::isAbsolutePath(name);
}

}  // namespace

MelodyShelf::MelodyShelf(QWidget& window, QListWidget& list, QLineEdit& nameEdit, MusicFolders folders,
                         DialogProvider& dialogs, MusicPort& worker)
    : window_(window),
      list_(list),
      nameEdit_(nameEdit),
      folders_(std::move(folders)),
      dialogs_(dialogs),
      worker_(worker) {}

QString MelodyShelf::Quoted(const QString& entry, const Translated& text) const {
  return QLatin1Char('"') + entry + QStringLiteral("\" ") + text.In(language_);
}

void MelodyShelf::Notice(const QString& text) {
  dialogs_.Ask(&window_, text, DialogKind::Information, QMessageBox::Ok, {OkCaption().In(language_)});
}

void MelodyShelf::NoticeNoSuchMelody() { Notice(NoSuchMelodyNotice().In(language_)); }

bool MelodyShelf::Confirm(const QString& text) {
  // The Ok and Cancel buttons carry the captions for yes and no; an answer other than Ok counts as
  // no.
  return dialogs_.Ask(&window_, text, DialogKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel,
                      {YesCaption().In(language_), NoCaption().In(language_)}) == QMessageBox::Ok;
}

QString MelodyShelf::SelectedEntry() {
  const QList<QListWidgetItem*> selected = list_.selectedItems();
  if (selected.isEmpty()) {
    Notice(NoMelodySelectedNotice().In(language_));
    return {};
  }
  return selected.constFirst()->text();
}

void MelodyShelf::Refresh() {
  list_.clear();
  list_.addItems(FillMelodyList(folders_, kMelodyPattern));
}

std::optional<QString> MelodyShelf::ReadSelected() {
  const QString entry = SelectedEntry();
  if (entry.isEmpty()) return std::nullopt;
  std::optional<QString> text = ReadMelodyForEditor(FindMelodyPath(folders_, entry));
  if (!text) NoticeNoSuchMelody();
  return text;
}

void MelodyShelf::Save(const QString& melody) {
  const QString name = nameEdit_.text();
  if (LeavesMusicFolder(name)) {
    Notice(RefusedMelodyNameNotice().In(language_));
  } else if (EnsureMusicFolder(folders_.writable)) {
    const QString path = ResolveMelodyPath(folders_.writable, name + kMelodyExtension);
    // The question comes only when the file exists. A refusal writes nothing and goes on to the
    // refresh.
    if (!MelodyFileExists(path) || Confirm(OverwriteMelodyQuestion().In(language_))) {
      QString error;
      if (!WriteMelodyFile(path, melody, &error)) {
        // With an empty path the message would name no file, so the typed name with its extension
        // stands in.
        const QString shown = path.isEmpty() ? name + kMelodyExtension : path;
        dialogs_.Error(&window_, CannotWriteFileError().In(language_).arg(shown, error));
        return;
      }
      Notice(MelodySavedNotice().In(language_));
    }
  }
  Refresh();
}

void MelodyShelf::DeleteSelected() {
  const QString entry = SelectedEntry();
  if (entry.isEmpty()) return;
  // Only the writable folder's file is ever deleted. The wider search below merely tells a melody
  // held elsewhere from one that is gone, to choose the notice.
  const QString path = ResolveMelodyPath(folders_.writable, entry);
  if (MelodyFileExists(path)) {
    // A refused question ends the condition before the deletion, so the failure notice follows
    // only a confirmed attempt.
    if (Confirm(Quoted(entry, DeleteMelodyQuestion())) && !DeleteMelodyFile(path))
      Notice(Quoted(entry, DeleteMelodyFailedNotice()));
  } else if (MelodyFileExists(FindMelodyPath(folders_, entry))) {
    Notice(Quoted(entry, ReadOnlyMelodyNotice()));
  } else {
    Notice(Quoted(entry, MissingMelodyNotice()));
  }
  Refresh();
}

void MelodyShelf::TestSelected(int tempo) {
  const QString entry = SelectedEntry();
  if (entry.isEmpty()) return;
  worker_.Play(worker_.MelodyPath(entry), tempo);
}

void MelodyShelf::ExportSelected(int tempo) {
  const QString entry = SelectedEntry();
  if (entry.isEmpty()) return;
  const std::optional<QString> melody = ReadMelodyForPlayback(FindMelodyPath(folders_, entry));
  if (!melody) {
    NoticeNoSuchMelody();
    return;
  }
  QString name = entry;
  // Without this the suggested MIDI name would carry both extensions, as Export adds its own.
  if (name.endsWith(kMelodyExtension, Qt::CaseInsensitive)) name.chop(kMelodyExtension.size());
  Export(*melody, name, tempo);
}

void MelodyShelf::Export(const QString& melody, const QString& suggestedName, int tempo) {
  const QString path =
      dialogs_.GetSaveFileName(&window_, {kMidiFilter, QStringLiteral("mid"), suggestedName + QStringLiteral(".mid")});
  // No path chosen ends the export without a notice.
  if (path.isEmpty()) return;
  QString error;
  if (!WriteMidiFile(path, melody, tempo, &error))
    dialogs_.Error(&window_, CannotWriteFileError().In(language_).arg(path, error));
}

}  // namespace telvaro
