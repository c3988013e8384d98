// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/css_lengths.h"

#include <algorithm>
#include <optional>

namespace quillon {
namespace {

// Rewrites physical lengths in CSS text in one pass from left to right. A read position walks the
// input while an output string grows; each step copies or converts the stretch at that position
// and moves past it. Comments, strings and url() are taken whole, so no colon, brace or number
// inside them is acted on. Whether the scan is in a property name or a value, and which property
// it is, decides if a number is converted and whether it becomes px or pt.
constexpr double page_pixels_per_inch = 108.0;
constexpr double points_per_inch = 72.0;

bool is_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool is_name_char(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80;
}

// Inches per unit of the physical units, none for any other unit.
std::optional<double> inches_per_unit(QStringView unit) {
    const QString u = unit.toString().toLower();
    if (u == u"in")
        return 1.0;
    if (u == u"cm")
        return 1.0 / 2.54;
    if (u == u"mm")
        return 1.0 / 25.4;
    if (u == u"pt")
        return 1.0 / 72.0;
    if (u == u"pc")
        return 12.0 / 72.0;
    return std::nullopt;
}

// At most three decimals, without trailing zeros: "108px", "28.346pt".
QString formatted(double value, const char* unit) {
    // Three fixed decimals guarantee a point in the text, so stripping zeros stops there:
    // "100.000" becomes "100", not "1".
    QString number = QString::number(value, 'f', 3);
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    // A tiny negative value such as -0.0001 rounds to "-0.000" and is stripped to "-0".
    if (number == u"-0")
        number = QStringLiteral("0");
    return number + QLatin1String(unit);
}

class Converter {
public:
    explicit Converter(const QString& css) : css_(css) {}

    QString run() {
        while (i_ < css_.size()) {
            const QChar c = css_.at(i_);
            if (c == u'/' && at(i_ + 1) == u'*')
                copy_until_after(QStringLiteral("*/"), i_ + 2);
            else if (c == u'"' || c == u'\'')
                copy_string(c);
            else if (starts_url())
                copy_until_after(QStringLiteral(")"), i_ + 4);
            else if (c == u'{' || c == u'}' || c == u';')
                start_declaration();
            else if (c == u':' && in_name_)
                end_property_name();
            else if (!in_name_ && starts_number())
                convert_number();
            else
                copy_one();
        }
        return out_;
    }

private:
    // Past the end this gives a null character, which is neither digit nor unit letter, so
    // lookahead needs no bounds check.
    QChar at(qsizetype k) const { return k < css_.size() ? css_.at(k) : QChar(); }

    void copy_one() {
        if (in_name_)
            property_ += css_.at(i_);
        out_ += css_.at(i_++);
    }

    void copy_until_after(const QString& end, qsizetype from) {
        const qsizetype found = css_.indexOf(end, from);
        const qsizetype stop = found < 0 ? css_.size() : found + end.size();
        out_ += QStringView(css_).mid(i_, stop - i_);
        i_ = stop;
    }

    void copy_string(QChar quote) {
        qsizetype k = i_ + 1;
        while (k < css_.size() && css_.at(k) != quote)
            k += css_.at(k) == u'\\' ? 2 : 1;
        // A backslash as the last character moves k beyond the text; the limit also covers an
        // unclosed string.
        const qsizetype stop = std::min(k + 1, css_.size());
        out_ += QStringView(css_).mid(i_, stop - i_);
        i_ = stop;
    }

    bool starts_url() const {
        return QStringView(css_).mid(i_, 4).compare(u"url(", Qt::CaseInsensitive) == 0 &&
               (i_ == 0 || !is_name_char(css_.at(i_ - 1)));
    }

    void start_declaration() {
        in_name_ = true;
        property_.clear();
        out_ += css_.at(i_++);
    }

    void end_property_name() {
        in_name_ = false;
        // Lets " Font-Size " match the font check.
        property_ = property_.trimmed().toLower();
        out_ += css_.at(i_++);
    }

    // A number that stands on its own: not the tail of a name ("w10mm", "a-1in") or of a
    // colour ("#10cm").
    bool starts_number() const {
        qsizetype k = i_;
        if (css_.at(k) == u'+' || css_.at(k) == u'-')
            ++k;
        if (!is_digit(at(k)) && !(at(k) == u'.' && is_digit(at(k + 1))))
            return false;
        if (i_ == 0)
            return true;
        const QChar before = css_.at(i_ - 1);
        return !is_name_char(before) && before != u'.' && before != u'#';
    }

    void convert_number() {
        qsizetype k = i_;
        if (css_.at(k) == u'+' || css_.at(k) == u'-')
            ++k;
        while (is_digit(at(k)))
            ++k;
        if (at(k) == u'.' && is_digit(at(k + 1))) {
            ++k;
            while (is_digit(at(k)))
                ++k;
        }
        qsizetype unit_end = k;
        while (unit_end < css_.size() && css_.at(unit_end).isLetter())
            ++unit_end;
        const QStringView number = QStringView(css_).mid(i_, k - i_);
        const QStringView unit = QStringView(css_).mid(k, unit_end - k);
        const auto inches = inches_per_unit(unit);
        // The unit must end where its letters end: in "1e3in" the letters "e" are followed by a
        // digit, so the text stays unchanged.
        const bool cut_short = is_digit(at(unit_end)) || at(unit_end) == u'-' ||
                               at(unit_end) == u'_' || at(unit_end) == u'%';
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (!inches || cut_short || !ok) {
            out_ += QStringView(css_).mid(i_, unit_end - i_);
        } else if (is_font_property()) {
            out_ += unit.compare(u"pt", Qt::CaseInsensitive) == 0
                        ? QStringView(css_).mid(i_, unit_end - i_).toString()
                        : formatted(value * *inches * points_per_inch, "pt");
        } else {
            // For example, "margin: -6pt" gives -6 / 72 * 108, written as "-9px".
            out_ += formatted(value * *inches * page_pixels_per_inch, "px");
        }
        i_ = unit_end;
    }

    bool is_font_property() const { return property_ == u"font-size" || property_ == u"font"; }

    // Only a reference: the caller's string must outlive the converter.
    const QString& css_;
    QString out_;
    QString property_;
    qsizetype i_ = 0;
    // Starts true because a STYLE attribute opens directly with a property name, without a brace.
    bool in_name_ = true;
};

} // namespace

QString css_lengths_in_pixels(const QString& css) {
    return Converter(css).run();
}

} // namespace quillon
