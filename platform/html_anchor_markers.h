// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Anchor markers: characters of the supplementary private use planes, one per anchor, put
// into the page text where each anchor stands; after the import their document positions are
// the anchors' positions, and they are removed.

#include <QString>
#include <vector>

class QTextDocument;

namespace quillon {

// The marker of anchor number `site` (as UTF-16).
QString anchor_marker(size_t site);
// Whether a character belongs to the marker planes (such characters of a page are replaced).
bool is_marker_plane(char32_t code);

// Removes the markers from the imported document and returns the document position of each
// site, -1 for a site whose marker did not reach the document.
std::vector<int> take_anchor_markers(QTextDocument& document, size_t site_count);

} // namespace quillon
