// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/player_texts.h"
#include "player/slider_mapping.h"

#include <gtest/gtest.h>

using namespace quillon;

TEST(PlayerTexts, OwnerNoticeIsFortyFourCharactersWithBlanksAtBothEnds) {
    const std::string notice = owner_notice;
    // Counts the blanks at both ends too, so trimming the text would fail here.
    EXPECT_EQ(notice.size(), 44u);
    EXPECT_EQ(notice.front(), ' ');
    EXPECT_EQ(notice.back(), ' ');
}

// The frame is position * (frames - 1) / 1000. With 3 frames, 250 gives 0.5 and goes to 0, 750
// gives 1.5 and goes to 2, and 251 gives 0.502 and goes to 1.
TEST(SliderMapping, PositionToFrameRoundsHalvesToEven) {
    struct Case {
        int position;
        std::int64_t frames, frame;
    };
    for (const Case c :
         {Case{0, 100, 0}, Case{1000, 100, 99}, Case{500, 1, 0}, Case{1000, 1, 0}, Case{250, 3, 0},
          Case{750, 3, 2}, Case{251, 3, 1}, Case{1000, 5000000, 4999999}})
        EXPECT_EQ(frame_for_slider_position(c.position, c.frames), c.frame)
            << c.position << " of " << c.frames;
    EXPECT_LT(frame_for_slider_position(1000, 0), 0); // nothing to seek in a frameless video
}

// The reverse mapping, frame * 1000 / (frames - 1), gives 0 for videos of no or one frame, where
// that divisor is no use. A frame past the end, 2000 of 1001, stays at 1000.
TEST(SliderMapping, FrameToPosition) {
    struct Case {
        std::int64_t frame, frames;
        int position;
    };
    for (const Case c :
         {Case{0, 1, 0}, Case{0, 0, 0}, Case{999, 1000, 1000}, Case{1, 3, 500},
          Case{1, 2001, 0} /* 0.5 -> 0 */, Case{3, 2001, 2} /* 1.5 -> 2 */, Case{2000, 1001, 1000}})
        EXPECT_EQ(slider_position_for_frame(c.frame, c.frames), c.position)
            << c.frame << " of " << c.frames;
}
