// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Physical lengths in style rules made into lengths that Qt's importer reads.

#include "platform/css_lengths.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(CssLengths, PhysicalUnitsBecomePagePixelsAt108ToTheInch) {
    struct Case {
        const char* css;
        const char* converted;
    };
    const Case cases[] = {
        {"margin-left: 1in", "margin-left: 108px"},
        {"margin:72pt 6pc 2.54cm 25.4MM", "margin:108px 108px 108px 108px"},
        {"padding: 0.5in; width: 10mm; text-indent: -1.5PT",
         "padding: 54px; width: 42.52px; text-indent: -2.25px"},
        {"margin: .25in 0 +1cm", "margin: 27px 0 42.52px"},
        // Font sizes go to points, which the layout makes into whole pixels itself.
        {"font-size: 12pt; font-size: 1pc; font-size: 0.5in; FONT-SIZE: 1cm",
         "font-size: 12pt; font-size: 12pt; font-size: 36pt; FONT-SIZE: 28.346pt"},
        {"font: bold 1pc Arial; line-height: 1pc", "font: bold 12pt Arial; line-height: 18px"},
        // Everything that is not a physical length stays as it is.
        {"margin: 10px 2em 3ex 50%; width: 0", "margin: 10px 2em 3ex 50%; width: 0"},
        {"font-family: \"10pt Sans\"; background: url(img/2in.png)",
         "font-family: \"10pt Sans\"; background: url(img/2in.png)"},
        {"color: #10cc10; /* margin: 1in */", "color: #10cc10; /* margin: 1in */"},
        {"margin: 1inch 2pts 3cm2", "margin: 1inch 2pts 3cm2"},
        {"", ""},
        {"margin: 1in; content: 'unclosed 1in", "margin: 108px; content: 'unclosed 1in"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(css_lengths_in_pixels(QString::fromUtf8(c.css)), QString::fromUtf8(c.converted))
            << c.css;
}

TEST(CssLengths, StyleSheetsKeepTheirSelectors) {
    EXPECT_EQ(css_lengths_in_pixels(".w10mm, #x1in, a:hover, li:nth-child(2n+1) { margin: 1in }\n"
                                    "@media screen { p.note { padding: 6pt } }"),
              ".w10mm, #x1in, a:hover, li:nth-child(2n+1) { margin: 108px }\n"
              "@media screen { p.note { padding: 9px } }");
}

} // namespace
} // namespace quillon
