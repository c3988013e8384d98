// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: quillon-video [--check | --author] [FOLDER | FILE],
// quillon-video --new FOLDER RECORDING, --help, --version, in the GNU manner. A folder, or a file
// inside one, names the tutorial folder; without one the program uses its own folder.

#include <QString>
#include <QStringList>

namespace quillon {

struct CommandLine {
    enum class Action { play, check, new_tutorial, help, version, usage_error, choose_print_file };
    Action action = Action::play;
    // --author: the player with the tools for writing the notes.
    bool author = false;
    // The tutorial folder, absolute and ending with "/"; empty: the program's own folder.
    QString folder;
    // For new_tutorial: the folder to make (absolute, not looked up) and the recording.
    QString new_folder;
    QString recording;
    // For choose_print_file: the file the chooser offers first (absolute). The launcher starts
    // the program so, outside the confinement, to ask where a print file goes; it is no
    // option of the user's and --help does not name it.
    QString print_file;
    // For choose_print_file: the X window the chooser stands over (decimal); empty: none.
    QString parent_window;
    // For usage_error: what is wrong, without the program name in front.
    QString error;
};

// Reads the arguments that follow the program name. Paths are looked up on disk: a folder
// stands for itself, a file for the folder it lies in, anything else is an error.
CommandLine parse_command_line(const QStringList& arguments);

// The full text of --help and of --version, each ending with a line break.
QString usage_text();
QString version_text();
// The two lines written to stderr for a usage error.
QString usage_error_text(const QString& error);

} // namespace quillon
