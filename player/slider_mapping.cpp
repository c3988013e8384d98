// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/slider_mapping.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace quillon {

// Maps frames to slider positions and back: both directions scale by the last frame's index and
// end in round_half_even, which sets the rounding mode nearbyint obeys and then restores the
// caller's.
std::int64_t round_half_even(double value) {
    const int previous_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous_mode);
    return static_cast<std::int64_t>(rounded);
}

int slider_position_for_frame(std::int64_t frame, std::int64_t frame_count) {
    if (frame_count < 2)
        return 0;
    // Frame 1 of 17 gives 62.5 and so 62; the clamp keeps frames outside the video on the slider.
    const std::int64_t position =
        round_half_even(double(frame) * slider_max / double(frame_count - 1));
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, slider_max));
}

std::int64_t frame_for_slider_position(int position, std::int64_t frame_count) {
    // 64-bit product: long videos must not wrap around.
    const std::int64_t product = std::int64_t(position) * (frame_count - 1);
    return round_half_even(double(product) / slider_max);
}

} // namespace quillon
