// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of a page: the budget, decoding each picture once, SVG rewritten without
// references, and data addresses.

#include "platform/page_pictures.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Exercises PagePictures, self_contained_svg and data_address_content with pictures built in
// memory, so no picture files are needed. png_of and svg make most of the inputs. A PagePictures
// object keeps a running total, read with spent(), so the order of calls on one object matters.
// The total counts decoded pixels at four bytes each, not the length of the encoded data.
QByteArray png_of(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The prologue goes before the root element, where an XML declaration, a stylesheet instruction or
// a DOCTYPE has to stand. The fixed 30 by 20 size is what the budget test further down expects
// back.
QByteArray svg(const QByteArray& inner, const QByteArray& prologue = {}) {
    return prologue +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"30\" height=\"20\">" +
           inner + "</svg>";
}

TEST(PagePictures, DecodesEachPictureOnceAndStopsAtTheBudget) {
    const qint64 picture_bytes = 100 * 100 * 4;
    // Room for two and a half pictures: of 100,000 bytes two take 80,000, and the 20,000 left
    // cannot hold a third of 40,000.
    PagePictures pictures(2 * picture_bytes + picture_bytes / 2);
    const QByteArray red = png_of({100, 100}, Qt::red);
    const QImage first = pictures.decode(red);
    ASSERT_EQ(first.size(), QSize(100, 100));
    // Equal cache keys mean that both images share the same data; a second decoding would give
    // equal pixels under another key.
    EXPECT_EQ(pictures.decode(red).cacheKey(), first.cacheKey());
    EXPECT_EQ(pictures.spent(), picture_bytes);
    EXPECT_EQ(pictures.decode(png_of({100, 100}, Qt::green)).size(), QSize(100, 100));
    // Past the budget: judged on the header, never decoded.
    const QByteArray blue = png_of({100, 100}, Qt::blue);
    EXPECT_EQ(pictures.judge(blue).verdict, PictureVerdict::past_budget);
    EXPECT_TRUE(pictures.decode(blue).isNull());
    EXPECT_EQ(pictures.spent(), 2 * picture_bytes);
    // Plain text, no bytes at all, and well-formed XML whose root is html instead of svg. With the
    // budget nearly spent, these must still be told apart from pictures that are merely too large.
    for (const QByteArray& bytes : {QByteArray("not a picture"), QByteArray(),
                                    svg("").replace("<svg", "<html").replace("</svg>", "</html>")})
        EXPECT_EQ(pictures.judge(bytes).verdict, PictureVerdict::not_a_picture)
            << bytes.toStdString();
}

// The checker's judgement: the picture decoded as the viewer decodes it, then let go.
TEST(PagePictures, JudgedDecodedABrokenPictureIsNoPictureAndCostsNothing) {
    // Noise hardly compresses, so the PNG is long and half of it ends inside the pixel data. The
    // values come from a fixed start and unsigned wrap-around, so every run gets the same picture.
    QImage noise(40, 40, QImage::Format_RGB32);
    std::uint32_t value = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, value = value * 1103515245u + 12345u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    // The first half still holds the PNG header with the size, which is why judge and
    // judge_decoded disagree about it.
    const QByteArray cut = png.left(png.size() / 2);

    PagePictures pictures;
    EXPECT_EQ(pictures.judge(cut).verdict, PictureVerdict::shown); // by its header
    EXPECT_EQ(pictures.judge_decoded(cut).verdict, PictureVerdict::not_a_picture);
    EXPECT_EQ(pictures.spent(), 0);
    EXPECT_EQ(pictures.judge_decoded(png).verdict, PictureVerdict::shown);
    EXPECT_EQ(pictures.judge_decoded(png).verdict, PictureVerdict::shown);
    // 6,400 bytes, charged once although the whole picture was judged twice.
    EXPECT_EQ(pictures.spent(), 40 * 40 * 4);
}

TEST(PagePictures, SvgIsRewrittenWithoutAnythingThatReadsOtherFiles) {
    const QByteArray raster = "data:image/png;base64," + png_of({4, 4}, Qt::red).toBase64();
    const QByteArray nested = "data:image/svg+xml;base64," + svg("").toBase64();
    // Mixes references that stay (a fragment of the same document, an embedded raster picture)
    // with ones that must go: other files by absolute or relative path, an SVG nested in a data
    // address, a web link and a stylesheet instruction.
    const QByteArray source =
        svg("<defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs>"
            "<use xlink:href=\"#r\"/><use xlink:href=\"other.svg#r\"/>"
            "<image width=\"4\" height=\"4\" xlink:href=\"" +
                raster +
                "\"/>"
                "<image width=\"4\" height=\"4\" xlink:href=\"/etc/secret.png\"/>"
                "<image width=\"4\" height=\"4\" href=\"secret.png\"/>"
                "<image width=\"4\" height=\"4\" xlink:href=\"" +
                nested +
                "\"/>"
                "<a xlink:href=\"https://example.org/\"><text>&amp; linked</text></a>"
                "<style><![CDATA[rect { fill: red }]]></style>",
            "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"/etc/a.css\"?>"
            "<!DOCTYPE svg [<!ENTITY e \"x\">]>");
    const std::optional<SelfContainedSvg> rewritten = self_contained_svg(source, 1 << 20);
    ASSERT_TRUE(rewritten);
    const QString text = QString::fromUtf8(rewritten->svg);
    // Listed in document order, with the long data address cut to 40 characters. The web link and
    // the stylesheet are removed too, but not reported here.
    EXPECT_EQ(rewritten->left_out, QStringList({"other.svg#r", "/etc/secret.png", "secret.png",
                                                QString::fromLatin1(nested.left(40)) + "..."}));
    for (const char* gone : {"other.svg", "secret", "stylesheet", "DOCTYPE", "example.org"})
        EXPECT_FALSE(text.contains(gone)) << gone;
    // The link's text outlives its address, and its ampersand must be escaped again on writing or
    // the result would not be valid XML.
    for (const char* kept : {"xlink:href=\"#r\"", "&amp; linked", "CDATA[rect", "base64,"})
        EXPECT_TRUE(text.contains(kept)) << kept;
    // 64 bytes for the decoded 4 by 4 raster, which is why the limit of 10 below shuts it out.
    EXPECT_EQ(rewritten->picture_bytes, 4 * 4 * 4);
    // A raster picture inside that does not fit is left out as well.
    EXPECT_EQ(self_contained_svg(source, 10)->picture_bytes, 0);
    // Input that does not parse as XML gives no result at all, rather than a partly rewritten one.
    EXPECT_FALSE(self_contained_svg("<svg><unclosed></svg>", 1 << 20));
    EXPECT_FALSE(self_contained_svg(png_of({4, 4}, Qt::red), 1 << 20));
}

TEST(PagePictures, AnSvgTooLargeForTheBudgetIsNotRendered) {
    PagePictures pictures;
    // A few bytes of text that declare 60000 by 60000 pixels, which would take 14.4 billion bytes
    // once rendered.
    const QByteArray huge = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60000\" "
                            "height=\"60000\"><rect width=\"1\" height=\"1\"/></svg>";
    EXPECT_EQ(pictures.judge(huge).verdict, PictureVerdict::past_budget);
    EXPECT_TRUE(pictures.decode(huge).isNull());
    // Refusing the huge picture leaves the same object able to render a small one.
    EXPECT_EQ(pictures.decode(svg("<rect width=\"5\" height=\"5\"/>")).size(), QSize(30, 20));
}

TEST(PagePictures, DataAddressesGiveTheirContent) {
    // Covers base64 and percent encoding, a scheme in capitals and a missing media type. Without a
    // comma, or with another scheme, the answer is nullopt, which differs from empty content.
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"data:image/png;base64,aGVsbG8=", "hello"},
        {"DATA:text/css;charset=utf-8,p%20%7B%7D", "p {}"},
        {"data:,plain", "plain"},
        {"data:no comma", std::nullopt},
        {"file:///etc/hosts", std::nullopt},
    };
    for (const auto& [address, content] : cases)
        EXPECT_EQ(data_address_content(QUrl(address)), content) << address;
}

} // namespace
} // namespace quillon
