// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/player_texts.h"

namespace quillon {

std::string player_caption_playing() {
    return "    Quillon  video  -  playing";
}

std::string player_caption_paused(std::int64_t frame) {
    return "    Quillon  video  -  paused  at  frame  " + std::to_string(frame);
}

std::string notes_caption_playing() {
    return " notes";
}

std::string notes_caption_paused(std::int64_t frame) {
    return " notes          video paused at frame " + std::to_string(frame);
}

std::string frame_counter_text(std::int64_t frame, std::int64_t frame_count) {
    // A video without frame positions counts no last frame below 0.
    const std::int64_t last = frame_count > 0 ? frame_count - 1 : 0;
    return "frame " + std::to_string(frame) + "    of " + std::to_string(last) + owner_notice;
}

} // namespace quillon
