// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// What the anchor scan tells the notes checker from its one parse of a page: the links and
// pictures the page names with their lines, and the anchor names as the page writes them.

#include "platform/html_anchor_scan.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

std::string listed(const std::vector<PageReference>& references) {
    std::string text;
    for (const PageReference& reference : references)
        text += std::to_string(reference.line) + ":" + reference.target.toStdString() + " ";
    return text;
}

TEST(HtmlAnchorScan, NamesTheLinksAndPicturesOfHtmlElementsOnce) {
    struct Case {
        const char* name;
        QByteArray page;
        std::string links;
        std::string images;
    };
    const Case cases[] = {
        {"the line of the value", "<p>\n<a\nclass=x\nhref='a&amp;b'>x</a><img\nsrc=p.png>",
         "4:a&b ", "5:p.png "},
        // The parser opens an unclosed A again in each paragraph that follows.
        {"an unclosed link around paragraphs", "<a href=x>one<p>two<p>three", "1:x ", ""},
        {"SVG links and images", "<svg><a href=s><image href=i.png /></a></svg>", "", ""},
        {"template content", "<template><a href=t><img src=t.png></a></template>", "", ""},
        {"hidden content", "<head><title>x</title></head><noscript><a href=n>n</a></noscript>",
         "1:n ", ""},
        // Tags that deep are taken out before the parse; the viewer shows their text alone.
        {"past the nesting limit", QByteArray("<span>").repeated(600) + "\n<a href=deep>x</a>", "",
         ""},
        {"deep, within the nesting limit",
         QByteArray("<span>").repeated(300) + "\n<a href=deep>x</a>", "2:deep ", ""},
        {"a name or a source without a value", "<a name=x>x</a><img alt=y>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScannedHtml scanned = scan_html_anchors(QString::fromUtf8(c.page));
        EXPECT_EQ(listed(scanned.links), c.links);
        EXPECT_EQ(listed(scanned.images), c.images);
    }
}

TEST(HtmlAnchorScan, KeepsTheNamesAsThePageWritesThem) {
    const ScannedHtml scanned =
        scan_html_anchors(QStringLiteral("<a name='#Intro'>a</a><p id='Step'>b</p>"));
    ASSERT_EQ(scanned.sites.size(), 2u);
    EXPECT_EQ(scanned.sites[0].name, "INTRO");
    EXPECT_EQ(scanned.sites[0].written, "Intro");
    EXPECT_EQ(scanned.sites[1].name, "Step");
    EXPECT_EQ(scanned.sites[1].written, "Step");
}

} // namespace
} // namespace quillon
