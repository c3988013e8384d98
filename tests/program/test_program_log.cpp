// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's log: with QT_LOGGING_RULES switching the quillon categories on, a
// damaged video is reported on standard error with libmpv's error text; by default the same
// tutorial leaves standard error without a word from libmpv.

#include "support/program_driver.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <mpv/client.h>

namespace quillon::testing {
namespace {

using ProgramLog = ProgramTest;

// Sets an environment variable of this process (which the program inherits) for a scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name) {
        qputenv(name_, value);
    }
    ~ScopedVariable() { qunsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

TEST_F(ProgramLog, DamagedVideoIsLoggedOnlyWhenTheRulesAskForIt) {
    const auto folder = make_tutorial(nullptr, {"00000_0", "00040_0"});
    folder->write_file(QStringLiteral("video_video.avi"), QByteArray(100000, '\x5a'));
    const QString error =
        QStringLiteral("ended in an error: ") + mpv_error_string(MPV_ERROR_UNKNOWN_FORMAT);

    QElapsedTimer took;
    {
        ScopedVariable rules("QT_LOGGING_RULES", "quillon.*=true");
        const auto program = start(*folder);
        ASSERT_TRUE(program);
        took.start();
        EXPECT_TRUE(wait_until([&] { return program->log().contains(error); }, 20s))
            << program->log().toStdString();
        EXPECT_TRUE(program->log().contains(QStringLiteral("libmpv error [")))
            << program->log().toStdString();
    }
    const auto waited = std::chrono::milliseconds(took.elapsed()) + 2s;

    const auto program = start(*folder);
    ASSERT_TRUE(program);
    // Nothing can be awaited here: give the program the time the log took above, and more.
    wait_until([] { return false; }, waited);
    EXPECT_TRUE(program->running());
    EXPECT_FALSE(program->log().contains(QStringLiteral("libmpv"))) << program->log().toStdString();
}

} // namespace
} // namespace quillon::testing
