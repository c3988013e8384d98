// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: which action it asks for and which tutorial folder it names.

#include "player/command_line.h"
#include "support/tutorial_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using Action = CommandLine::Action;
using testing::TemporaryTutorial;

// Feeds argument lists to the parser and compares the action, folder and error text it returns,
// then checks the fixed texts for usage, version and errors. A temporary tutorial supplies a
// folder that really exists, since a missing one is an error. Tests with relative names switch the
// working directory to that folder for the parse and switch it back afterwards, because the
// directory is shared by the whole process.
TEST(CommandLine, ActionsAndUsageErrors) {
    TemporaryTutorial tutorial;
    // The path ends with a slash, so names can be appended to it directly.
    const QString folder = tutorial.path();
    // Fields left as {} are null strings, which Qt compares as equal to empty ones. A case without
    // an error text therefore demands that the parser reports none.
    struct Case {
        QStringList arguments;
        Action action;
        QString folder;
        QString error;
    };
    // A usage error leaves the folder empty even when a valid one was given, as with the same
    // folder twice. --check may stand before or after the folder, but --choose-print-file counts
    // only as the first argument. Its optional WINDOW must be a number: "4194310" is accepted, a
    // folder path is not.
    const Case cases[] = {
        {{}, Action::play, {}, {}},
        {{"--help"}, Action::help, {}, {}},
        {{"--version"}, Action::version, {}, {}},
        {{"--check"}, Action::check, {}, {}},
        {{"--check", folder}, Action::check, folder, {}},
        {{folder, "--check"}, Action::check, folder, {}},
        // --help wins over whatever follows, as in GNU programs.
        {{"--help", "--bogus"}, Action::help, {}, {}},
        {{"--bogus"}, Action::usage_error, {}, "unrecognized option '--bogus'"},
        {{"-x"}, Action::usage_error, {}, "invalid option -- 'x'"},
        {{"-platform", "offscreen"}, Action::usage_error, {}, "invalid option -- 'platform'"},
        {{folder, folder}, Action::usage_error, {}, "extra operand '" + folder + "'"},
        {{folder + "missing"},
         Action::usage_error,
         {},
         "cannot open '" + folder + "missing': no such folder or file"},
        {{""}, Action::usage_error, {}, "the tutorial folder name is empty"},
        {{"--author", folder}, Action::play, folder, {}},
        {{"--author", "--check", folder},
         Action::usage_error,
         {},
         "--author plays a tutorial: it goes with no other mode"},
        {{"--new"}, Action::usage_error, {}, "--new needs a FOLDER to make and a RECORDING"},
        {{"--new", folder}, Action::usage_error, {}, "--new needs a RECORDING after the FOLDER"},
        {{"--new", folder, "a", "b"}, Action::usage_error, {}, "extra operand 'b'"},
        {{"--new", "--check", folder, "a"},
         Action::usage_error,
         {},
         "--check and --new go one at a time"},
        // The launcher's chooser of a print file: the whole command line, or nothing.
        {{"--choose-print-file", "/tmp/notes.pdf"}, Action::choose_print_file, {}, {}},
        {{"--choose-print-file", "/tmp/notes.pdf", "4194310"}, Action::choose_print_file, {}, {}},
        {{"--choose-print-file", "notes.pdf"},
         Action::usage_error,
         {},
         "--choose-print-file needs one absolute FILE and may name a WINDOW"},
        {{"--choose-print-file", "/tmp/a.pdf", folder},
         Action::usage_error,
         {},
         "--choose-print-file needs one absolute FILE and may name a WINDOW"},
        {{"--choose-print-file", "/tmp/a.pdf", "12", "13"},
         Action::usage_error,
         {},
         "--choose-print-file needs one absolute FILE and may name a WINDOW"},
        {{folder, "--choose-print-file", "/tmp/a.pdf"},
         Action::usage_error,
         {},
         "unrecognized option '--choose-print-file'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.arguments);
        // The arguments are printed with each failure, as the line number is the same for every
        // case.
        EXPECT_EQ(line.action, c.action) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.folder, c.folder) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error, c.error) << c.arguments.join(' ').toStdString();
    }
}

