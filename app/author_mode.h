// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The author mode (--author): the player as learners see it, plus the tools for writing the
// notes. The status bar shows, at its left, the anchor name a new note of the frame shown
// would take; Ctrl+Shift+C copies `<a name="NNNNN_x"></a>` for it to the clipboard; Ctrl+G asks
// for a frame number and goes there. The notes reload as they are saved (NotesReloader), and
// the checker's problems of each page read again go to the authors' log (quillon.author).
// The keys it adds are keys that the player leaves unused.

#include "notes/notes_reloader.h"

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QShortcut;

namespace quillon {

class Flow;

// The anchor name for a new note on the frame: the frame in five digits, "_", and the first
// suffix that no name of taken uses (compared without regard to case): "0" on frame 0 while
// the notes have no "00000_0", otherwise "a" to "z", then 1, 2, ... Empty for a frame that
// five digits cannot hold.
QString new_anchor_name(std::int64_t frame, const QStringList& taken);

class AuthorMode : public QObject {
public:
    inline static const QKeySequence copy_anchor_key{QStringLiteral("Ctrl+Shift+C")};
    inline static const QKeySequence go_to_frame_key{QStringLiteral("Ctrl+G")};

    // tutorial_folder ends with the path separator.
    AuthorMode(Flow& flow, const QString& tutorial_folder);
    ~AuthorMode() override;

    // The anchor name for a new note on the frame shown; empty while no video is open.
    QString anchor_name() const;
    QLabel& anchor_label() const { return *anchor_label_; }
    NotesReloader& reloader() { return reloader_; }

    // Puts `<a name="..."></a>` for the frame shown on the clipboard.
    void copy_anchor();
    // Asks for a frame number and goes there (a playing video pauses first).
    void ask_for_frame();
    void go_to_frame(std::int64_t frame);

private:
    void show_anchor_name();
    void log_problems(const QStringList& pages);

    Flow& flow_;
    QString tutorial_folder_;
    NotesReloader reloader_;
    QLabel* anchor_label_ = nullptr;
    QShortcut* copy_shortcut_ = nullptr;
    QShortcut* go_to_frame_shortcut_ = nullptr;
};

} // namespace quillon
