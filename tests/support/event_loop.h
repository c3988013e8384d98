// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting in tests that drive real components: the event loop keeps running (timers,
// queued calls, libmpv's wakeups) while a test waits for a condition.

#include <functional>
#include <string>

namespace quillon::testing {

// Runs the event loop until the condition holds or the time is up; true when it held.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 15000);

// Runs the event loop for the given time.
void run_for(int ms);

// The path of one of the numbered test videos that the test_videos fixture makes.
std::string test_video(const char* name);

} // namespace quillon::testing
