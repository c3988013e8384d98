// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/command_line.h"

#include "version.h"

#include <QDir>
#include <QFileInfo>

namespace quillon {

namespace {

// Turns the argument list into one CommandLine value and builds the texts for help, version and
// usage errors. parse_command_line hands a leading --choose-print-file to its own reader;
// otherwise it sorts the arguments into options and paths in one pass and then judges whether they
// fit together. A mistake comes back as a value whose action is usage_error, so a caller has to
// look at action before it uses the paths. The disk is searched only for the folder to play or
// check.
const QString program_name = QStringLiteral("quillon-video");

// Starts from a fresh CommandLine, so options read before the mistake, such as author, do not show
// in the result.
CommandLine usage_error(const QString& error) {
    CommandLine line;
    line.action = CommandLine::Action::usage_error;
    line.error = error;
    return line;
}

// The folder a path argument stands for, ending with "/", or empty when there is none.
QString tutorial_folder_of(const QString& argument) {
    const QFileInfo info(argument);
    // With /srv as the current folder, talks and talks/ both give /srv/talks/, because cleanPath
    // drops the closing slash before one is added.
    if (info.isDir())
        return QDir::cleanPath(info.absoluteFilePath()) + u'/';
    // Tested after isDir because exists is true for folders as well. absolutePath leaves the file
    // name out: /srv/talks/video_notes.htm gives /srv/talks/.
    if (info.exists())
        return QDir::cleanPath(info.absolutePath()) + u'/';
    return {};
}

// --new FOLDER RECORDING: the folder is made, so it is not looked up here.
CommandLine new_tutorial_line(const QStringList& paths) {
    // The two count tests come first, so at(0) and at(1) below have something to read.
    if (paths.size() < 2)
        return usage_error(paths.isEmpty()
                               ? QStringLiteral("--new needs a FOLDER to make and a RECORDING")
                               : QStringLiteral("--new needs a RECORDING after the FOLDER"));
    if (paths.size() > 2)
        return usage_error(QStringLiteral("extra operand '%1'").arg(paths.at(2)));
    // An empty argument, such as a quoted shell variable that is unset, still counts as an operand
    // and passes the tests above.
    if (paths.at(0).isEmpty() || paths.at(1).isEmpty())
        return usage_error(QStringLiteral("an empty name for the FOLDER or the RECORDING"));
    CommandLine line;
    line.action = CommandLine::Action::new_tutorial;
    // Resolving works on the text alone: with /srv/work as the current folder, ../new becomes
    // /srv/new whether or not it exists. The recording's existence is not tested here either.
    line.new_folder = QDir::cleanPath(QFileInfo(paths.at(0)).absoluteFilePath());
    line.recording = QDir::cleanPath(QFileInfo(paths.at(1)).absoluteFilePath());
    return line;
}

// Only the success of the conversion counts, as the caller keeps the text. Empty text, a
// hexadecimal number or one too large for 64 bits fails. toULongLong would take a leading plus
// sign, so that is refused separately.
bool is_window_number(const QString& text) {
    bool number = false;
    text.toULongLong(&number);
    return number && !text.startsWith(u'+');
}

// --choose-print-file FILE [WINDOW], the whole command line: the launcher's chooser of a print
// file, over the window WINDOW.
CommandLine print_file_chooser_line(const QStringList& arguments) {
    // The count includes the option itself, hence 2 or 3. It is tested first so that at(1) and
    // at(2) exist. A relative FILE is refused, not resolved as --new does.
    if (arguments.size() < 2 || arguments.size() > 3 || !QFileInfo(arguments.at(1)).isAbsolute() ||
        (arguments.size() == 3 && !is_window_number(arguments.at(2))))
        return usage_error(
            QStringLiteral("--choose-print-file needs one absolute FILE and may name a WINDOW"));
    CommandLine line;
    line.action = CommandLine::Action::choose_print_file;
    line.print_file = arguments.at(1);
    // value(2) gives an empty string when no WINDOW was named, where at(2) would be out of range.
    line.parent_window = arguments.value(2);
    return line;
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments) {
    // Recognised in first place only; further on it ends as an unrecognized option.
    if (!arguments.isEmpty() && arguments.front() == u"--choose-print-file")
        return print_file_chooser_line(arguments);
    CommandLine line;
    QStringList paths;
    bool options_ended = false;
    for (const QString& argument : arguments) {
        // Besides plain names this takes a lone "-", an empty argument and, after "--", names such
        // as -old that would otherwise be read as options.
        if (options_ended || argument == u"-" || !argument.startsWith(u'-')) {
            paths << argument;
        } else if (argument == u"--") {
            options_ended = true;
        } else if (argument == u"--help") {
            // Returning at once makes order matter: --help --bogus shows the help, while --bogus
            // --help is an error.
            line.action = CommandLine::Action::help;
            return line;
        } else if (argument == u"--version") {
            line.action = CommandLine::Action::version;
            return line;
        } else if (argument == u"--check" || argument == u"--new") {
            const auto action = argument == u"--check" ? CommandLine::Action::check
                                                       : CommandLine::Action::new_tutorial;
            // The default action play doubles as "no mode chosen yet". Repeating the same mode
            // passes; --check followed by --new does not.
            if (line.action != CommandLine::Action::play && line.action != action)
                return usage_error(QStringLiteral("--check and --new go one at a time"));
            line.action = action;
        } else if (argument == u"--author") {
            line.author = true;
        } else if (argument.startsWith(u"--")) {
            return usage_error(QStringLiteral("unrecognized option '%1'").arg(argument));
        } else {
            return usage_error(QStringLiteral("invalid option -- '%1'").arg(argument.mid(1)));
        }
    }
    // Judged after the loop, so --author --check and --check --author fail alike.
    if (line.author && line.action != CommandLine::Action::play)
        return usage_error(QStringLiteral("--author plays a tutorial: it goes with no other mode"));
    if (line.action == CommandLine::Action::new_tutorial)
        return new_tutorial_line(paths);
    if (paths.size() > 1)
        return usage_error(QStringLiteral("extra operand '%1'").arg(paths.at(1)));
    if (paths.isEmpty())
        return line;
    // The lookup would refuse an empty name too; this test gives a clearer message.
    if (paths.front().isEmpty())
        return usage_error(QStringLiteral("the tutorial folder name is empty"));
    line.folder = tutorial_folder_of(paths.front());
    if (line.folder.isEmpty())
        return usage_error(
            QStringLiteral("cannot open '%1': no such folder or file").arg(paths.front()));
    return line;
}

// One arg call fills all the %1 marks, so a % before a digit in new text would be taken for a
// mark.
QString usage_text() {
    return QStringLiteral(
               "Usage: %1 [FOLDER | FILE]\n"
               "  or:  %1 --check [FOLDER | FILE]\n"
               "  or:  %1 --author [FOLDER | FILE]\n"
               "  or:  %1 --new FOLDER RECORDING\n"
               "Play a tutorial video with its synchronised notes.\n"
               "\n"
               "The tutorial folder holds video_video.avi, video_notes.htm and the companion\n"
               "pages. FOLDER names it; a FILE names the folder it lies in (for example its\n"
               "video_notes.htm). Without either, the folder of the program itself is used.\n"
               "\n"
               "      --check    check the notes pages of the tutorial and print one line per\n"
               "                 problem, FILE:LINE: message, instead of playing it\n"
               "      --author   play it with the tools for writing its notes: the anchor of\n"
               "                 the frame shown, Ctrl+Shift+C copies it, Ctrl+G goes to a\n"
               "                 frame, and saved notes show at once\n"
               "      --new      make the tutorial folder FOLDER from the screen recording\n"
               "                 RECORDING: its video (converted with ffmpeg to a constant\n"
               "                 frame rate where it has none) and starter pages\n"
               "      --help     display this help and exit\n"
               "      --version  output version information and exit\n"
               "\n"
               "Exit status:\n"
               " 0  if OK (--check: no problems),\n"
               " 1  if --check found problems, --new could not make the tutorial, or the\n"
               "    player could not start,\n"
               " 2  if the command line was wrong or the tutorial could not be checked.\n")
        .arg(program_name);
}

// The year and the holder are joined to the neighbouring literals by the compiler, so both macros
// must be string literals.
QString version_text() {
    return QStringLiteral("%1 (Quillon video player) %2\n"
                          "Copyright (C) " QUILLON_RELEASE_YEAR " " QUILLON_COPYRIGHT_HOLDER ".\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(program_name, QStringLiteral(QUILLON_VERSION));
}

// Both values go in with a single arg call, so a %1 inside the user's argument quoted in error is
// shown as typed and not replaced.
QString usage_error_text(const QString& error) {
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
        .arg(program_name, error);
}

} // namespace quillon
