#pragma once
// The anchors of an HTML page, found with libgumbo: NAME of A and IMG (upper-cased, one
// leading "#" dropped) and every element id (as written), in document order.
//
// The scan also writes the page out again from gumbo's tree, for Qt's importer: well formed
// (Qt's importer takes time that grows with the square of the nesting that unclosed tags
// leave), nested no deeper than Qt handles quickly, without the anchor attributes (Qt's
// import of many anchor names is quadratic too, and it drops some of them), and with a
// private marker character at each anchor's place instead.

#include <QString>
#include <QStringList>
#include <vector>

namespace quillon {

struct AnchorSite {
    QString name;
    bool marked = false; // false: the anchor stands where no text is shown (head, scripts)
    int line = 0;        // the source line of the element that names it, from 1
};

struct ScannedHtml {
    QString html; // for the importer; marker i belongs to sites[i]
    std::vector<AnchorSite> sites;
};

ScannedHtml scan_html_anchors(const QString& page);

// One entry per name compared without regard to case (the later site wins), sorted
// without regard to case: the list the notes window shows its anchors by. It has one name
// per line, so names with a line break in them are left out (the viewer still scrolls to
// them).
QStringList unique_sorted_anchor_names(const std::vector<AnchorSite>& sites);

} // namespace quillon
