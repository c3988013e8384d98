// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline of a recording's pictures: numbers from times and back, and the scan of a
// file's packets, which reads only regular files that hold a video.

#include "platform/frame_timeline.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(FrameTimeline, NumbersThePicturesInTimeOrderFromTheFirst) {
    // Out of order (B-frames) and repeated, starting late: 0.5, 0.6, 0.65, 1.7.
    const FrameTimeline timeline({0.6, 0.5, 1.7, 0.65, 0.6});
    EXPECT_EQ(timeline.frame_count(), 4u);
    struct Case {
        double seconds;
        std::uint32_t frame;
    };
    for (const Case c : {Case{0.0, 0}, Case{0.5, 0}, Case{0.5999, 1}, Case{0.6, 1}, Case{0.64, 1},
                         Case{0.65, 2}, Case{1.69, 2}, Case{1.7, 3}, Case{9, 3}})
        EXPECT_EQ(timeline.frame_at(c.seconds), c.frame) << c.seconds;
    // A seek lands between the picture and the one before, nearer the picture.
    EXPECT_DOUBLE_EQ(timeline.seek_time(0), 0.5);
    EXPECT_DOUBLE_EQ(timeline.seek_time(3), 1.7 - 0.25 * (1.7 - 0.65));
    EXPECT_EQ(timeline.frame_at(timeline.seek_time(3)), 2u); // before picture 3 itself
    EXPECT_DOUBLE_EQ(timeline.seek_time(99), timeline.seek_time(3));
    EXPECT_EQ(timeline.slots_at_rate(10), (std::vector<std::uint32_t>{5, 6, 7, 17}));
    EXPECT_EQ(FrameTimeline().frame_at(1.0), 0u);
    EXPECT_DOUBLE_EQ(FrameTimeline().seek_time(3), 0.0);
}

TEST(FrameTimeline, ScanReadsOnlyRegularFilesThatHoldAVideo) {
    const QString dir = testing::test_tmp_root() + "/frame_timeline";
    QDir().mkpath(dir);
    QFile text(dir + "/text.avi");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF....AVI not really a video\n");
    text.close();
    const std::atomic<bool> cancel{false};
    EXPECT_FALSE(scan_video_pictures((dir + "/text.avi").toStdString(), cancel));
    EXPECT_FALSE(scan_video_pictures(dir.toStdString(), cancel));
    EXPECT_FALSE(scan_video_pictures((dir + "/missing.mkv").toStdString(), cancel));
    EXPECT_FALSE(scan_video_pictures("/dev/zero", cancel));
}

TEST(FrameTimeline, ScanFindsThePicturesOfARecording) {
    const std::atomic<bool> cancel{false};
    const auto scanned = scan_video_pictures(
        std::string(QUILLON_BINARY_DIR) + "/test-recordings/fragmented.mp4", cancel);
    ASSERT_TRUE(scanned);
    EXPECT_FALSE(scanned->slot_numbered);
    EXPECT_EQ(scanned->timeline.frame_count(), 40u);
    EXPECT_NEAR(scanned->timeline.picture_time(0), 0.2, 1e-9); // B-frames delay the first
    EXPECT_NEAR(scanned->reorder_delay, 0.2, 1e-9);
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(scan_video_pictures(
        std::string(QUILLON_BINARY_DIR) + "/test-recordings/fragmented.mp4", cancelled));
    const auto avi = scan_video_pictures(
        std::string(QUILLON_BINARY_DIR) + "/test-recordings/dropped.avi", cancel);
    ASSERT_TRUE(avi);
    EXPECT_TRUE(avi->slot_numbered);
    EXPECT_EQ(avi->timeline.frame_count(), 37u);
}

} // namespace
} // namespace quillon
