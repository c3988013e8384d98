#pragma once
// The anchors of an HTML page, found with libgumbo: NAME of A and IMG (upper-cased, one
// leading "#" dropped) and every element id (as written), in the order of the source, with
// where each one stands in the source.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace quillon {

struct AnchorSite {
    QString name;
    // Byte offset in the source where text placed there shows at the anchor's place (just
    // inside the element, or in the first text-holding element after it); -1 when the anchor
    // has no place in the shown text (head, scripts, foreign content).
    qsizetype text_offset = -1;
    // Byte range of the attribute that gives the name, and whether removing it leaves the
    // page looking the same (false for ids that a style sheet of the page selects).
    qsizetype attribute_begin = 0;
    qsizetype attribute_end = 0;
    bool attribute_removable = true;
};

// Sites in the order of the source; `utf8` is the whole page as UTF-8.
std::vector<AnchorSite> scan_anchor_sites(const QByteArray& utf8);

// One entry per name compared without regard to case (the later site wins), sorted
// without regard to case: the list the notes window shows its anchors by.
QStringList unique_sorted_anchor_names(const std::vector<AnchorSite>& sites);

} // namespace quillon
