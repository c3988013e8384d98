// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The parse tree keeps what libgumbo built intact in its own memory: texts and attributes of
// every length (small blocks cut from chunks, large ones apart, freed blocks used again by
// later ones), many elements, and two trees alive side by side.

#include "platform/html_tree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Paragraphs with a text of each length and an attribute as long, in page order.
QByteArray page_of_lengths(const std::vector<int>& lengths, char letter) {
    QByteArray page = "<!DOCTYPE html><title>t</title><body>";
    for (const int length : lengths) {
        const QByteArray text(length, letter);
        page += "<p title=\"" + text + "\"><b>" + text + "</b></p>\n";
    }
    return page;
}

// The texts and TITLE attributes of the tree, in document order, walked without recursion.
std::vector<std::string> texts_of(const HtmlTree& tree) {
    std::vector<std::string> texts;
    std::vector<const GumboNode*> pending{tree.document()};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT)
            texts.emplace_back(node->v.text.text);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        if (node->type == GUMBO_NODE_ELEMENT)
            if (const GumboAttribute* title =
                    gumbo_get_attribute(&node->v.element.attributes, "title"))
                texts.emplace_back(title->value);
        const GumboVector& children =
            node->type == GUMBO_NODE_ELEMENT ? node->v.element.children : node->v.document.children;
        for (unsigned i = children.length; i-- > 0;)
            pending.push_back(static_cast<const GumboNode*>(children.data[i]));
    }
    return texts;
}

std::vector<std::string> expected_texts(const std::vector<int>& lengths, char letter) {
    std::vector<std::string> texts{"t"};
    for (const int length : lengths) {
        texts.emplace_back(size_t(length), letter); // the title
        texts.emplace_back(size_t(length), letter); // the bold text
    }
    return texts;
}

TEST(HtmlTree, KeepsTextsOfEveryLengthIntact) {
    std::vector<int> lengths;
    for (int length = 1; length <= 2100; length += 7) // across the small/large boundary
        lengths.push_back(length);
    for (int i = 0; i < 20000; ++i) // enough small blocks for several chunks
        lengths.push_back(1 + i % 40);
    lengths.push_back(3 * 1024 * 1024); // one text larger than any chunk
    const HtmlTree first(page_of_lengths(lengths, 'a'));
    const HtmlTree second(page_of_lengths(lengths, 'b'));
    EXPECT_TRUE(texts_of(first) == expected_texts(lengths, 'a'));
    EXPECT_TRUE(texts_of(second) == expected_texts(lengths, 'b'));
}

TEST(HtmlTree, ParsesAnEmptyPage) {
    const HtmlTree tree(QByteArray{});
    ASSERT_NE(tree.document(), nullptr);
    EXPECT_EQ(tree.document()->type, GUMBO_NODE_DOCUMENT);
    EXPECT_EQ(tree.document()->v.document.children.length, 1u); // the html element it infers
}

} // namespace
} // namespace quillon
