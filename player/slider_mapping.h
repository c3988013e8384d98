// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position slider runs from 0 to 1000 over the whole video; both directions round
// halves to the even neighbour.

#include <cstdint>

namespace quillon {

inline constexpr int slider_max = 1000;

// Where the slider stands for a frame; 0 for videos of fewer than two frames.
int slider_position_for_frame(std::int64_t frame, std::int64_t frame_count);

// The frame a slider position asks for (negative when the video has no frames).
std::int64_t frame_for_slider_position(int position, std::int64_t frame_count);

// Round to the nearest whole number, halves to even.
std::int64_t round_half_even(double value);

} // namespace quillon
