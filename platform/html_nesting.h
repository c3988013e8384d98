#pragma once
// A quick pass over an HTML page before it is parsed: start tags that would nest deeper than
// a limit, counted along a simple stack of the tags left open, are taken out together with
// their end tags. An HTML parser spends time in proportion to the depth of what is open for
// every piece of text it reads, so a large page of unclosed tags takes it minutes; what is
// that deep keeps its text but loses its tags in the page the viewer shows anyway.
//
// Kept at any depth: tags with a name or an id (anchors), elements whose content is not
// shown as text (scripts, style sheets, titles, objects, ...), and the document's own
// elements. A tag taken out is replaced by the line breaks it held, so that line numbers
// stay.

#include <QByteArray>

namespace quillon {

QByteArray without_excess_nesting(const QByteArray& page, int max_open);

} // namespace quillon
