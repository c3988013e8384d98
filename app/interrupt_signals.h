// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Interrupting signals (SIGINT, SIGTERM, SIGHUP) read as ordinary input: while an object of
// this class lives, they are blocked and wait in a signal file descriptor, so that a long job
// can clean up after itself (end its child processes, remove what it half made) and then end
// as the signal asked. Build it before any other thread starts: a thread that does not block
// them would take them with their default action.

namespace quillon {

class InterruptSignals {
public:
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // Readable when a signal waits; -1 when none could be made (the signals then keep
    // their default action).
    int descriptor() const { return descriptor_; }
    // The first signal that came, after taking any that wait; 0 when none came.
    int caught();
    // Restores the signals' handling and ends the process by the signal caught, as it would
    // have ended without this object; returns when no signal was caught.
    void end_by_caught_signal();

    // For child processes, in the child before it runs its program: nothing blocked.
    static void unblock_in_child();

private:
    int descriptor_ = -1;
    int caught_ = 0;
    bool blocked_ = false;
};

} // namespace quillon
