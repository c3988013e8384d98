// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// One main for every test program: the program's own application class (which shows what
// an event handler throws in the error report), offscreen unless a display is chosen and
// without the host's look, the C numeric locale that libmpv needs, then
// GoogleTest. Message boxes never block a test: unless a test installs its own hooks, an
// error report fails the running test and the other boxes are answered at once.

#include "platform/messages.h"
#include "support/private_desktop.h"

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The host desktop's look (theme, style, scale) does not reach the widgets under test; a
    // test that wants one of those variables sets it as QUILLON_TEST_<name>.
    for (const char* name : quillon::testing::desktop_look_variables) {
        const QByteArray own = qgetenv((QByteArray("QUILLON_TEST_") + name).constData());
        if (own.isEmpty())
            unsetenv(name);
        else
            setenv(name, own.constData(), 1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    quillon::QuillonApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quillon::set_default_message_hooks_for_tests();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
