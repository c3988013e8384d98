// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message boxes and the general error report. Message texts use a single carriage return
// (code 13) as line break; the boxes show each one as a new line. A text too long for the
// screen (a link of a megabyte named in an error) is shown elided, so that the box and its
// buttons always fit the screen.

#include <QApplication>
#include <QString>
#include <functional>

class QWidget;

namespace quillon {

// "Quillon  video": the caption of the plain message boxes and of the error report.
QString application_title();

// Carriage returns (alone or followed by a line feed) become line feeds for display.
QString displayable_text(const QString& text);

// The error report's text: a full stop is added when the last character sorts above ".".
QString with_full_stop(const QString& text);

// The plain message box: application title, no icon, one OK button, centred, modal.
void show_plain_message(const QString& text);

// A box for when the program cannot start: no caption (also where the window system would
// show the application's name), no icon, one OK button, owned by no window, modal.
void show_untitled_message(const QString& text);

// The confirmation box: caption "Confirm", question icon, OK (default) and Cancel; Escape
// and closing the box answer Cancel. True for OK.
bool confirm(const QString& text);

// The general error report: modal box with the error icon, the application title and the
// text with its full stop.
void show_error_report(const QString& text);

// Runs an event handler; a failure it throws is shown in the error report, and the caller
// goes on (so one handler's failure does not stop the events that follow it). Every handler
// of ours that Qt calls (slots, event overrides, lambdas connected to signals, timers,
// queued calls) runs inside it: Qt's libraries are built without exception support, so
// nothing may be thrown through their frames.
void report_errors(const std::function<void()>& handler);
// The same boundary for a handler that catches for itself: shows the failure being handled
// (call it inside a catch block) in the error report.
void report_current_failure();

// The same for a handler with a result; after a failure it answers `fallback`.
template <typename Result, typename Handler>
Result report_errors_or(Result fallback, Handler&& handler) {
    Result result = std::move(fallback);
    report_errors([&] { result = handler(); });
    return result;
}

// Hooks that tests use to answer the boxes without showing them. Empty: the real boxes.
struct MessageHooks {
    std::function<void(const QString& text)> plain_message;
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text)> error_report;
};
void set_message_hooks(MessageHooks hooks);
// A failure that left its handler and reached the application object (a handler without
// its own boundary) goes to this hook; empty: to the error report. Tests fail on it.
void set_escaped_failure_hook(std::function<void(const QString& text)> hook);
// Test programs install hooks that never block (defined by the test support library).
void set_default_message_hooks_for_tests();

// The application: the last resort for a failure that escaped a handler's own boundary; it
// is shown in the error report and the program goes on with the next event.
class QuillonApplication : public QApplication {
public:
    QuillonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quillon
