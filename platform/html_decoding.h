// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning the bytes of an HTML page into text. A byte order mark decides; otherwise a META
// charset declaration found the way browsers pre-scan a page; otherwise a page whose bytes
// are valid UTF-8 and hold at least one multi-byte sequence (as Linux editors save pages)
// is UTF-8; otherwise, and whenever the declaration names Latin-1, ASCII or Windows-1252,
// the page is Windows-1252.

#include <QByteArray>
#include <QString>

namespace quillon {

struct DecodedHtml {
    QString text;
    QByteArray encoding; // "UTF-8", "UTF-16LE", "windows-1252", or the label that decoded it
};

// The charset named by the first META element that declares one, lower-cased and trimmed,
// or empty when there is none. A UTF-16 declaration names UTF-8 (an 8-bit page cannot be
// UTF-16); no byte order mark is looked at.
QByteArray declared_html_charset(const QByteArray& bytes);

// Windows-1252: Latin-1 with the printable characters of 0x80-0x9F (the five unassigned
// bytes stay the control characters of the same number).
QString decode_windows_1252(const QByteArray& bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF, no sequence cut off) and hold at least one multi-byte sequence. Windows-1252
// text with accented letters almost never passes: its high bytes rarely pair up as UTF-8.
bool looks_like_utf8(const QByteArray& bytes);

DecodedHtml decode_html(const QByteArray& bytes);

} // namespace quillon
