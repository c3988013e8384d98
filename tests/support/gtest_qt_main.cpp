// One main for every test program: the program's own application class (which reports
// what a handler throws), offscreen unless a display is chosen, the C numeric locale that
// libmpv needs, then GoogleTest.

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
