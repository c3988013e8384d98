// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes window's "print  notes": count the pages, offer them in the print dialog, print
// the chosen ones with a header on every page. ("printer  setup ..." is the printer-setup
// dialog of platform/ on the same printer.)

#include "platform/html_printing.h"

#include <QStringList>

class QPrinter;
class QWidget;

namespace quillon {

class HtmlViewer;

// What the print dialog answered.
struct PrintChoice {
    bool accepted = false;
    bool page_range = false; // false: all pages
    int from_page = 1;
    int to_page = 1;
};

// The header of every page: rebuilds header_lines (date and time read now, the title that
// html_view shows when the header is made, "page N of print_page_count") and loads them into
// the header viewer.
HeaderCallback notes_page_header(const HtmlViewer& html_view, const int& print_page_count,
                                 QStringList& header_lines);

// The part of "print  notes" after the dialog: nothing on Cancel, the range when one was
// chosen, otherwise pages 1 to 9999 (to the end). A print to a file goes out through the
// launcher when the program is confined with one (null: written directly).
void print_chosen_pages(HtmlViewer& html_view, QPrinter& printer, const PrintChoice& choice,
                        const int& print_page_count, QStringList& header_lines, Launcher* launcher);

// The whole of "print  notes": the count, the dialog, then print_chosen_pages.
void print_notes_with_dialog(QWidget* parent, HtmlViewer& html_view, QPrinter& printer,
                             int& print_page_count, QStringList& header_lines, Launcher* launcher);

} // namespace quillon
