// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the fuzz targets: a Qt application for the targets that need one, and a
// check that stops the run with a message (libFuzzer then saves the input as a crash).

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace quillon::fuzzing {

// A widget application on the offscreen platform, made once for the whole run.
inline void start_application() {
    static int argc = 1;
    static char name[] = "quillon-fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static const std::unique_ptr<QApplication> app = std::make_unique<QApplication>(argc, argv);
}

[[noreturn]] inline void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void check(bool condition, const char* what, const QString& detail = {}) {
    if (!condition)
        fail(what, detail);
}

} // namespace quillon::fuzzing
