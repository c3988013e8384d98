// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_anchor_markers.h"

#include <QTextCursor>
#include <QTextDocument>
#include <optional>

namespace quillon {
namespace {

// Turns an anchor's number into a private use character for the page text, and later turns that
// character's place in the document into the anchor's position. anchor_marker and site_of are
// inverses over two planes and must change together. take_anchor_markers notes the places first
// and then removes the markers, so its positions hold for the document without them.
constexpr char32_t plane_15 = 0xF0000;
constexpr char32_t plane_16 = 0x100000;
constexpr size_t plane_size = 0xFFFE;

std::optional<size_t> site_of(char32_t code) {
    if (code >= plane_15 && code < plane_15 + plane_size)
        return size_t(code - plane_15);
    if (code >= plane_16 && code < plane_16 + plane_size)
        return size_t(code - plane_16) + plane_size;
    return std::nullopt;
}

} // namespace

QString anchor_marker(size_t site) {
    if (site >= 2 * plane_size)
        return {}; // beyond 131,068 anchors a page's anchors go unmarked
    const char32_t code =
        site < plane_size ? plane_15 + char32_t(site) : plane_16 + char32_t(site - plane_size);
    return QString::fromUcs4(&code, 1);
}

bool is_marker_plane(char32_t code) {
    return code >= plane_15;
}

std::vector<int> take_anchor_markers(QTextDocument& document, size_t site_count) {
    std::vector<int> positions(site_count, -1);
    const QString text = document.toRawText();
    std::vector<int> found; // raw positions of the markers, in document order
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!text.at(i).isHighSurrogate() || !text.at(i + 1).isLowSurrogate())
            continue;
        const auto site = site_of(QChar::surrogateToUcs4(text.at(i), text.at(i + 1)));
        if (site && *site < site_count) {
            // A marker is two UTF-16 units, so those found earlier are subtracted: raw position 12
            // after two markers becomes 8.
            positions[*site] = int(i - 2 * qsizetype(found.size()));
            found.push_back(int(i));
        }
        ++i;
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Back to front, so that no removal shifts the raw positions still to come.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 2, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    return positions;
}

} // namespace quillon
