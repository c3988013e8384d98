// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failure that ends the handler it happens in and reaches the general error report
// (for example "Can't locate file: /path/page.htm"). The text is shown as it is, with a
// full stop added by the report where the text's last character calls for one.

#include <QString>
#include <stdexcept>

namespace quillon {

class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace quillon
