// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_reloader.h"

#include "notes/notes_window.h"
#include "platform/errors.h"
#include "platform/folder_files.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_decoding.h"
#include "platform/html_viewer.h"
#include "player/playback_commands.h"

#include <QFileInfo>
#include <optional>

namespace quillon {

Q_LOGGING_CATEGORY(author_log, "quillon.author", QtInfoMsg)

namespace {

// A page of the tutorial folder as the viewer would read it; nothing when it cannot be read
// (missing for a moment while an editor renames a new copy into place).
std::optional<QByteArray> read_page(const QString& folder, const QString& path) {
    const std::optional<QString> real = real_path_inside(folder, path);
    if (!real)
        return std::nullopt;
    return read_regular_file(*real, HtmlViewer::max_file_bytes);
}

} // namespace

QStringList anchor_names_of_page(const QByteArray& bytes) {
    return unique_sorted_anchor_names(scan_html_anchors(decode_html(bytes).text).sites);
}

NotesReloader::NotesReloader(NotesWindow& notes, PlaybackCommands& playback)
    : notes_(notes), playback_(playback),
      notes_path_(TutorialFolder(notes.tutorial_folder()).notes_path()) {
    if (const auto bytes = read_page(notes_.tutorial_folder(), notes_path_)) {
        notes_bytes_ = *bytes;
        notes_anchors_ = anchor_names_of_page(*bytes);
    }
    settle_.setSingleShot(true);
    settle_.setInterval(settle_time);
    connect(&settle_, &QTimer::timeout, this, [this] { reload_changed_pages(); });
    const auto changed = [this] {
        settle_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
    follow_.setInterval(follow_time);
    connect(&follow_, &QTimer::timeout, this, [this] { follow_shown_page(); });
    follow_.start();
    follow_shown_page();
}

// The folder (for pages renamed into place), the notes document and the page shown (for
// pages rewritten in place). A file replaced by another has left the watch: it comes back.
void NotesReloader::follow_shown_page() {
    QStringList wanted = {QFileInfo(notes_.tutorial_folder()).absolutePath(), notes_path_};
    const QString shown = notes_.html_view().loaded_file();
    if (!shown.isEmpty() && shown != notes_path_)
        wanted << shown;
    QStringList unwanted = watcher_.files();
    for (const QString& path : std::as_const(wanted))
        unwanted.removeAll(path);
    if (!unwanted.isEmpty())
        watcher_.removePaths(unwanted);
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : std::as_const(wanted))
        if (!watched.contains(path) && QFileInfo::exists(path))
            watcher_.addPath(path);
}

void NotesReloader::reload_changed_pages() {
    const QString shown = notes_.html_view().loaded_file();
    QStringList reloaded;
    if (reload_notes_document(shown))
        reloaded << notes_path_;
    if (!shown.isEmpty() && shown != notes_path_ && reload_shown_page(shown))
        reloaded << shown;
    follow_shown_page();
    if (!reloaded.isEmpty() && on_reloaded)
        on_reloaded(reloaded);
}

// The stops follow the new notes; the notes window shows them again when it shows them.
bool NotesReloader::reload_notes_document(const QString& shown) {
    const std::optional<QByteArray> bytes = read_page(notes_.tutorial_folder(), notes_path_);
    if (!bytes || *bytes == notes_bytes_)
        return false;
    notes_bytes_ = *bytes;
    notes_anchors_ = anchor_names_of_page(*bytes);
    try {
        if (shown == notes_path_)
            notes_.reload_notes();
        else
            playback_.rebuild_note_index(notes_anchors_.join(u'\n').toStdString());
    } catch (const UserError& error) {
        qCWarning(author_log).noquote() << "cannot read the notes again:" << error.text();
        return false;
    }
    return true;
}

bool NotesReloader::reload_shown_page(const QString& shown) {
    const std::optional<QByteArray> bytes = read_page(notes_.tutorial_folder(), shown);
    if (!bytes || *bytes == notes_.html_view().loaded_bytes())
        return false;
    try {
        notes_.reload_shown_page();
    } catch (const UserError& error) {
        qCWarning(author_log).noquote() << "cannot read the page again:" << error.text();
        return false;
    }
    return true;
}

} // namespace quillon
