// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/messages.h"

#include "platform/errors.h"
#include "platform/window_title.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>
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

// The room a box's text has on the screen; the caption, the icon, the margins and the row of
// buttons take the rest. The width is the one at which the box starts wrapping its text, so a
// text of rows no wider than it is shown as it stands.
struct TextRoom {
    int width;
    qsizetype rows;
};

constexpr int widest_box = 500;
constexpr int box_frame_width = 140;
constexpr int box_frame_height = 160;

TextRoom text_room(const QRect& screen, const QFontMetrics& metrics) {
    return {std::max(100, std::min(screen.width() / 2, widest_box) - box_frame_width),
            std::max<qsizetype>(1, (screen.height() - box_frame_height) /
                                       std::max(1, metrics.lineSpacing()))};
}

// A text laid out in rows of the room's width, up to the room's number of rows.
struct FlowedText {
    QStringList rows;
    bool cut = false;      // more rows than the room holds
    bool overflow = false; // a row wider than the room: a word longer than the width
};

FlowedText flow_text(const QString& text, const QFont& font, TextRoom room,
                     QTextOption::WrapMode wrap) {
    FlowedText flowed;
    QTextOption option;
    option.setWrapMode(wrap);
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (flowed.rows.size() == room.rows) {
                flowed.cut = true;
                break;
            }
            line.setLineWidth(room.width);
            flowed.rows.append(paragraph.mid(line.textStart(), line.textLength()));
            flowed.overflow = flowed.overflow || line.naturalTextWidth() > room.width;
        }
        layout.endLayout();
        if (paragraph.isEmpty() && !flowed.cut)
            flowed.rows.append(QString());
        if (flowed.cut)
            break;
    }
    return flowed;
}

// The row with an ellipsis at its end, cut back until both fit the width.
QString with_ellipsis(QString row, const QFontMetrics& metrics, int width) {
    const QString ellipsis(QChar(0x2026));
    while (!row.isEmpty() && metrics.horizontalAdvance(row + ellipsis) > width)
        row.chop(row.size() > 1 && row.back().isLowSurrogate() ? 2 : 1);
    return row + ellipsis;
}

// The text as a box shows it on this screen: unchanged where it fits; otherwise broken into
// rows no wider than the box, as many as the screen holds, the last one ending in an
// ellipsis where text was left out. A visible character is at least a pixel wide, so no
// more characters than the room has pixels are ever laid out, however long the text.
QString text_fitting_screen(const QString& text, const QFont& font, const QRect& screen) {
    const QFontMetrics metrics(font);
    const TextRoom room = text_room(screen, metrics);
    const QString shown = text.left(room.rows * room.width);
    const bool shortened = shown.size() < text.size();
    const FlowedText at_words = flow_text(shown, font, room, QTextOption::WordWrap);
    if (!shortened && !at_words.cut && !at_words.overflow)
        return text;
    FlowedText anywhere = flow_text(shown, font, room, QTextOption::WrapAtWordBoundaryOrAnywhere);
    if ((shortened || anywhere.cut) && !anywhere.rows.isEmpty())
        anywhere.rows.back() = with_ellipsis(anywhere.rows.back(), metrics, room.width);
    return anywhere.rows.join(u'\n');
}

QFont box_text_font(const QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return label ? label->font() : box.font();
}

// Shows the box with the text, in lines, elided to fit the screen it opens on.
int run_box(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QString shown = displayable_text(text);
    box.setText(screen ? text_fitting_screen(shown, box_text_font(box), screen->availableGeometry())
                       : shown);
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
    CentredMessageBox box(QMessageBox::NoIcon, application_title(), QString(), QMessageBox::Ok);
    run_box(box, text);
}

void show_untitled_message(const QString& text) {
    if (hooks().plain_message) {
        hooks().plain_message(text);
        return;
    }
    CentredMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    clear_window_system_title(box);
    run_box(box, text);
}

bool confirm(const QString& text) {
    if (hooks().confirm)
        return hooks().confirm(text);
    CentredMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QString(),
                          QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return run_box(box, text) == QMessageBox::Ok;
}

void show_error_report(const QString& text) {
    if (hooks().error_report) {
        hooks().error_report(text);
        return;
    }
    CentredMessageBox box(QMessageBox::Critical, application_title(), QString(), QMessageBox::Ok);
    run_box(box, with_full_stop(text));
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
        report_current_failure();
    }
}

void report_current_failure() {
    show_error_report(failure_text(std::current_exception()));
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
