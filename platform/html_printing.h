// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing the document of a notes viewer: laid out for the printer's page between margins
// of 1, 1, 2 and 1.75 cm (left, right, top, bottom), pixels_per_inch x print_scale layout
// pixels to the printer's inch, a header document above the text area of every page.

#include <functional>

class QPrinter;

namespace quillon {

class HtmlViewer;
class Launcher;

// Called for every page laid out, before it is printed; it loads the page's header into the
// header viewer (one per job) with load_html_lines.
using HeaderCallback =
    std::function<void(HtmlViewer& header_viewer, int page_number, bool last_page)>;

// The number of pages print() would print of the whole document; 0 when none is shown.
int count_print_pages(HtmlViewer& viewer, QPrinter& printer, const HeaderCallback& header);

// One print job, named after the document's title (no name without one), of pages
// first..last (numbered from 1);
// printing stops at the end of the document. A printer that fails throws UserError. A print
// to a file (the printer's output file name) is written whole or not at all: one that cannot
// be written (a full disk) throws UserError naming the file and the reason, and leaves no
// broken file; the printer prints as before at the next job. A confined program (launcher not
// null) makes the file in its private folder and has the launcher ask where it goes and
// write it there.
void print(HtmlViewer& viewer, QPrinter& printer, int first_page, int last_page,
           const HeaderCallback& header, Launcher* launcher);

} // namespace quillon
