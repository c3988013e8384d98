// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/log_capture.h"

#include <algorithm>

namespace quillon::testing {

namespace {

// The capture that receives messages; the handler Qt calls is a plain function.
LogCapture* active_capture = nullptr;

} // namespace

LogCapture::LogCapture() {
    // Set before the handler is installed, so that the handler finds its capture from the first
    // message on.
    active_capture = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
    active_capture = nullptr;
}

// Looks within one stored line at a time, category prefix included, so a text that spans two
// messages is not found.
bool LogCapture::contains(const QString& text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const QString& line) { return line.contains(text); });
}

std::string LogCapture::all() const {
    return lines_.join(QLatin1Char('\n')).toStdString();
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The context may carry a null category; it is read as empty and so goes the way of foreign
    // messages.
    const QString category = QString::fromUtf8(context.category ? context.category : "");
    // A message kept here is not passed on as well, so it does not show up in the previous
    // handler's output.
    if (active_capture && category.startsWith(QStringLiteral("quillon.")))
        active_capture->lines_ << category + QStringLiteral(": ") + text;
    else if (active_capture && active_capture->previous_)
        active_capture->previous_(type, context, text);
}

} // namespace quillon::testing
