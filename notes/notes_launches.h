// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The launches of the notes window: the seams that its options menu, its keys and the links
// of its pages go out through. The desktop's half is DesktopLaunchSeams; the window's half
// acts on the notes window and the player window around it. Files of the tutorial folder go
// to the desktop only where they really lie inside it: a companion file may be a symbolic
// link to anywhere.

#include "notes/outside_launches.h"
#include "platform/tutorial_folder.h"
#include "player/player_window_commands.h"

#include <optional>

namespace quillon {

class NotesWindow;

class NotesLaunches : public DesktopLaunchSeams {
public:
    NotesLaunches(NotesWindow& notes_window, PlayerWindowCommands& host,
                  const TutorialFolder& folder, Launcher* launcher)
        : DesktopLaunchSeams(launcher), notes_window_(notes_window), host_(host), folder_(folder) {}

    void shell_open(const QString& target, const QString& parameters, LaunchAnswer answer) override;
    void open_document(const QString& target, LaunchAnswer answer) override;
    QString tutorial_folder() const override { return folder_.path(); }
    void load_notes_page(const QString& file_name) override;
    void close_notes_window() override;
    void close_player_window() override;
    void minimise_application() override;

private:
    // The path to hand to the desktop: a file of the tutorial folder where it really lies
    // inside it (nothing where it does not), anything else as it is.
    std::optional<QString> openable_path(const QString& target) const;

    NotesWindow& notes_window_;
    PlayerWindowCommands& host_;
    const TutorialFolder& folder_;
};

} // namespace quillon
