#include "platform/messages.h"

#include "platform/errors.h"
#include "platform/window_title.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <exception>

namespace quillon {

namespace {

MessageHooks& hooks() {
    static MessageHooks installed;
    return installed;
}

std::function<void(const QString&)>& escaped_failure_hook() {
    static std::function<void(const QString&)> installed;
    return installed;
}

void centre_on_screen(QWidget& box) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        box.move(area.center() - box.rect().center());
    }
}

// A message box centred on the screen at the size it shows with: QMessageBox settles its
// size only when it is shown, after QDialog has placed it.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        report_errors([this] { centre_on_screen(*this); });
    }
};

int run_box(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

} // namespace

QString application_title() {
    return QStringLiteral("Quillon  video");
}

QString displayable_text(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

QString with_full_stop(const QString& text) {
    if (!text.isEmpty() && text.back() > QChar('.'))
        return text + QChar('.');
    return text;
}

void set_message_hooks(MessageHooks installed) {
    hooks() = std::move(installed);
}

void set_escaped_failure_hook(std::function<void(const QString& text)> hook) {
    escaped_failure_hook() = std::move(hook);
}

void show_plain_message(const QString& text) {
    if (hooks().plain_message) {
        hooks().plain_message(text);
        return;
    }
    CentredMessageBox box(QMessageBox::NoIcon, application_title(), displayable_text(text),
                          QMessageBox::Ok);
    run_box(box);
}

void show_untitled_message(const QString& text) {
    if (hooks().plain_message) {
        hooks().plain_message(text);
        return;
    }
    CentredMessageBox box(QMessageBox::NoIcon, QString(), displayable_text(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    clear_window_system_title(box);
    box.exec();
}

bool confirm(const QString& text) {
    if (hooks().confirm)
        return hooks().confirm(text);
    CentredMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), displayable_text(text),
                          QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return run_box(box) == QMessageBox::Ok;
}

void show_error_report(const QString& text) {
    if (hooks().error_report) {
        hooks().error_report(text);
        return;
    }
    CentredMessageBox box(QMessageBox::Critical, application_title(),
                          displayable_text(with_full_stop(text)), QMessageBox::Ok);
    run_box(box);
}

namespace {

// The report's text for what a handler threw.
QString failure_text(std::exception_ptr failure) {
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const UserError& error) {
        return error.text();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

} // namespace

void report_errors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        show_error_report(failure_text(std::current_exception()));
    }
}

QuillonApplication::QuillonApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillonApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = failure_text(std::current_exception());
        if (escaped_failure_hook())
            escaped_failure_hook()(text);
        else
            show_error_report(text);
    }
    return false;
}

} // namespace quillon
