// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The pass that takes out tags nested past a limit before the page is parsed.

#include "platform/html_nesting.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <gumbo.h>

using quillon::without_excess_nesting;

namespace {

constexpr int limit = 64;

int depth_of(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return 0;
    const GumboVector& children =
        node->type == GUMBO_NODE_ELEMENT ? node->v.element.children : node->v.document.children;
    int deepest = 0;
    for (unsigned i = 0; i < children.length; ++i)
        deepest = std::max(deepest, depth_of(static_cast<const GumboNode*>(children.data[i])));
    return deepest + 1;
}

// The depth of the tree an HTML parser builds from the page.
int parsed_depth(const QByteArray& page) {
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), size_t(page.size()));
    const int depth = depth_of(output->document);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return depth;
}

// The page without its tags.
QString text_of(const QByteArray& page) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString::fromUtf8(page).remove(tag);
}

QByteArray repeated(const QByteArray& piece, int times) {
    QByteArray page;
    for (int i = 0; i < times; ++i)
        page += QByteArray(piece).replace("#", QByteArray::number(i));
    return page;
}

// Unclosed blocks and fonts, and formatting the parser opens again in every paragraph: the
// parsed page stays within reach of the limit, and keeps every anchor and all its text.
TEST(HtmlNesting, DeepPagesAreCutToTheLimitKeepingAnchorsAndText) {
    const QByteArray pieces[] = {
        "<div><a name=n#></a>note #\n",
        "<ul><li>note #<dl><dt><font color=\"#80000#\">more\n",
        "<p><b>bold <i>note #</b> <span id=s#>x</span><center><u><a href=\"#n#\">link\n",
        "<table><tr><td>cell #<td><blockquote>quoted\n",
        // Anchors at every level: past the limit each leaves an empty element in its place.
        "<div id=d#>note #\n",
        "<b id=b#>bold #\n",
        // In SVG every element nests, fields and style sheets too; a selection ignores a title.
        "<svg><g id=g#>shape #<input><style>\n",
        "<select><title></select><div name=s#>chosen #\n",
    };
    for (const QByteArray& piece : pieces) {
        const QByteArray page = repeated(piece, 1000);
        const QByteArray cut = without_excess_nesting(page, limit).page;
        EXPECT_GT(parsed_depth(page), 4 * limit) << piece.toStdString(); // the case is deep
        EXPECT_LT(parsed_depth(cut), 2 * limit) << piece.toStdString();
        EXPECT_EQ(cut.count("name="), page.count("name=")) << piece.toStdString();
        EXPECT_EQ(cut.count(" id="), page.count(" id=")) << piece.toStdString();
        EXPECT_EQ(cut.count('\n'), page.count('\n')) << piece.toStdString();
        EXPECT_EQ(text_of(cut), text_of(page)) << piece.toStdString();
    }
}

// The innermost element of a table chain cut at the limit is a cell, wherever the limit
// falls: what is taken out of the chain then stays in that cell, and is not moved piece by
// piece in front of the table (slow at depth). Blocks taken out one right after the other
// leave one paragraph, not an empty line each.
TEST(HtmlNesting, TableChainsAreCutBelowACellAndBlocksTakenOutLeaveOneParagraph) {
    for (const int max_open : {limit, limit + 1, limit + 2}) {
        SCOPED_TRACE(max_open);
        const QByteArray page = QByteArray("<table id=t><tr id=r><td id=d>").repeated(1000) +
                                "text" + QByteArray("</td></tr></table>").repeated(1000);
        const QByteArray cut = without_excess_nesting(page, max_open).page;
        const qsizetype first_cut = cut.indexOf("<span");
        ASSERT_GT(first_cut, 0);
        EXPECT_TRUE(cut.first(first_cut).endsWith("<td id=d>"))
            << cut.mid(first_cut - 40, 60).toStdString();
        // The ids repeat: one stand-in each is left for the cut part.
        EXPECT_EQ(cut.count("<span"), 3);
        EXPECT_EQ(text_of(cut), text_of(page));
    }
    const QByteArray page = QByteArray("<div><table><tr><td>").repeated(1000) + "text\n";
    const QByteArray cut = without_excess_nesting(page, limit).page;
    EXPECT_EQ(cut.count("<p>"), 1) << cut.right(200).toStdString();
    EXPECT_EQ(text_of(cut), text_of(page));
}

// Tags that close as they should, or that close themselves (paragraphs, list items, cells,
// links), never add up: such pages come back as they are.
TEST(HtmlNesting, PagesWithinTheLimitStayAsTheyAre) {
    const QByteArray pages[] = {
        repeated("<p><a name=n#></a><b>Step #</b> <font color=red>text</font>\n", 2000),
        repeated("<p>unclosed paragraph <span>#\n", 2000),
        repeated("<li>item #<a href=x#>link #\n", 2000),
        "<table>" + repeated("<tr><td>cell #<td>more\n", 2000),
        repeated("<div>" + QByteArray("<i>").repeated(20) + "#" + QByteArray("</i>").repeated(20) +
                     "</div>\n",
                 2000),
    };
    for (const QByteArray& page : pages)
        EXPECT_EQ(without_excess_nesting(page, limit).page, page) << page.left(60).toStdString();
}

// What only looks like tags (in comments, scripts, style sheets, attribute values, titles)
// counts for nothing and stays as it is; a page that ends inside a tag keeps its end.
TEST(HtmlNesting, TagsInsideTextThatIsNotMarkupAreLeftAlone) {
    const QByteArray deep = QByteArray("<div>").repeated(limit);
    const QByteArray untouched[] = {
        "<!-- <div><div> -->",
        "<script>if (a<b) x = '<div>';</script>",
        "<style>p { content: \"<div>\" }</style>",
        "<img alt=\"<div>\" title='<div>'>",
        "<title><div></title>",
        "<textarea><div></TEXTAREA >",
        "<!doctype html><?php <div> ?>",
    };
    for (const QByteArray& text : untouched) {
        const QByteArray page = deep + text + "<p>after";
        EXPECT_TRUE(without_excess_nesting(page, limit).page.contains(text)) << text.toStdString();
    }
    const QByteArray cut_off = deep + "<div><div class=\"never closed";
    EXPECT_TRUE(without_excess_nesting(cut_off, limit).page.endsWith("<div class=\"never closed"));
    // Past the limit, a block still ends the paragraph before it.
    const QByteArray cut = without_excess_nesting(deep + "<div>one<div>two</div>three", limit).page;
    EXPECT_TRUE(cut.endsWith("<p>one<p>two<p>three")) << cut.right(40).toStdString();
}

} // namespace
