// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program confined by the kernel: a video that is an EDL naming a video outside the
// tutorial folder shows no picture of it. In a build without the program's own video rule
// (QUILLON_TEST_WITHOUT_VIDEO_RULE), the same EDL naming a video inside the folder does show
// it: there the kernel alone keeps the outside one out.

#include "support/program_driver.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

using ProgramConfinement = ProgramTest;

QByteArray edl_naming(const QString& path) {
    return "# mpv EDL v0\n" + QFile::encodeName(path) + "\n";
}

TEST_F(ProgramConfinement, AnEdlNamingAVideoOutsideTheFolderShowsNoPicture) {
    const auto folder = make_tutorial(nullptr, {"00000_0", "00010_0"});
    const QString outside = folder->parent_path() + QStringLiteral("/outside.avi");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/short.avi"), outside));
    folder->write_file(QStringLiteral("video_video.avi"), edl_naming(outside));
    const auto program = start(*folder);
    ASSERT_TRUE(program);
    // The picture of frame 0 shows within a second or two when the video opens at all.
    EXPECT_FALSE(wait_until([&] { return program->shown_frame().has_value(); }, 10s))
        << "the outside video is shown";
    EXPECT_TRUE(program->running()) << program->log().toStdString();
}

#ifdef QUILLON_WITHOUT_VIDEO_RULE
TEST_F(ProgramConfinement, WithoutTheProgramsVideoRuleAnEdlNamingAVideoInsideIsShown) {
    const auto folder = make_tutorial(nullptr, {"00000_0", "00010_0"});
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/short.avi"),
                            folder->path() + QStringLiteral("inside.avi")));
    folder->write_file(QStringLiteral("video_video.avi"),
                       edl_naming(folder->path() + QStringLiteral("inside.avi")));
    const auto program = start(*folder);
    ASSERT_TRUE(program);
    EXPECT_TRUE(wait_until([&] { return program->shown_frame() == 0; }, 20s))
        << "libmpv did not follow the EDL: this test shows nothing of the kernel's rule";
}
#endif

} // namespace
} // namespace quillon::testing
