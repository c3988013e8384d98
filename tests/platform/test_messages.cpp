// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes shown for real (offscreen) and the handler boundary.

#include "platform/errors.h"
#include "platform/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillon;

namespace {

// Shows a box through show, and reads the box as it stands on the screen.
struct ShownBox {
    QRect geometry;
    QString title;
    QString text;
    QRect ok_button; // in screen coordinates; empty where the box has none shown
};

ShownBox shown_box(const std::function<void()>& show) {
    set_message_hooks({});
    ShownBox seen;
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.geometry = box->geometry();
            seen.title = box->windowTitle();
            seen.text = box->text();
            if (const QAbstractButton* ok = box->button(QMessageBox::Ok); ok && ok->isVisible())
                seen.ok_button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            box->accept();
        }
    });
    show();
    set_default_message_hooks_for_tests();
    return seen;
}

TEST(MessageBoxes, AreCentredOnTheScreenAtTheSizeTheyShowWith) {
    const QString about =
        "Quillon video player 1.0.0.0\r\rA player for tutorial recordings with synchronised "
        "notes, with a rather long line of credits that the box has to wrap over several lines "
        "before it settles its width.\r\rCopyright the owner.";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The box is placed by its frame, which the offscreen platform makes 2 pixels wide.
    constexpr int frame_and_rounding = 3;
    for (const auto& show : std::vector<std::function<void()>>{[&] { show_plain_message(about); },
                                                               [&] { show_error_report(about); },
                                                               [&] {
                                                                   show_untitled_message(about);
                                                               }}) {
        const ShownBox box = shown_box(show);
        ASSERT_TRUE(box.geometry.isValid());
        EXPECT_LE(std::abs(box.geometry.center().x() - screen.center().x()), frame_and_rounding)
            << box.geometry.x() << " " << box.geometry.width();
        EXPECT_LE(std::abs(box.geometry.center().y() - screen.center().y()), frame_and_rounding)
            << box.geometry.y() << " " << box.geometry.height();
    }
    EXPECT_EQ(shown_box([] { show_untitled_message("no title"); }).title, "");
    EXPECT_EQ(shown_box([] { show_plain_message("titled"); }).title, "Quillon  video");
}

// A link of a megabyte named in an error: the box, its OK button included, stays on the
// screen, and shows the start of the text.
TEST(MessageBoxes, ElideATextTooLongForTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString link(1 << 20, u'a');
    const QString words = QString("word ").repeated(200'000);
    const QString lines = QString("line\r").repeated(10'000);
    for (const QString& long_text :
         {"ERROR\r\r" + link + "\r\rThe page is not available.", words, lines}) {
        const ShownBox box = shown_box([&] { show_plain_message(long_text); });
        ASSERT_TRUE(box.geometry.isValid());
        EXPECT_TRUE(screen.contains(box.geometry))
            << box.geometry.width() << "x" << box.geometry.height();
        EXPECT_FALSE(box.ok_button.isEmpty());
        EXPECT_TRUE(screen.contains(box.ok_button));
        EXPECT_TRUE(box.text.endsWith(QChar(0x2026)));
        const QString start = displayable_text(long_text).left(4);
        EXPECT_TRUE(box.text.startsWith(start)) << box.text.left(20).toStdString();
    }
    // A text that fits is shown as it is, its lines unbroken.
    const QString fitting =
        "ERROR\r\r/a/tutorial/video_help.htm\r\rThe Help page is not available.";
    EXPECT_EQ(shown_box([&] { show_error_report(fitting); }).text,
              displayable_text(with_full_stop(fitting)));
}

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
