#include "platform/video_component.h"

#include <cfenv>
#include <cmath>

namespace quillon {

std::uint32_t frame_at_position(std::uint32_t frame_count, double position_seconds,
                                double duration_seconds) {
    if (duration_seconds <= 0.0 || position_seconds <= 0.0 || frame_count == 0)
        return 0;
    const double exact = double(frame_count) * position_seconds / duration_seconds;
    const int previous_mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(exact);
    std::fesetround(previous_mode);
    if (rounded <= 0.0)
        return 0;
    if (rounded >= 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(rounded);
}

} // namespace quillon
