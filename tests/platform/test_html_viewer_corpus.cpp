// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes viewer on hostile input: html5lib's encoding-sniffing cases for the decoding of
// 8-bit pages, every html5lib tree-construction document, and a large broken page.

#include "platform/html_decoding.h"
#include "platform/html_viewer.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using quillon::HtmlViewer;

namespace {

struct DatCase {
    QByteArray data;
    QByteArray encoding;
    QString where;
};

// The "#data" sections of an html5lib .dat file (and its "#encoding" answer, if any).
std::vector<DatCase> read_dat(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    std::vector<DatCase> cases;
    QByteArray* section = nullptr;
    QByteArray encoding_section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line == "#data") {
            cases.push_back({{}, {}, QStringLiteral("%1:%2").arg(path).arg(i + 1)});
            section = &cases.back().data;
            continue;
        }
        if (line.startsWith('#') && !cases.empty() &&
            (line == "#errors" || line == "#encoding" || line == "#document" ||
             line.startsWith("#document-fragment") || line.startsWith("#script") ||
             line == "#new-errors")) {
            section = line == "#encoding" ? &cases.back().encoding : nullptr;
            continue;
        }
        if (!section)
            continue;
        if (section == &cases.back().data && !section->isEmpty())
            section->append('\n');
        if (section == &cases.back().encoding) {
            if (section->isEmpty())
                *section = line.trimmed();
        } else {
            section->append(line);
        }
    }
    return cases;
}

QString corpus_dir(const char* part) {
    return QStringLiteral(QUILLON_SOURCE_DIR "/tests/data/html5lib/") + part;
}

QByteArray canonical(QByteArray label) {
    return label.toLower().replace("-", "").replace("_", "");
}

// Every case where our rule and a browser agree; the departures are listed below.
TEST(HtmlDecoding, FindsTheEncodingBrowsersFind) {
    int checked = 0;
    for (const char* name : {"encoding/tests1.dat", "encoding/tests2.dat"}) {
        for (const DatCase& c : read_dat(corpus_dir(name))) {
            ASSERT_FALSE(c.encoding.isEmpty()) << c.where.toStdString();
            // Departure: a browser's parser also honours a charset that a script writes
            // into the page (document.write); the notes viewer runs no scripts, but the
            // declaration sits in the page's bytes, so the scan finds it as well: same answer.
            EXPECT_EQ(canonical(quillon::decode_html(c.data).encoding), canonical(c.encoding))
                << c.where.toStdString() << "\n"
                << c.data.left(200).toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 50); // the corpus was found and read
}

TEST(HtmlDecoding, UndeclaredAndLatinPagesAreWindows1252) {
    const QByteArray all_high = [] {
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes.append(char(b));
        return bytes;
    }();
    const QString decoded = quillon::decode_windows_1252(all_high);
    ASSERT_EQ(decoded.size(), 128);
    EXPECT_EQ(decoded.at(0), QChar(0x20AC));         // 0x80 euro sign
    EXPECT_EQ(decoded.at(0x81 - 0x80), QChar(0x81)); // unassigned: kept as the control
    EXPECT_EQ(decoded.at(0x9F - 0x80), QChar(0x178));
    EXPECT_EQ(decoded.mid(0x20), QString::fromLatin1(all_high.mid(0x20)));
    for (const QByteArray& page :
         {QByteArray("<p>x</p>"), QByteArray("<meta charset=ascii>"),
          QByteArray("<meta charset=\"ISO-8859-1\">"), QByteArray("<meta charset=latin1>")}) {
        const auto result = quillon::decode_html(page + all_high);
        EXPECT_EQ(result.encoding, "windows-1252") << page.toStdString();
        EXPECT_TRUE(result.text.endsWith(decoded)) << page.toStdString();
    }
}

// Undeclared pages: only well-formed UTF-8 with multi-byte sequences is read as UTF-8.
TEST(HtmlDecoding, UndeclaredPagesAreUtf8OnlyWhenTheirBytesAreWellFormedUtf8) {
    struct Case {
        QByteArray bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"<p>Caf\xC3\xA9 \xE2\x80\x93</p>", true},
        {"<p>\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xED\x9F\xBF</p>", true},
        {"<p>plain ASCII only</p>", false},
        {"<p>caf\xE9 \x93quoted\x94</p>", false},         // Windows-1252
        {"<p>Caf\xC3\xA9 and caf\xE9</p>", false},        // one stray 8-bit byte
        {"<p>overlong \xC0\xAF \xE0\x80\xAF</p>", false}, // overlong forms
        {"<p>surrogate \xED\xA0\x80</p>", false},
        {"<p>past U+10FFFF \xF4\x90\x80\x80</p>", false},
        {"<p>cut off at the end \xE2\x80", false},
        {"<p>lone continuation \x80</p>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quillon::looks_like_utf8(c.bytes), c.utf8) << c.bytes.toStdString();
        EXPECT_EQ(quillon::decode_html(c.bytes).encoding,
                  c.utf8 ? QByteArray("UTF-8") : QByteArray("windows-1252"))
            << c.bytes.toStdString();
    }
    EXPECT_EQ(quillon::decode_html("<p>Caf\xC3\xA9 \xE2\x80\x93</p>").text, u"<p>Café –</p>"_qs);
    // A declaration decides, whatever the bytes look like.
    EXPECT_EQ(quillon::decode_html("<meta charset=latin1><p>Caf\xC3\xA9</p>").encoding,
              "windows-1252");
}

class ViewerCorpusTest : public ::testing::Test {
protected:
    void SetUp() override { viewer_.resize(300, 200); }

    // Loads the page and uses every anchor it lists; no marker may stay in the text.
    void exercise(const QStringList& lines, const QString& where) {
        viewer_.load_html_lines(lines);
        for (const QString& name : viewer_.anchor_names().split(u'\n', Qt::SkipEmptyParts))
            viewer_.scroll_to_anchor(name);
        const QString text = viewer_.document()->toRawText();
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text.at(i).isHighSurrogate() && text.at(i).unicode() >= 0xDB80) {
                ADD_FAILURE() << "anchor marker left in " << where.toStdString();
                return;
            }
    }

    HtmlViewer viewer_;
};

