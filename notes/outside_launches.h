// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The jobs handed to other programs through the desktop: installing the video codec,
// showing the notes in the web browser, the help page, starting a fresh copy of the
// program, and changing over to the stand-alone Camtasia player. None of them keeps state.
// The companion files (the notes, the help page, the codec installer) are opened as
// documents, whatever their permission bits: a tutorial folder cannot make them run.

#include <QObject>
#include <QString>
#include <functional>

namespace quillon {

class Launcher;

// Receives whether the desktop opened what it was given.
using LaunchAnswer = std::function<void(bool opened)>;

// What the launches and the links of the notes need of the desktop and of the two windows:
// the notes window's launches implement it, and the links reach it directly. The desktop
// answers later, from the event loop (see shell_open_async): a launch takes its next step, or
// shows its message, when the answer comes, and the windows go on meanwhile.
struct LaunchSeams {
    virtual ~LaunchSeams() = default;
    // Hands the target (a file, a program or a web address) to the desktop, with the
    // parameter text or none.
    virtual void shell_open(const QString& target, const QString& parameters,
                            LaunchAnswer answer) = 0;
    // Opens a file as a document, never as a program (see shell_open_document_async).
    virtual void open_document(const QString& target, LaunchAnswer answer) = 0;
    virtual void show_plain_message(const QString& text) = 0;
    virtual bool confirm(const QString& text) = 0; // true for OK
    virtual QString tutorial_folder() const = 0;   // ends with "/"
    virtual QString own_executable_path() const = 0;
    // Whether the tutorial folder is still there under its name (not moved, renamed or removed).
    virtual bool tutorial_folder_present() const = 0;
    // Loads tutorial_folder + file_name into the notes viewer; throws UserError for a
    // missing file (after the notes window's current page path has taken the new path).
    virtual void load_notes_page(const QString& file_name) = 0;
    virtual void close_notes_window() = 0;
    virtual void close_player_window() = 0;
    virtual void minimise_application() = 0;
};

// The desktop half of the seams: the real shell_open, message boxes and executable path.
// The notes window's launches add the window half.
// Answers still on their way when the seams go are dropped (the openers run on).
class DesktopLaunchSeams : public LaunchSeams {
public:
    // Things go out through the launcher when the program is confined with one (null: they
    // are started directly).
    explicit DesktopLaunchSeams(Launcher* launcher) : launcher_(launcher) {}

    void shell_open(const QString& target, const QString& parameters, LaunchAnswer answer) override;
    void open_document(const QString& target, LaunchAnswer answer) override;
    void show_plain_message(const QString& text) override;
    bool confirm(const QString& text) override;
    QString own_executable_path() const override;
    bool tutorial_folder_present() const override;

protected:
    // For a window half that judges a target before it goes to the desktop itself.
    Launcher* launcher() const { return launcher_; }
    QObject* answers() { return &answers_; }

private:
    Launcher* launcher_;
    QObject answers_; // receives the desktop's answers while the seams live
};

// The question asked before the swap to the Camtasia player.
QString camplayer_confirmation_text();

// The Camtasia player's parameter text: "/M /S /open " and the video's full path in double
// quotes (a double quote inside the path is escaped so the path stays one argument).
QString camplayer_parameters(const QString& tutorial_folder);

void run_codec_installer(LaunchSeams& seams);
void open_notes_in_browser(LaunchSeams& seams);
void show_help_page(LaunchSeams& seams);
// Starts a new copy of the program on the same tutorial folder, then, once the desktop has
// answered, closes both windows whether it started or not. A folder that is no longer there
// under its name (moved, renamed or removed while the program ran) is reported in a box
// first, as the new copy would find nothing to play.
void restart_program(LaunchSeams& seams);
// After the user's OK: the Camtasia player with the video, the notes in the web browser,
// then the application is minimised, each step once the one before has been answered.
// Stops at the first failure with its message.
void swap_to_camplayer(LaunchSeams& seams);

} // namespace quillon
