// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/event_loop.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quillon::testing {

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before the clock, so it gets at least one try even with a timeout of
    // 0, and one more after the last pause.
    while (!condition()) {
        if (elapsed.elapsed() > timeout_ms)
            return false;
        QEventLoop loop;
        // Without this timer the nested loop would have nothing to end it; the condition is polled
        // about every 5 ms.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void run_for(int ms) {
    wait_until([] { return false; }, ms);
}

std::string test_video(const char* name) {
    return std::string(QUILLON_BINARY_DIR) + "/test-videos/" + name;
}

} // namespace quillon::testing
