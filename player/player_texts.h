// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts that follow the video: window captions, the frame counter and the owner notice.
// Their spacing is part of them.

#include <cstdint>
#include <string>

namespace quillon {

// Fixed notice of the program's owner: 44 characters with blanks at both ends.
inline constexpr char owner_notice[] = "  Quillon video  (c) 2026 Quillon Software  ";
static_assert(sizeof(owner_notice) - 1 == 44);

std::string player_caption_playing();
std::string player_caption_paused(std::int64_t frame);
std::string notes_caption_playing();
std::string notes_caption_paused(std::int64_t frame);
std::string frame_counter_text(std::int64_t frame, std::int64_t frame_count);

// The designed captions, before the video plays or pauses.
inline constexpr char player_caption_initial[] = "    Quillon  video";
inline constexpr char notes_caption_initial[] = " notes";

} // namespace quillon
