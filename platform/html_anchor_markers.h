#pragma once
// Qt's HTML import drops some anchors (IMG NAME, ids on tables, rows, lists and rules,
// empty anchors at the end) and takes time that grows with the square of the number of
// anchor names. So the page is imported without its anchor attributes and with a private
// marker character at each anchor's place; the markers then give the positions and are
// removed from the document.

#include "platform/html_anchor_scan.h"

#include <QString>
#include <vector>

class QTextDocument;

namespace quillon {

// The page text to import: removable anchor attributes blanked, a marker at every site.
QString mark_anchor_sites(const QByteArray& utf8, const std::vector<AnchorSite>& sites);

// Removes the markers from the imported document and returns the document position of each
// site, -1 for a site whose marker did not reach the document.
std::vector<int> take_anchor_markers(QTextDocument& document, size_t site_count);

} // namespace quillon
