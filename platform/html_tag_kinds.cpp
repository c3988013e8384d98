// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_tag_kinds.h"

#include <vector>

namespace quillon {

// Answers yes-or-no questions about an element from its tag alone, and gives the steps for walking
// a parsed tree. The tag tests keep no state and build on one another: the inline and no-text
// tests fall back on the void ones, so a tag added to a void list can change their answers too. A
// tag in none of the lists, such as an unknown element, gets false from every test and so counts
// as a block with visible text. The walk reads libgumbo's nodes in place, so what it returns is
// valid only as long as the tree.
bool is_void(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_SPACER:
        return true;
    default:
        return false;
    }
}

// Each tag here is in is_void as well; void tags left out, such as HR, count as blocks in
// is_inline.
bool is_inline_void(GumboTag tag) {
    return tag == GUMBO_TAG_IMG || tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_BR ||
           tag == GUMBO_TAG_WBR || tag == GUMBO_TAG_IMAGE;
}

bool is_inline(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_ACRONYM:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BDI:
    case GUMBO_TAG_BDO:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_BLINK:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_MARK:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RT:
    case GUMBO_TAG_RUBY:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TIME:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_VAR:
        return true;
    default:
        return is_inline_void(tag);
    }
}

// Cells, captions and list items are absent because text may stand directly in them.
bool holds_no_text(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_FRAMESET:
        return true;
    default:
        // A void element has no content at all, so text cannot stand in it either.
        return is_void(tag);
    }
}

bool hides_content(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_APPLET:
        return true;
    default:
        return false;
    }
}

// Each of these is also in hides_content, but not the reverse: TITLE and TEXTAREA are hidden, yet
// character references in them are still decoded.
bool is_raw_text(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

// The node's v is a union, so the type has to be checked before a member of it is read.
const GumboVector* children_of(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT)
        return &node->v.element.children;
    return nullptr;
}

// Nothing checks the index: i must be below children->length.
const GumboNode* child(const GumboVector* children, unsigned i) {
    return static_cast<const GumboNode*>(children->data[i]);
}

QString style_text_of(const GumboNode* node) {
    QString text;
    // A stack of its own instead of recursion, so a deeply nested page cannot exhaust the call
    // stack.
    std::vector<const GumboNode*> pending{node};
    while (!pending.empty()) {
        const GumboNode* n = pending.back();
        pending.pop_back();
        // The parent decides, so a start node that is itself the text of a style element counts
        // too; the document node has no parent.
        if (n->type == GUMBO_NODE_TEXT && n->parent && n->parent->type == GUMBO_NODE_ELEMENT &&
            n->parent->v.element.tag == GUMBO_TAG_STYLE)
            text += QString::fromUtf8(n->v.text.text);
        // Children go on last to first, so the first is popped next and its whole subtree is read
        // before its siblings: of three, 2, 1, 0 are pushed and 0 comes off first. Page order
        // matters because later style rules override earlier ones.
        if (const GumboVector* children = children_of(n))
            for (unsigned i = children->length; i-- > 0;)
                pending.push_back(child(children, i));
    }
    return text;
}

bool is_table_part(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
        return true;
    default:
        return false;
    }
}

} // namespace quillon
