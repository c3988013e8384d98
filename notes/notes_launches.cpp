// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/notes_launches.h"

#include "notes/notes_window.h"
#include "platform/shell.h"

namespace quillon {

// Web addresses and the program itself go as they are.
std::optional<QString> NotesLaunches::openable_path(const QString& target) const {
    // Only a target that the folder claims as its own can come back empty, so a web address never
    // leads to the refusals below.
    if (!folder_.names(target))
        return target;
    return folder_.real_path(target);
}

// A refused path is answered with false before this returns, so the caller must be ready for its
// answer to run during the call. Otherwise the answer is moved into the launch.
void NotesLaunches::shell_open(const QString& target, const QString& parameters,
                               LaunchAnswer answer) {
    if (const std::optional<QString> path = openable_path(target))
        shell_open_async(launcher(), *path, parameters, answers(), std::move(answer));
    else
        answer(false);
}

void NotesLaunches::open_document(const QString& target, LaunchAnswer answer) {
    if (const std::optional<QString> path = openable_path(target))
        shell_open_document_async(*path, answers(), std::move(answer));
    else
        answer(false);
}

void NotesLaunches::load_notes_page(const QString& file_name) {
    notes_window_.load_notes_page(file_name);
}

void NotesLaunches::close_notes_window() {
    notes_window_.close();
}

void NotesLaunches::close_player_window() {
    // window() is the top-level widget around the notes, so closing it takes the player down too,
    // unlike close_notes_window().
    notes_window_.window()->close();
}

void NotesLaunches::minimise_application() {
    host_.minimise_application();
}

} // namespace quillon