TEST_F(ViewerCorpusTest, EveryTreeConstructionDocumentLoads) {
    const QStringList files = QDir(corpus_dir("tree-construction")).entryList({"*.dat"});
    ASSERT_FALSE(files.isEmpty());
    int documents = 0;
    for (const QString& file : files) {
        for (const DatCase& c : read_dat(corpus_dir("tree-construction/") + file)) {
            exercise({QString::fromUtf8(c.data)}, c.where);
            ++documents;
        }
    }
    EXPECT_GT(documents, 1500);
}

// Unclosed and misnested tags, stray end tags, unquoted attributes, bad references, an
// unclosed comment at the end. Qt's importer alone needs minutes for such a page (what
// unclosed tags leave open nests deeper and deeper in its tree).
TEST_F(ViewerCorpusTest, LargeBrokenPageLoadsWithItsAnchors) {
    const QByteArray filler = QByteArray("<p>some words of a note &amp; more ").repeated(8);
    QByteArray page = "<html><head><title>broken</title>";
    int chunks = 0;
    while (page.size() < 10 * 1024 * 1024) {
        const QByteArray n = QByteArray::number(chunks++);
        page += "<p><b>bold <i>mixed <a name=n" + n +
                ">anchor</b> end</i> &bogus; &#xZZ;"
                "<div><span><font color=red>unclosed <em id=\"e" +
                n + "\">" + filler +
                "</em></td></tr></div></font></div><ul><li>one<li>two</ul><blink>x</blink>"
                "<img src=\"no\\such" +
                n + ".png\" name=\"i" + n + "\">";
        page += "<!-- c -->\n";
    }
    page += "<p>end <!-- comment that never ends";
    QTemporaryDir dir(quillon::testing::test_temp_template("corpus"));
    QFile file(dir.filePath("broken.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(page);
    file.close();

    viewer_.load_file(file.fileName());
    const QStringList names = viewer_.anchor_names().split(u'\n');
    EXPECT_EQ(names.size(), 3 * chunks);
    EXPECT_TRUE(names.contains("N" + QString::number(chunks - 1)));
    const int middle = chunks / 2;
    ASSERT_TRUE(viewer_.scroll_to_anchor("n" + QString::number(middle)));
    const int at_note = viewer_.scroll_offset();
    ASSERT_TRUE(viewer_.scroll_to_anchor("e" + QString::number(middle)));
    EXPECT_GT(viewer_.scroll_offset(), at_note); // the id comes a little after the name
    EXPECT_LT(viewer_.scroll_offset(), at_note + 200);
}

// Unclosed blocks nest deeper than the viewer writes tags for: each block past that depth
// is still a paragraph of its own (one paragraph of everything after it would take Qt's
// layout minutes on a large page), its anchor on its own text, its image shown, and the
// script among them not shown.
TEST_F(ViewerCorpusTest, BlocksNestedPastTheTagDepthStayParagraphs) {
    for (const int blocks : {400, 1500}) { // past the tags written; past those parsed too
        QString page = QStringLiteral("<body>");
        for (int i = 0; i < blocks; ++i)
            page += QStringLiteral("<div><p><a name=n%1></a>para %1<b>bold").arg(i);
        page += QStringLiteral("<img src=x.png><script>hidden()</script><ul><li>last");
        exercise({page}, QStringLiteral("nested blocks"));
        const QTextDocument& doc = *viewer_.document();
        EXPECT_GE(doc.blockCount(), blocks);
        const QString text = doc.toRawText();
        EXPECT_FALSE(text.contains(u"hidden()"));
        EXPECT_TRUE(text.contains(QChar::ObjectReplacementCharacter)); // the image
        for (const int i : {10, 200, blocks - 100}) {
            ASSERT_TRUE(viewer_.scroll_to_anchor(QStringLiteral("n%1").arg(i))) << i;
            const QTextBlock block =
                viewer_.document()->findBlock(viewer_.cursorForPosition(QPoint(20, 2)).position());
            EXPECT_TRUE(block.text().startsWith(QStringLiteral("para %1bold").arg(i)))
                << blocks << ", " << i << ": " << block.text().left(40).toStdString();
        }
        EXPECT_TRUE(text.trimmed().endsWith(u"last")) << blocks;
    }
}

} // namespace
