// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notes that reload as an author writes them: the notes document, the page the notes window
// shows and the tutorial folder are watched (editors save by rewriting a file in place or by
// renaming a new one over it); once a change has settled, a page whose bytes differ from
// those last read is read again. A new notes document rebuilds the stops (and is shown
// again, at the same place, when the notes window shows it); another page shown is shown
// again at the same place. The frame shown never changes. A page caught half written is
// simply read again once the rest arrives; one that cannot be read is reported in the log.

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

namespace quillon {

class PlaybackCommands;
class NotesWindow;

// The authors' log, quillon.author: which pages were read again and their problems. It
// speaks only in author mode, at its information level by default.
Q_DECLARE_LOGGING_CATEGORY(author_log)

// The anchor-name list of a notes page as the notes viewer makes it from the page's bytes.
QStringList anchor_names_of_page(const QByteArray& bytes);

class NotesReloader : public QObject {
public:
    // How long the files must stay unchanged before they are read.
    static constexpr std::chrono::milliseconds settle_time{300};
    // How often the watch follows the page the notes window shows.
    static constexpr std::chrono::milliseconds follow_time{1000};

    NotesReloader(NotesWindow& notes, PlaybackCommands& playback);

    // The anchor names of the notes document as last read.
    const QStringList& notes_anchor_names() const { return notes_anchors_; }
    // Called with the full paths of the pages just read again.
    std::function<void(const QStringList& pages)> on_reloaded;

private:
    void reload_changed_pages();
    bool reload_notes_document(const QString& shown);
    bool reload_shown_page(const QString& shown);
    void follow_shown_page();

    NotesWindow& notes_;
    PlaybackCommands& playback_;
    QString notes_path_;
    QByteArray notes_bytes_; // the notes document the stops were last built from
    QStringList notes_anchors_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer follow_;
};

} // namespace quillon
