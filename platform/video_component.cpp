// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_component.h"

#include <cfenv>
#include <cmath>
#include <ostream>

namespace quillon {

namespace {

// Prints component states through one shared helper, and turns a playback position into a frame
// number whatever rounding mode the calling thread has set.
template <typename State>
std::ostream& print_state(std::ostream& out, const char* name, State state) {
    return out << name << " (" << static_cast<int>(state) << ')';
}

} // namespace

std::ostream& operator<<(std::ostream& out, OpenState state) {
    switch (state) {
    case OpenState::closed:
        return print_state(out, "closed", state);
    case OpenState::opening:
        return print_state(out, "opening", state);
    case OpenState::open:
        return print_state(out, "open", state);
    }
    // Reached only by a value that is no enumerator: 3 prints as "open state (3)".
    return print_state(out, "open state", state);
}

std::ostream& operator<<(std::ostream& out, PlayState state) {
    switch (state) {
    case PlayState::stopped:
        return print_state(out, "stopped", state);
    case PlayState::paused:
        return print_state(out, "paused", state);
    case PlayState::playing:
        return print_state(out, "playing", state);
    }
    return print_state(out, "play state", state);
}

std::uint32_t frame_at_position(std::uint32_t frame_count, double position_seconds,
                                double duration_seconds) {
    if (duration_seconds <= 0.0 || position_seconds <= 0.0 || frame_count == 0)
        return 0;
    const double exact = double(frame_count) * position_seconds / duration_seconds;
    // nearbyint follows the thread's rounding mode, so that is set for this one call and then put
    // back. With 10 frames in 4 s, 1 s gives 2.5 and frame 2, 3 s gives 7.5 and frame 8.
    const int previous_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(exact);
    std::fesetround(previous_mode);
    if (rounded <= 0.0)
        return 0;
    // Converting a double beyond the 32-bit range is undefined, so the result stops at the highest
    // value.
    if (rounded >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(rounded);
}

} // namespace quillon
