// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_decoding.h"

#include <QByteArrayView>
#include <QList>
#include <QStringConverter>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace quillon {
namespace {

// The names of windows-1252, which this file decodes itself (8859-1 and ASCII are read as
// windows-1252, as browsers do).
bool names_windows_1252(const QByteArray& label) {
    static const QList<QByteArray> names = {
        "windows-1252", "cp1252",         "x-cp1252", "latin1",     "l1",
        "iso-8859-1",   "iso8859-1",      "iso88591", "iso_8859-1", "iso_8859-1:1987",
        "iso-ir-100",   "csisolatin1",    "cp819",    "ibm819",     "ascii",
        "us-ascii",     "ansi_x3.4-1968", "iso-ir-6", "iso646-us",  "csascii",
        "us",           "cp367",          "ibm367"};
    return names.contains(label);
}

// The scan follows the pre-scan of the HTML standard, over the whole page rather than its
// first 1,024 bytes: a declaration further down is still honoured, as browsers do when their
// parser meets it later.
class CharsetScanner {
public:
    explicit CharsetScanner(const QByteArray& bytes) : b_(bytes) {}

    QByteArray run() {
        while (pos_ < b_.size()) {
            if (starts_with("<!--")) {
                skip_comment();
            } else if (starts_with_ci("<meta") && is_space_or_slash(at(pos_ + 5))) {
                pos_ += 5;
                if (auto charset = read_meta())
                    return *charset;
            } else if (at(pos_) == '<' && (is_letter(at(pos_ + 1)) ||
                                           (at(pos_ + 1) == '/' && is_letter(at(pos_ + 2))))) {
                skip_tag();
            } else if (starts_with("<!") || starts_with("</") || starts_with("<?")) {
                const qsizetype end = b_.indexOf('>', pos_ + 2);
                pos_ = end < 0 ? b_.size() : end + 1;
            } else {
                skip_text();
            }
            if (aborted_)
                return {};
        }
        return {};
    }

private:
    struct Attribute {
        QByteArray name;
        QByteArray value;
    };

    char at(qsizetype i) const { return i < b_.size() ? b_.at(i) : '\0'; }
    bool at_end() const { return pos_ >= b_.size(); }
    static bool is_space(char c) {
        return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
    }
    static bool is_space_or_slash(char c) { return is_space(c) || c == '/'; }
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
    // Compared in place: the scan looks at every byte of a page of many megabytes.
    bool starts_with(const char* s) const {
        return QByteArrayView(b_).sliced(pos_).startsWith(QByteArrayView(s));
    }
    bool starts_with_ci(const char* s) const { // s in lower case
        for (qsizetype i = 0; s[i] != '\0'; ++i)
            if (lower(at(pos_ + i)) != s[i])
                return false;
        return true;
    }

    void skip_comment() {
        // "<!-->" and "<!--->" end where they start, as the standard's search for "-->" from
        // the second dash allows.
        const qsizetype end = b_.indexOf("-->", pos_ + 2);
        pos_ = end < 0 ? b_.size() : end + 3;
    }

    // Only a "<" starts anything the scan looks for.
    void skip_text() {
        const qsizetype next = b_.indexOf('<', pos_ + 1);
        pos_ = next < 0 ? b_.size() : next;
    }

    // The attributes of a tag other than META are passed over without being kept: most
    // tags of a page are such tags.
    void skip_tag() {
        while (!at_end() && !is_space(at(pos_)) && at(pos_) != '>')
            ++pos_;
        while (read_attribute(Keep::nothing)) {
        }
    }

    enum class Keep { nothing, name_and_value };

    // One attribute from pos_, or nothing at '>' or at the end (the end aborts the scan).
    std::optional<Attribute> read_attribute(Keep keep = Keep::name_and_value) {
        while (!at_end() && (is_space(at(pos_)) || at(pos_) == '/'))
            ++pos_;
        if (at_end())
            return abort();
        if (at(pos_) == '>')
            return std::nullopt;
        Attribute a;
        bool has_name = false;
        for (;; ++pos_) {
            if (at_end())
                return abort();
            const char c = at(pos_);
            if (c == '=' && has_name) {
                ++pos_;
                return read_value(a, keep);
            }
            if (is_space(c))
                break;
            if (c == '/' || c == '>')
                return a;
            has_name = true;
            if (keep == Keep::name_and_value)
                a.name.append(lower(c));
        }
        while (!at_end() && is_space(at(pos_)))
            ++pos_;
        if (at_end())
            return abort();
        if (at(pos_) != '=')
            return a;
        ++pos_;
        return read_value(a, keep);
    }

    std::optional<Attribute> read_value(Attribute& a, Keep keep) {
        while (!at_end() && is_space(at(pos_)))
            ++pos_;
        if (at_end())
            return abort();
        const char first = at(pos_);
        if (first == '"' || first == '\'') {
            const qsizetype end = b_.indexOf(first, pos_ + 1);
            if (end < 0)
                return abort();
            if (keep == Keep::name_and_value) {
                a.value = b_.sliced(pos_ + 1, end - pos_ - 1);
                std::transform(a.value.begin(), a.value.end(), a.value.begin(), lower);
            }
            pos_ = end + 1;
            return a;
        }
        if (first == '>')
            return a;
        for (;; ++pos_) {
            if (at_end())
                return abort();
            const char c = at(pos_);
            if (is_space(c) || c == '>')
                return a;
            if (keep == Keep::name_and_value)
                a.value.append(lower(c));
        }
    }

