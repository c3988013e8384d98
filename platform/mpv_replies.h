// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tags that the video component gives its asynchronous requests to libmpv, by which it
// knows their replies: the kind of request, and above it the number of the load or seek that
// the request belongs to.

#include "platform/mpv_library.h"

#include <cstdint>
#include <optional>

namespace quillon {

enum ReplyTag : std::uint64_t {
    reply_ignored = 0,
    reply_pause_set = 1,
    reply_duration = 2,
    reply_fps = 3,
    reply_seek = 4,
    reply_load = 5,
    reply_speed_set = 6,
    reply_stop = 7,
    reply_seek_position = 8,
};

inline constexpr int reply_tag_bits = 8;
inline constexpr std::uint64_t reply_tag_mask = (std::uint64_t{1} << reply_tag_bits) - 1;

inline std::uint64_t tagged_reply(std::uint64_t number, ReplyTag tag) {
    return (number << reply_tag_bits) | tag;
}

inline std::uint64_t tag_of(std::uint64_t reply) {
    return reply & reply_tag_mask;
}

inline std::uint64_t number_of(std::uint64_t reply) {
    return reply >> reply_tag_bits;
}

// A double in a reply or a property change, when it carries one.
inline std::optional<double> double_of(const mpv_event& event) {
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.error < 0 || !property || property->format != MPV_FORMAT_DOUBLE || !property->data)
        return std::nullopt;
    return *static_cast<const double*>(property->data);
}

} // namespace quillon
