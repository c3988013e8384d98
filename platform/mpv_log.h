// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What libmpv reports about faults, written to the video log (category quillon.video):
// libmpv's own messages at warning level and above, requests that failed, files that ended
// in an error, and libmpv shutting down, each with libmpv's error text.

#include <string_view>

struct mpv_handle;
struct mpv_event;

namespace quillon {

// Asks libmpv to send its own messages of warning level and above as events.
void request_mpv_log_messages(mpv_handle* mpv);

// Logs the event if it tells of a fault; `request` names what a reply answers ("seek",
// "loadfile"), empty when unknown. Events that tell of no fault log nothing.
void log_mpv_event(const mpv_event& event, std::string_view request);

} // namespace quillon
