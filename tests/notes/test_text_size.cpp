// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/text_size.h"

#include <gtest/gtest.h>

using namespace quillon;

// Each expected percentage is the size over 108, rounded to the nearest whole number: 60 / 108
// gives 55.6, so 56, and 64 / 108 gives 59.3, so 59.
TEST(TextSize, PercentagesAndCaptions) {
    struct Case {
        int size, percent;
    };
    for (const Case c : {Case{60, 56}, Case{64, 59}, Case{104, 96}, Case{108, 100}, Case{112, 104},
                         Case{120, 111}, Case{216, 200}, Case{300, 278}})
        EXPECT_EQ(text_size_percent(c.size), c.percent) << c.size;
    EXPECT_EQ(text_size_caption(112), "text  size ( now  at  104% )");
    EXPECT_EQ(text_size_caption(104), "text  size ( now  at  96% )");
}

TEST(TextSize, StepsMeetTheBoundsExactly) {
    int size = base_text_size;
    // Steps of 4 from 108 land on the upper bound, 108 + 48 * 4 = 300, where a further step
    // changes nothing.
    for (int i = 0; i < 48; ++i)
        size = increased_text_size(size);
    EXPECT_EQ(size, 300);
    EXPECT_EQ(increased_text_size(size), 300);
    size = base_text_size;
    // Downwards, 108 - 12 * 4 = 60.
    for (int i = 0; i < 12; ++i)
        size = reduced_text_size(size);
    EXPECT_EQ(size, 60);
    EXPECT_EQ(reduced_text_size(size), 60);
    // The print scale runs inversely to the size: 108 / 60 = 1.8 and 108 / 300 = 0.36.
    EXPECT_DOUBLE_EQ(print_scale_for(60), 1.8);
    EXPECT_DOUBLE_EQ(print_scale_for(300), 0.36);
}
