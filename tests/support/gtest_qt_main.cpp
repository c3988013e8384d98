// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// One main for every test program: the program's own application class (which shows what
// an event handler throws in the error report), offscreen unless a display is chosen, the
// C numeric locale that libmpv needs, then GoogleTest. Message boxes never block a test:
// unless a test installs its own hooks, an error report fails the running test and the
// other boxes are answered at once.

#include "platform/messages.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    quillon::QuillonApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quillon::set_default_message_hooks_for_tests();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
