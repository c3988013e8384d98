// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"

#include <gtest/gtest.h>
#include <iostream>

namespace quillon {

void set_default_message_hooks_for_tests() {
    MessageHooks hooks;
    // A plain message is only echoed to the error stream and does not fail the test.
    hooks.plain_message = [](const QString& text) {
        std::cerr << "message box: " << text.toStdString() << '\n';
    };
    // Every question is answered with no, so a test that needs a yes has to install its own hooks.
    hooks.confirm = [](const QString&) {
        return false;
    };
    // ADD_FAILURE marks the running test as failed but lets it carry on, so the code that reported
    // the error still returns normally.
    hooks.error_report = [](const QString& text) {
        ADD_FAILURE() << "unexpected error report: " << text.toStdString();
    };
    set_message_hooks(std::move(hooks));
    set_escaped_failure_hook([](const QString& text) {
        ADD_FAILURE() << "a failure escaped its handler into Qt: " << text.toStdString();
    });
}

} // namespace quillon
