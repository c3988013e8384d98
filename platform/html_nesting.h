// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A quick pass over an HTML page before it is parsed: start tags that would nest deeper than
// a limit, counted along a simple stack of the tags left open, are taken out together with
// their end tags. An HTML parser spends time in proportion to the depth of what is open for
// every piece of text it reads, so a large page of unclosed tags takes it minutes; what is
// that deep keeps its text but loses its tags in the page the viewer shows anyway.
//
// Every tag that nests counts, whatever its name; the document's own elements, which never
// nest, do not. A tag taken out that has a name or an id leaves an empty element with the
// same attributes in its place, so that the anchor stays where it was; any other is replaced
// by the line breaks it held, so that line numbers stay.

#include <QByteArray>

namespace quillon {

struct LimitedNesting {
    QByteArray page;
    int first_cut_line = 0; // the line (from 1) of the first tag taken out; 0: none was
};

LimitedNesting without_excess_nesting(const QByteArray& page, int max_open);

} // namespace quillon
