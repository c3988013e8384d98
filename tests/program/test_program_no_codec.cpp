// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a tutorial folder without its no-codec page: the missing page is
// reported in the error box, and the video opens behind it all the same and answers the keys
// once the box is closed.

#include "support/program_driver.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

using ProgramNoCodecPage = ProgramTest;

// The error report's box: a visible window captioned with the application title alone.
QString error_box(const XvfbDisplay& display) {
    const ToolResult found = display.run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Quillon  video$")});
    return QString::fromLatin1(found.output.split('\n').first().trimmed());
}

TEST_F(ProgramNoCodecPage, MissingPageIsReportedAndTheVideoOpensAllTheSame) {
    const auto folder = make_tutorial(intra_video.name, {"00000_0", "00040_0"});
    ASSERT_TRUE(QFile::remove(folder->path() + QStringLiteral("video_no_codec.htm")));
    const auto program = start(*folder);
    ASSERT_TRUE(program);

    QString box;
    EXPECT_TRUE(wait_until([&] { return !(box = error_box(display())).isEmpty(); }, 20s))
        << "no error report";
    EXPECT_EQ(program->wait_for_paused_frame(0, 20s), 0)
        << "the video did not open; caption \"" << program->caption().toStdString() << "\"";
    ASSERT_FALSE(HasFailure());

    display().run(QStringLiteral("xdotool"),
                  {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    display().run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(wait_until([&] { return error_box(display()).isEmpty(); }, 5s))
        << "the error report stayed open";

    program->focus();
    program->key(QStringLiteral("Right"));
    EXPECT_EQ(program->wait_for_paused_frame(1), 1);
    EXPECT_EQ(program->wait_for_shown_frame(1), 1);
    EXPECT_TRUE(program->running()) << program->log().toStdString();
}

} // namespace
} // namespace quillon::testing