TEST(CommandLine, NewTakesTheFolderToMakeAndTheRecordingAsAbsolutePaths) {
    TemporaryTutorial tutorial;
    const QString old_folder = QDir::currentPath();
    QDir::setCurrent(tutorial.path());
    // "--" ends the options, so "-rec.mkv" is taken as the recording. The test creates neither
    // path, so the parser must accept names that do not exist yet.
    const CommandLine line = parse_command_line({"--new", "made/./", "--", "-rec.mkv"});
    // Restored before the checks, so no failure can leave the process in a folder about to be
    // removed.
    QDir::setCurrent(old_folder);
    EXPECT_EQ(line.action, Action::new_tutorial) << line.error.toStdString();
    // The "/./" is cleaned away and no slash is left at the end, unlike the folder of a tutorial
    // to play.
    EXPECT_EQ(line.new_folder, tutorial.path() + "made");
    EXPECT_EQ(line.recording, tutorial.path() + "-rec.mkv");
    EXPECT_FALSE(line.author);
    // --author is also valid without a folder.
    EXPECT_TRUE(parse_command_line({"--author"}).author);
}

TEST(CommandLine, AFolderOrAFileInItNamesTheSameAbsoluteFolder) {
    TemporaryTutorial tutorial;
    // The file must exist for its name to stand for the folder around it.
    tutorial.write("video_notes.htm", "<html></html>");
    QDir().mkdir(tutorial.path() + "-sub");
    const QString folder = tutorial.path();
    // Four spellings of one place: with the final slash, without it, through a file inside, and
    // down into "-sub" and back up. All must give the absolute path with its slash.
    for (const QString& argument :
         {folder, folder.chopped(1), folder + "video_notes.htm", folder + "./-sub/.."})
        EXPECT_EQ(parse_command_line({argument}).folder, folder) << argument.toStdString();
    // After "--" a name that begins with "-" is a folder, not an option.
    const QString old_folder = QDir::currentPath();
    // An assertion, because from another directory the relative names below would not be found.
    ASSERT_TRUE(QDir::setCurrent(folder));
    EXPECT_EQ(parse_command_line({"--", "-sub"}).folder, folder + "-sub/");
    // The folder exists, yet without "--" its leading dash makes it an option.
    EXPECT_EQ(parse_command_line({"-sub"}).action, Action::usage_error);
    QDir::setCurrent(old_folder);
}

TEST(CommandLine, TextsFollowTheGnuForm) {
    EXPECT_TRUE(usage_text().startsWith("Usage: quillon-video [FOLDER | FILE]\n"));
    EXPECT_TRUE(usage_text().contains("--check"));
    // The expected version is joined to its neighbours at compile time, so the macro must be a
    // string literal. The newline after it rejects a longer version: "1.2" would not match
    // "1.2.1".
    EXPECT_TRUE(version_text().startsWith(
        "quillon-video (Quillon video player) " QUILLON_EXPECTED_VERSION "\n"));
    // The copyright year is the release's; the licence is the one of LICENSE and AppStream.
    const QString release_year = QStringLiteral(QUILLON_EXPECTED_RELEASE_DATE).left(4);
    // The newlines on both sides make this a whole line of its own.
    EXPECT_TRUE(version_text().contains("\nCopyright (C) " + release_year + " Quillon Software.\n"))
        << version_text().toStdString();
    EXPECT_TRUE(version_text().contains("\nLicense GPL-3.0-or-later: GNU GPL version 3 or later "
                                        "<https://gnu.org/licenses/gpl.html>.\n"));
    EXPECT_TRUE(version_text().endsWith("There is NO WARRANTY, to the extent permitted by law.\n"));
    // The program name and the hint are added here, so the parser's error texts carry neither.
    EXPECT_EQ(usage_error_text("unrecognized option '--x'"),
              "quillon-video: unrecognized option '--x'\n"
              "Try 'quillon-video --help' for more information.\n");
}

} // namespace
} // namespace quillon
