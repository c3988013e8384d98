// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The video component on a machine whose libmpv cannot create a player (a broken libmpv.so.2
// found first through LD_LIBRARY_PATH, see fake_libmpv.cmake).

#include "platform/mpv_video.h"
#include "support/event_loop.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::run_for;
using testing::test_video;
using testing::wait_until;

TEST(MpvVideoUnavailable, BuiltAtOnceItThrowsWithTheReason) {
    try {
        MpvVideo video;
        FAIL() << "a component without a player was built";
    } catch (const VideoUnavailable& failure) {
        EXPECT_STREQ(failure.what(), "libmpv could not be created");
    }
}

// The failure comes as one signal from the event loop; commands meanwhile do nothing and
// raise nothing.
TEST(MpvVideoUnavailable, StartedInTheBackgroundItSaysSoOnceAndStaysClosed) {
    MpvVideo video(MpvVideo::BackgroundStart{test_video("short.avi")});
    int events = 0;
    VideoEvents counting;
    counting.open_state_change = [&](OpenState, OpenState) {
        ++events;
    };
    counting.play_state_change = [&](PlayState, PlayState) {
        ++events;
    };
    counting.position_change = [&](double, double, std::uint32_t, std::uint32_t) {
        ++events;
    };
    video.set_events(std::move(counting));
    QStringList reasons;
    QObject::connect(&video, &MpvVideo::unavailable,
                     [&](const QString& reason) { reasons << reason; });

    video.set_file_name(test_video("short.avi"));
    video.open(); // waits for the worker, which fails
    EXPECT_TRUE(reasons.isEmpty()) << "the signal came from within the command";
    EXPECT_TRUE(video.found_unavailable());
    ASSERT_TRUE(wait_until([&] { return !reasons.isEmpty(); }));
    EXPECT_EQ(reasons, QStringList{"libmpv could not be created"});

    video.open();
    video.play();
    video.set_rate(2.0);
    run_for(300);
    EXPECT_EQ(reasons.size(), 1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(video.open_state(), OpenState::closed);
    EXPECT_EQ(video.frame_counters().dropped, -1);
}

} // namespace
} // namespace quillon
