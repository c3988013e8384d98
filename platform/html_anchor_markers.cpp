#include "platform/html_anchor_markers.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

namespace quillon {
namespace {

// Markers are code points of the supplementary private use planes 15 and 16, one per site.
constexpr char32_t first_marker = 0xF0000;
constexpr size_t plane_size = 0xFFFE;
constexpr size_t marker_capacity = 2 * plane_size;

char32_t marker_for(size_t site) {
    return site < plane_size ? first_marker + char32_t(site)
                             : 0x100000 + char32_t(site - plane_size);
}

std::optional<size_t> site_of(char32_t code) {
    if (code >= first_marker && code < first_marker + plane_size)
        return size_t(code - first_marker);
    if (code >= 0x100000 && code < 0x100000 + plane_size)
        return size_t(code - 0x100000) + plane_size;
    return std::nullopt;
}

QByteArray utf8_of(char32_t code) {
    return QString::fromUcs4(&code, 1).toUtf8();
}

} // namespace

QString mark_anchor_sites(const QByteArray& utf8, const std::vector<AnchorSite>& sites) {
    QByteArray blanked = utf8;
    for (const AnchorSite& site : sites)
        if (site.attribute_removable)
            std::fill(blanked.begin() + site.attribute_begin, blanked.begin() + site.attribute_end,
                      ' ');
    std::vector<std::pair<qsizetype, size_t>> inserts;
    for (size_t i = 0; i < sites.size() && i < marker_capacity; ++i)
        if (sites[i].text_offset >= 0)
            inserts.emplace_back(sites[i].text_offset, i);
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray out;
    out.reserve(blanked.size() + qsizetype(inserts.size()) * 4);
    qsizetype done = 0;
    for (const auto& [offset, site] : inserts) {
        out.append(blanked.constData() + done, offset - done);
        out.append(utf8_of(marker_for(site)));
        done = offset;
    }
    out.append(blanked.constData() + done, blanked.size() - done);
    return QString::fromUtf8(out);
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
            positions[*site] = int(i - 2 * qsizetype(found.size()));
            found.push_back(int(i));
        }
        ++i;
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 2, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    return positions;
}

} // namespace quillon
