// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The anchors of an HTML page, found with libgumbo: NAME of A and IMG (upper-cased, one
// leading "#" dropped) and every element id (as written), in document order; and the links
// and pictures it names, for the notes checker, from the same parse.
//
// The scan also writes the page out again from gumbo's tree, for Qt's importer: well formed
// (Qt's importer takes time that grows with the square of the nesting that unclosed tags
// leave), nested no deeper than Qt handles quickly, without the anchor attributes (Qt's
// import of many anchor names is quadratic too, and it drops some of them), and with a
// private marker character at each anchor's place instead. Tables nested too deep for Qt to
// lay out quickly are written as plain blocks.

#include "platform/html_nesting.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace quillon {

// Elements nested deeper than this keep their text but lose their tags.
constexpr int max_tag_depth = 128;
// Qt lays out what a table holds in time that doubles with each table it is nested in. A
// table nested in more tables than this is written as plain blocks, its cells one after the
// other; so is one whose content would take the extra layout work of all nested tables of
// the page past the budget (in units of about a microsecond of layout: a quarter of a
// second, which leaves room for slower machines and narrow windows).
constexpr int max_table_nesting = 12;
constexpr long long table_layout_budget = 250'000;

struct AnchorSite {
    QString name;
    bool marked = false; // false: the anchor stands where no text is shown (head, scripts)
    int line = 0;        // the source line of the element that names it, from 1
    QString written;     // the name as the page writes it (a NAME without its leading "#")
};

// HREF of an A element or SRC of an IMG element, as the page gives it (character references
// decoded), with the source line of its value.
struct PageReference {
    QString target;
    int line = 0;
};

struct ScannedHtml {
    QString html; // for the importer; marker i belongs to sites[i]
    std::vector<AnchorSite> sites;
    // The first source line (from 1) of tags nested too deep to be shown as tags, and of a
    // table nested too deep to be shown as a table; 0 where there is none.
    int deep_nesting_line = 0;
    int deep_table_line = 0;
    // Of HTML elements outside templates, in document order; an element the parser repeats
    // (an unclosed A around several blocks) counts once.
    std::vector<PageReference> links;  // HREF of A
    std::vector<PageReference> images; // SRC of IMG
};

// The page as the scan parses it: UTF-8, with tags nested past the limit taken out. Whatever
// reads the elements of a page reads them from this.
LimitedNesting limited_for_parsing(const QString& page);

ScannedHtml scan_html_anchors(const QString& page);

// One entry per name compared without regard to case (the later site wins), sorted
// without regard to case: the list the notes window shows its anchors by. It has one name
// per line, so names with a line break in them are left out (the viewer still scrolls to
// them).
QStringList unique_sorted_anchor_names(const std::vector<AnchorSite>& sites);

} // namespace quillon
