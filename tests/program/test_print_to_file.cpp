// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, confined by the kernel, prints its notes to a PDF file outside the
// tutorial folder: "Print to File (PDF)" in the print dialog, then the chooser of where the
// file goes, which the launcher shows outside the confinement. The PDF is read back with
// poppler.

#include "platform/confinement.h"
#include "support/program_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

class ProgramPrintToFile : public ProgramTest {
protected:
    void SetUp() override {
        if (landlock_abi_version() < 1)
            GTEST_SKIP() << "this kernel has no Landlock: the program is not confined";
    }

    // The id of the visible window whose name matches the pattern, once it shows; empty when
    // none shows in time.
    QString wait_for_named_window(const QString& pattern,
                                  std::chrono::milliseconds timeout = 30s) const {
        return display().find_window(pattern, timeout);
    }

    void keys_to(const QString& window, const QStringList& keys) const {
        display().run("xdotool", {"windowfocus", "--sync", window});
        for (const QString& key : keys)
            display().run("xdotool", {"key", "--window", window, key});
    }
};

QString pdf_text(const QString& path) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput());
}

TEST_F(ProgramPrintToFile, ConfinedTheNotesPrintToAPdfFileTheUserChoseOutsideTheTutorial) {
    const auto folder = make_tutorial(short_video.name, {"00000_0", "00010_0"});
    const QString saved = folder->parent_path() + QStringLiteral("/saved prints/");
    ASSERT_TRUE(QDir().mkpath(saved));
    const QString destination = saved + QStringLiteral("the notes.pdf");
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);

    // The options menu, then "print  notes", the eighth entry the arrow keys reach.
    const qsizetype before = program->popup_windows().size();
    program->key(QStringLiteral("o"));
    ASSERT_TRUE(wait_until([&] { return program->popup_windows().size() > before; }, 5s))
        << "no options menu";
    for (int entry = 0; entry < 8; ++entry)
        program->key(QStringLiteral("Down"));
    program->key(QStringLiteral("Return"));
    const QString dialog = wait_for_named_window(QStringLiteral("^Print$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no print dialog\n" << program->log().toStdString();
    // No printer here: "Print to File (PDF)" is the one on offer. A Return that comes while
    // the dialog is still setting itself up can be lost: it is pressed again until the
    // chooser shows.
    QString chooser;
    for (int attempt = 0; attempt < 3 && chooser.isEmpty(); ++attempt) {
        keys_to(dialog, {QStringLiteral("Return")});
        chooser = wait_for_named_window(QStringLiteral("^Print to File \\(PDF\\)$"), 15s);
    }
    ASSERT_FALSE(chooser.isEmpty()) << "no chooser of where the file goes\n"
                                    << program->log().toStdString();
    // While the chooser is up, the player window takes no input, as under a dialog of its
    // own: a play key sent to it now must not start the video once the chooser has gone.
    display().run("xdotool", {"key", "--window", program->window_id(), "p"});
    keys_to(chooser, {QStringLiteral("ctrl+a")});
    display().run("xdotool", {"type", "--window", chooser, destination});
    // The dialog's completer may still be showing names of the folder typed: a Return then
    // only closes it, and the next one saves.
    const auto chooser_gone = [&] {
        return display()
                   .run("xdotool", {"search", "--onlyvisible", "--name",
                                    QStringLiteral("^Print to File \\(PDF\\)$")})
                   .exit_code != 0;
    };
    for (int attempt = 0; attempt < 3 && !chooser_gone(); ++attempt) {
        keys_to(chooser, {QStringLiteral("Return")});
        wait_until(chooser_gone, 3s);
    }

    EXPECT_TRUE(wait_until(
        [&] { return pdf_text(destination).contains("Text of note 00010_0, line 5."); }, 30s))
        << "no PDF with the notes at " << destination.toStdString() << "\n"
        << program->log().toStdString();
    EXPECT_TRUE(program->running()) << program->log().toStdString();
    QThread::msleep(500);
    EXPECT_NE(program->caption(), playing_caption) << "input held during the chooser came through";
    EXPECT_EQ(QDir(saved).entryList(QDir::Files), QStringList{"the notes.pdf"});
    EXPECT_EQ(QDir(folder->path()).entryList({"*.pdf"}, QDir::Files), QStringList());
}

} // namespace
} // namespace quillon::testing
