// The handler boundary: every kind of failure reaches the error report.

#include "platform/errors.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillon;

namespace {

TEST(ReportErrors, ReportsEveryKindOfFailureAndAnswersTheFallback) {
    QStringList reports;
    set_message_hooks({{}, {}, [&](const QString& text) {
                           reports << text;
                       }});
    report_errors([] { throw UserError("Can't locate file: /x/page.htm"); });
    report_errors([] { throw std::runtime_error("plain failure"); });
    report_errors([] { throw 7; });
    EXPECT_EQ(report_errors_or(5, []() -> int { throw std::runtime_error("no value"); }), 5);
    EXPECT_EQ(report_errors_or(5, [] { return 6; }), 6);
    set_default_message_hooks_for_tests();
    EXPECT_EQ(reports, QStringList({"Can't locate file: /x/page.htm", "plain failure",
                                    "Unknown failure", "no value"}));
}

} // namespace
