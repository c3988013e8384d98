// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The running program as a screen reader meets it: its AT-SPI tree read with pyatspi under
// Xvfb, in a private D-Bus session with its own accessibility bus. Every control has a name,
// the bullet buttons say what they do, the slider tells its frame, the notes viewer gives its
// text, and a frame step is announced through the names of the status line and of both
// windows (their captions).

#include "support/program_driver.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

struct TreeNode {
    QString role;
    QString name;
    QString description;
};

struct TreeReport {
    std::vector<TreeNode> nodes;
    QString notes_text;
    QStringList name_changes; // "role<TAB>new name"
};

TreeReport parse_report(const QString& output) {
    TreeReport report;
    for (const QString& line : output.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.value(0) == "node" && fields.size() >= 5)
            report.nodes.push_back({fields[2], fields[3], fields[4]});
        else if (fields.value(0) == "text")
            report.notes_text = fields.mid(1).join(u'\t');
        else if (fields.value(0) == "name-change" && fields.size() >= 3)
            report.name_changes << fields[1] + u'\t' + fields[2];
    }
    return report;
}

const TreeNode* find_node(const TreeReport& report, const QString& role, const QString& name) {
    for (const TreeNode& node : report.nodes)
        if (node.role == role && node.name == name)
            return &node;
    return nullptr;
}

using AccessibilityTree = ProgramTest;

TEST_F(AccessibilityTree, AScreenReaderFindsNamedControlsTheNotesTextAndTheAnnouncements) {
    ProgramFolder folder(QStringLiteral("spoken tutorial"));
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_file("video_notes.htm",
                      "<html><body><h2><a name=\"00000_0\">Start here</a></h2>"
                      "<p>Open the <a href=\"#00040_0\">sheet</a>.</p>"
                      "<h2><a name=\"00040_0\">Type a formula</a></h2></body></html>");
    folder.write_file("video_no_codec.htm", "<html><body>Opening the video</body></html>");

    const ToolResult result =
        display().run("dbus-run-session",
                      {"--", "/usr/bin/python3", QUILLON_SOURCE_DIR "/tests/program/atspi_tree.py",
                       QUILLON_BINARY_DIR "/quillon-video", folder.path()},
                      180s);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exit_code, 0) << result.output.toStdString();
    const TreeReport report = parse_report(QString::fromUtf8(result.output));

    ASSERT_TRUE(find_node(report, "application", "Quillon video player"))
        << result.output.toStdString();
    EXPECT_TRUE(find_node(report, "frame", "    Quillon  video  -  paused  at  frame  0"))
        << "the player window is a frame named by its caption";
    for (const char* button :
         {"play or pause", "jump to next note", "first or final frame", "options", "notes", "help"})
        EXPECT_TRUE(find_node(report, "push button", button)) << button;
    const TreeNode* slider = find_node(report, "slider", "position");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->description, "frame 0 of 299");
    EXPECT_TRUE(find_node(report, "frame", " notes          video paused at frame 0"));
    // Every control has a name; fillers are the containers that hold them.
    for (const TreeNode& node : report.nodes) {
        if (node.role == "filler" || node.role == "application")
            continue;
        EXPECT_FALSE(node.name.trimmed().isEmpty())
            << node.role.toStdString() << " described \"" << node.description.toStdString()
            << "\" has no name";
    }
    EXPECT_TRUE(report.notes_text.contains("Start here")) << report.notes_text.toStdString();
    EXPECT_TRUE(report.notes_text.contains("Open the sheet.")) << report.notes_text.toStdString();

    // The Right key steps to frame 1: the status line and both captions say so.
    const auto heard = [&](const QString& role, const QString& start) {
        for (const QString& change : report.name_changes)
            if (change.startsWith(role + u'\t' + start))
                return true;
        return false;
    };
    EXPECT_TRUE(heard("label", "frame 1 ")) << report.name_changes.join('\n').toStdString();
    EXPECT_TRUE(heard("frame", " notes          video paused at frame 1"))
        << report.name_changes.join('\n').toStdString();
    EXPECT_TRUE(heard("frame", "    Quillon  video  -  paused  at  frame  1"))
        << report.name_changes.join('\n').toStdString();
}

} // namespace
} // namespace quillon::testing