    std::optional<Attribute> abort() {
        aborted_ = true;
        return std::nullopt;
    }

    std::optional<QByteArray> read_meta() {
        QList<QByteArray> seen;
        bool got_pragma = false;
        std::optional<bool> need_pragma;
        QByteArray charset;
        while (auto a = read_attribute()) {
            if (seen.contains(a->name))
                continue;
            seen.append(a->name);
            if (a->name == "http-equiv") {
                got_pragma = got_pragma || a->value == "content-type";
            } else if (a->name == "content" && charset.isEmpty()) {
                const QByteArray found = charset_from_content(a->value);
                if (!found.isEmpty()) {
                    charset = found;
                    need_pragma = true;
                }
            } else if (a->name == "charset") {
                charset = a->value.trimmed();
                need_pragma = false;
            }
        }
        if (aborted_ || !need_pragma || (*need_pragma && !got_pragma) || !is_label(charset))
            return std::nullopt;
        if (charset.startsWith("utf-16") || charset == "unicode" || charset == "ucs-2" ||
            charset == "unicodefffe" || charset == "csunicode" || charset == "iso-10646-ucs-2")
            return QByteArray("utf-8");
        // The names decoded here need no converter of ICU's: asking ICU about one loads its
        // converter tables.
        if (!names_windows_1252(charset) && !QStringDecoder(charset.constData()).isValid() &&
            !QStringDecoder(normalised_iso_label(charset).constData()).isValid())
            return std::nullopt; // an unknown name counts as none: the next META may do
        return charset;
    }

    // Encoding names are letters, digits and a few separators; ICU would accept "latin2\""
    // by ignoring what it does not know, browsers do not.
    static bool is_label(const QByteArray& name) {
        return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                   c == '.' || c == ':' || c == '+';
        });
    }

    static QByteArray charset_from_content(const QByteArray& content) {
        qsizetype i = 0;
        for (;;) {
            i = content.indexOf("charset", i);
            if (i < 0)
                return {};
            i += 7;
            while (i < content.size() && is_space(content.at(i)))
                ++i;
            if (i < content.size() && content.at(i) == '=')
                break;
        }
        ++i;
        while (i < content.size() && is_space(content.at(i)))
            ++i;
        if (i >= content.size())
            return {};
        const char q = content.at(i);
        if (q == '"' || q == '\'') {
            const qsizetype end = content.indexOf(q, i + 1);
            return end < 0 ? QByteArray() : content.mid(i + 1, end - i - 1).trimmed();
        }
        qsizetype end = i;
        while (end < content.size() && !is_space(content.at(end)) && content.at(end) != ';')
            ++end;
        return content.mid(i, end - i);
    }

public:
    // "iso8859-2", "iso_8859-2" and "iso88592" are names browsers accept that ICU does not.
    static QByteArray normalised_iso_label(const QByteArray& label) {
        QByteArray rest;
        if (label.startsWith("iso8859") || label.startsWith("iso_8859") ||
            label.startsWith("iso-8859"))
            rest = label.mid(label.indexOf("8859") + 4);
        else
            return label;
        if (rest.startsWith('-') || rest.startsWith('_'))
            rest = rest.mid(1);
        return "iso-8859-" + rest;
    }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
    bool aborted_ = false;
};

std::optional<DecodedHtml> decode_by_byte_order_mark(const QByteArray& bytes) {
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    if (!bom)
        return std::nullopt;
    QStringDecoder decoder(*bom); // skips the mark
    DecodedHtml result;
    result.text = decoder.decode(bytes);
    result.encoding = QStringConverter::nameForEncoding(*bom);
    return result;
}

// The length of the well-formed UTF-8 sequence that starts at i, or 0 for none.
int utf8_sequence_length(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&](qsizetype k) {
        return k < bytes.size() ? static_cast<unsigned char>(bytes.at(k)) : 0u;
    };
    const unsigned lead = byte(i);
    if (lead < 0x80)
        return 1;
    // The allowed range of the second byte excludes overlong forms, surrogates and values
    // past U+10FFFF; every further byte is 0x80-0xBF.
    unsigned low = 0x80, high = 0xBF;
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

bool looks_like_utf8(const QByteArray& bytes) {
    bool multi_byte = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8_sequence_length(bytes, i);
        if (length == 0)
            return false;
        multi_byte = multi_byte || length > 1;
        i += length;
    }
    return multi_byte;
}

QByteArray declared_html_charset(const QByteArray& bytes) {
    return CharsetScanner(bytes).run();
}

QString decode_windows_1252(const QByteArray& bytes) {
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(high[byte - 0x80]) : QChar(byte);
    }
    return text;
}

DecodedHtml decode_html(const QByteArray& bytes) {
    if (auto by_mark = decode_by_byte_order_mark(bytes))
        return *by_mark;
    const QByteArray charset = declared_html_charset(bytes);
    if (!charset.isEmpty() && !names_windows_1252(charset)) {
        QStringDecoder decoder(charset.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(CharsetScanner::normalised_iso_label(charset).constData());
        if (decoder.isValid())
            return {decoder.decode(bytes), charset};
    }
    if (charset.isEmpty() && looks_like_utf8(bytes))
        return {QString::fromUtf8(bytes), "UTF-8"};
    return {decode_windows_1252(bytes), "windows-1252"};
}

} // namespace quillon
