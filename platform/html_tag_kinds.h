// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the anchor scan knows of HTML elements (which are void, inline, hidden, raw text or
// parts of a table) and of walking libgumbo's tree.

#include <QString>
#include <gumbo.h>

namespace quillon {

bool is_void(GumboTag tag);
bool is_inline_void(GumboTag tag);
// Elements that run on within a line of text; any other starts and ends a block.
bool is_inline(GumboTag tag);
// Elements that hold only other elements: text placed directly inside them moves or vanishes.
bool holds_no_text(GumboTag tag);
// Elements whose content is not shown as page text.
bool hides_content(GumboTag tag);
// Elements whose text the importer takes as it stands.
bool is_raw_text(GumboTag tag);
bool is_table_part(GumboTag tag);

// The children of a document or element; null for any other node.
const GumboVector* children_of(const GumboNode* node);
const GumboNode* child(const GumboVector* children, unsigned i);
// The text of the style sheets at or under the node, in page order.
QString style_text_of(const GumboNode* node);

} // namespace quillon
