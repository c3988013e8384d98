// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The jobs handed to other programs through the desktop: installing the video codec,
// showing the notes in the web browser, the help page, starting a fresh copy of the
// program, and changing over to the stand-alone Camtasia player. None of them keeps state.
// The companion files (the notes, the help page, the codec installer) are opened as
// documents, whatever their permission bits: a tutorial folder cannot make them run.

#include <QString>

namespace quillon {

// What the launches need of the desktop and of the two windows.
struct LaunchSeams {
    virtual ~LaunchSeams() = default;
    virtual bool shell_open(const QString& target, const QString& parameters) = 0;
    // Opens a file as a document, never as a program (see shell_open_document).
    virtual bool open_document(const QString& target) = 0;
    virtual void show_plain_message(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0; // true for OK
    virtual QString program_folder() const = 0;    // ends with "/"
    virtual QString own_executable_path() const = 0;
    // Whether the program folder is still there under its name (not moved, renamed or removed).
    virtual bool program_folder_present() const = 0;
    virtual void close_notes_window() = 0;
    virtual void close_player_window() = 0;
    virtual void minimise_application() = 0;
};

// The desktop half of the seams: the real shell_open, message boxes and executable path.
// The notes window adds the window half.
class DesktopLaunchSeams : public LaunchSeams {
public:
    bool shell_open(const QString& target, const QString& parameters) override;
    bool open_document(const QString& target) override;
    void show_plain_message(const QString& text) override;
    bool confirm(const QString& text) override;
    QString own_executable_path() const override;
    bool program_folder_present() const override;
};

// The question asked before the swap to the Camtasia player.
QString camplayer_confirmation_text();

// The Camtasia player's parameter text: "/M /S /open " and the video's full path in double
// quotes (a double quote inside the path is escaped so the path stays one argument).
QString camplayer_parameters(const QString& program_folder);

void run_codec_installer(LaunchSeams& seams);
void open_notes_in_browser(LaunchSeams& seams);
void show_help_page(LaunchSeams& seams);
// Starts a new copy of the program on the same tutorial folder, then closes both windows
// whether it started or not. A folder that is no longer there under its name (moved,
// renamed or removed while the program ran) is reported in a box first, as the new copy
// would find nothing to play.
void restart_program(LaunchSeams& seams);
// After the user's OK: the Camtasia player with the video, the notes in the web browser,
// then the application is minimised. Stops at the first failure with its message.
void swap_to_camplayer(LaunchSeams& seams);

} // namespace quillon
