#include "player/command_line.h"

#include "version.h"

#include <QDir>
#include <QFileInfo>

namespace quillon {

namespace {

const QString program_name = QStringLiteral("quillon-video");

CommandLine usage_error(const QString& error) {
    CommandLine line;
    line.action = CommandLine::Action::usage_error;
    line.error = error;
    return line;
}

// The folder a path argument stands for, ending with "/", or empty when there is none.
QString tutorial_folder_of(const QString& argument) {
    const QFileInfo info(argument);
    if (info.isDir())
        return QDir::cleanPath(info.absoluteFilePath()) + u'/';
    if (info.exists())
        return QDir::cleanPath(info.absolutePath()) + u'/';
    return {};
}

} // namespace

CommandLine parse_command_line(const QStringList& arguments) {
    CommandLine line;
    QStringList paths;
    bool options_ended = false;
    for (const QString& argument : arguments) {
        if (options_ended || argument == u"-" || !argument.startsWith(u'-')) {
            paths << argument;
        } else if (argument == u"--") {
            options_ended = true;
        } else if (argument == u"--help") {
            line.action = CommandLine::Action::help;
            return line;
        } else if (argument == u"--version") {
            line.action = CommandLine::Action::version;
            return line;
        } else if (argument == u"--check") {
            line.action = CommandLine::Action::check;
        } else if (argument.startsWith(u"--")) {
            return usage_error(QStringLiteral("unrecognized option '%1'").arg(argument));
        } else {
            return usage_error(QStringLiteral("invalid option -- '%1'").arg(argument.mid(1)));
        }
    }
    if (paths.size() > 1)
        return usage_error(QStringLiteral("extra operand '%1'").arg(paths.at(1)));
    if (paths.isEmpty())
        return line;
    if (paths.front().isEmpty())
        return usage_error(QStringLiteral("the tutorial folder name is empty"));
    line.folder = tutorial_folder_of(paths.front());
    if (line.folder.isEmpty())
        return usage_error(
            QStringLiteral("cannot open '%1': no such folder or file").arg(paths.front()));
    return line;
}

QString usage_text() {
    return QStringLiteral(
               "Usage: %1 [FOLDER | FILE]\n"
               "  or:  %1 --check [FOLDER | FILE]\n"
               "Play a tutorial video with its synchronised notes.\n"
               "\n"
               "The tutorial folder holds video_video.avi, video_notes.htm and the companion\n"
               "pages. FOLDER names it; a FILE names the folder it lies in (for example its\n"
               "video_notes.htm). Without either, the folder of the program itself is used.\n"
               "\n"
               "      --check    check the notes pages of the tutorial and print one line per\n"
               "                 problem, FILE:LINE: message, instead of playing it\n"
               "      --help     display this help and exit\n"
               "      --version  output version information and exit\n"
               "\n"
               "Exit status:\n"
               " 0  if OK (--check: no problems),\n"
               " 1  if --check found problems, or the player could not start,\n"
               " 2  if the command line was wrong or the tutorial could not be checked.\n")
        .arg(program_name);
}

QString version_text() {
    return QStringLiteral("%1 (Quillon video player) %2\n"
                          "Copyright (C) " QUILLON_RELEASE_YEAR " " QUILLON_COPYRIGHT_HOLDER ".\n"
                          "License GPL-3.0-or-later: GNU GPL version 3 or later "
                          "<https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(program_name, QStringLiteral(QUILLON_VERSION));
}

QString usage_error_text(const QString& error) {
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
        .arg(program_name, error);
}

} // namespace quillon
