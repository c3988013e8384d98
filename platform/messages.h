#pragma once
// Message boxes and the general error report. Message texts use a single carriage return
// (code 13) as line break; the boxes show each one as a new line.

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

// The confirmation box: caption "Confirm", question icon, OK (default) and Cancel; Escape
// and closing the box answer Cancel. True for OK.
bool confirm(const QString& text);

// The general error report: modal box with the error icon, the application title and the
// text with its full stop.
void show_error_report(const QString& text);

// Runs an event handler; a failure it throws is shown in the error report, and the caller
// goes on (so one handler's failure does not stop the events that follow it).
void report_errors(const std::function<void()>& handler);

// Hooks that tests use to answer the boxes without showing them. Empty: the real boxes.
struct MessageHooks {
    std::function<void(const QString& text)> plain_message;
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text)> error_report;
};
void set_message_hooks(MessageHooks hooks);
// Test programs install hooks that never block (defined by the test support library).
void set_default_message_hooks_for_tests();

// The application: catches what an event handler throws, shows it in the error report and
// goes on with the next event.
class QuillonApplication : public QApplication {
public:
    QuillonApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace quillon
