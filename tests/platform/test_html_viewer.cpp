// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes viewer against the real QTextBrowser, offscreen and never shown: loading,
// anchors, scrolling, resolution, copying and the link events.

#include "platform/errors.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "support/test_temp.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
QT_END_NAMESPACE

using quillon::HtmlViewer;
using quillon::ReadingPosition;
using quillon::UserError;

namespace {

// Named pipes for a test. A reader that blocks on one is let go after a while (the pipe is
// opened for writing and closed at once, which gives the reader an end of file), so a
// fault shows as a failed test instead of a test that never ends.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QStringList paths) : paths_(std::move(paths)) {
        for (const QString& path : paths_)
            EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        thread_ = std::thread([this] { watch(); });
    }
    ~PipeWatchdog() {
        done_ = true;
        thread_.join();
    }
    // Whether a reader ever blocked on one of the pipes.
    bool reader_blocked() const { return blocked_; }

private:
    void watch() {
        for (int tick = 0; !done_; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (tick < 40)
                continue;
            for (const QString& path : paths_) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) { // succeeds only while somebody holds the pipe open for reading
                    blocked_ = true;
                    ::close(fd);
                }
            }
        }
    }

    QStringList paths_;
    std::atomic<bool> done_{false};
    std::atomic<bool> blocked_{false};
    std::thread thread_;
};

QImage solid_image(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

class HtmlViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        viewer_.resize(400, 300);
    }

    QString write_page(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A long page: paragraphs "para 0" ... "para 199", each with the anchor "p<i>".
    static QByteArray long_page(int count = 200) {
        QByteArray html = "<html><head><title>Long</title></head><body>";
        for (int i = 0; i < count; ++i)
            html += "<p><a name=\"p" + QByteArray::number(i) + "\"></a>para " +
                    QByteArray::number(i) + "</p>";
        return html + "</body></html>";
    }

    // The text of the paragraph at the top of the view.
    QString top_text() {
        const int position = viewer_.document()->documentLayout()->hitTest(
            QPointF(20, viewer_.scroll_offset() + 1), Qt::FuzzyHit);
        return viewer_.document()->findBlock(position).text();
    }

    // A point (viewport coordinates) on the first occurrence of text.
    QPoint point_on(const QString& text) {
        const QTextCursor found = viewer_.document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor inside(viewer_.document());
        inside.setPosition(found.selectionStart() + 1);
        return viewer_.cursorRect(inside).center() + QPoint(2, 0);
    }

    void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                         : type == QEvent::MouseMove && button == Qt::NoButton
                                             ? Qt::NoButton
                                             : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), viewer_.viewport()->mapToGlobal(QPointF(at)), button,
                          buttons, modifiers);
        QApplication::sendEvent(viewer_.viewport(), &event);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send_mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
        send_mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers);
    }

    QTemporaryDir dir_{quillon::testing::test_temp_template("viewer")};
    HtmlViewer viewer_;
};

TEST_F(HtmlViewerTest, MissingFileFailsWithItsPathAndKeepsThePage) {
    const QString page = write_page("page.htm", "<title>Shown</title><p>kept text</p>");
    viewer_.load_file(page);
    viewer_.load_file(QString()); // an empty path does nothing
    EXPECT_EQ(viewer_.document_title(), "Shown");

    const QString missing = dir_.filePath("missing.htm");
    try {
        viewer_.load_file(missing, "name");
        FAIL() << "no error for a missing file";
    } catch (const UserError& error) {
        EXPECT_EQ(error.text(), "Can't locate file: " + missing);
    }
    EXPECT_THROW(viewer_.load_file(dir_.path()), UserError); // a folder is no page
    EXPECT_EQ(viewer_.document_title(), "Shown");
    EXPECT_EQ(viewer_.loaded_file(), QFileInfo(page).absoluteFilePath());
    EXPECT_TRUE(viewer_.document()->toPlainText().contains("kept text"));
}

TEST_F(HtmlViewerTest, AnchorNamesFollowTheListRules) {
    struct Case {
        const char* html;
        const char* names;
    };
    const Case cases[] = {
        {"<a name=\"abc\">x</a><a name=\"#Def\"></a><a name=\"##g\"></a>", "#G\nABC\nDEF"},
        {"<p id=\"MixedCase\">x</p><span id=\"lower\">y</span>", "lower\nMixedCase"},
        {"<img name=\"pic\" src=\"none.png\"><table id=\"Tab\"><tr id=\"Row\"><td>c</td></tr>"
         "</table><ul id=\"List\"><li>i</li></ul><hr id=\"Rule\">",
         "List\nPIC\nRow\nRule\nTab"},
        // Of names equal without regard to case the later one counts, in its own spelling.
        {"<a name=\"note\"></a><p id=\"Note\">x</p>", "Note"},
        {"<p id=\"First\">x</p><a name=\"first\"></a>", "FIRST"},
        // Digits before letters; case does not decide the order.
        {"<a name=\"b\"></a><a name=\"00010_0\"></a><p id=\"a\"></p><a name=\"00000_0\"></a>",
         "00000_0\n00010_0\na\nB"},
        // Empty names count for nothing; trailing empty anchors count.
        {"<a name=\"\"></a><a name=\"#\"></a><p>x</p><a name=\"end\"></a>", "END"},
        {"<p>no anchors</p>", ""},
        // The list has one name per line: names with line breaks stay out of it, so that
        // no piece of one passes for a note.
        {"<a name=\"00000_0\"></a><a name=\"x\n00150_a\">x</a><p id=\"a\r\nb\">y</p>", "00000_0"},
    };
    for (const Case& c : cases) {
        viewer_.load_html_lines({c.html});
        EXPECT_EQ(viewer_.anchor_names(), c.names) << c.html;
    }
}

TEST_F(HtmlViewerTest, ScrollsAnchorsToTheTopWithinTheDocumentLength) {
    viewer_.load_file(write_page("long.htm", long_page()));
    const int max = viewer_.verticalScrollBar()->maximum();
    ASSERT_GT(max, 0);

    EXPECT_TRUE(viewer_.scroll_to_anchor("P120")); // any letter case
    EXPECT_EQ(top_text(), "para 120");
    EXPECT_TRUE(viewer_.scroll_to_anchor("#p30")); // one leading "#" dropped
    EXPECT_EQ(top_text(), "para 30");
    EXPECT_EQ(viewer_.horizontalScrollBar()->value(), 0);

    const int before = viewer_.scroll_offset();
    EXPECT_FALSE(viewer_.scroll_to_anchor("p999"));
    EXPECT_FALSE(viewer_.scroll_to_anchor(""));
    EXPECT_FALSE(viewer_.scroll_to_anchor("#"));
    EXPECT_EQ(viewer_.scroll_offset(), before);

    EXPECT_TRUE(viewer_.scroll_to_anchor("p199")); // near the end: as far as it goes
    EXPECT_EQ(viewer_.scroll_offset(), max);

    viewer_.set_scroll_offset(-50);
    EXPECT_EQ(viewer_.scroll_offset(), 0);
    viewer_.set_scroll_offset(max + 500);
    EXPECT_EQ(viewer_.scroll_offset(), max);
}

// A "<" in a style sheet or script that stands in the body must not swallow the page after
// it: its text and anchors are still there.
TEST_F(HtmlViewerTest, LessThanInAStyleSheetOfTheBodyKeepsTheRestOfThePage) {
    for (const char* raw : {"<style>a<{ color: red }</style>", "<script>if (a<b) {}</script>"}) {
        viewer_.load_html_lines({QStringLiteral("<p>before</p>") + raw +
                                 "<h2><a name=\"after\">After</a></h2><p>the rest</p>"});
        EXPECT_TRUE(viewer_.document()->toPlainText().contains("the rest")) << raw;
        EXPECT_TRUE(viewer_.scroll_to_anchor("after")) << raw;
    }
}

TEST_F(HtmlViewerTest, AnchorsThatQtDropsStillScroll) {
    QByteArray html = long_page(60);
    html.replace("</body>", "<table id=\"tab\"><tr id=\"row\"><td>cell text</td></tr></table>"
                            "<img name=\"pic\" src=\"none.png\"> image line" +
                                long_page(60).mid(long_page(60).indexOf("<p>")));
    viewer_.load_html_lines({QString::fromUtf8(html)});
    for (const char* name : {"tab", "ROW"}) {
        ASSERT_TRUE(viewer_.scroll_to_anchor(name)) << name;
        EXPECT_EQ(top_text(), "cell text") << name;
    }
    ASSERT_TRUE(viewer_.scroll_to_anchor("Pic"));
    EXPECT_TRUE(top_text().contains("image line"));
}

TEST_F(HtmlViewerTest, LoadPlacesTheViewByAnchorOrSameFile) {
    const QString first = write_page("first.htm", long_page());
    const QString second = write_page("second.htm", long_page());
    viewer_.load_file(first);
    viewer_.set_scroll_offset(700);
    viewer_.load_file(first); // same file again: the offset stays
    EXPECT_EQ(viewer_.scroll_offset(), 700);
    viewer_.load_file(second); // another file: its top
    EXPECT_EQ(viewer_.scroll_offset(), 0);
    viewer_.load_file(first, "P150"); // an anchor: the anchor
    EXPECT_EQ(top_text(), "para 150");
    viewer_.load_file(first, "nowhere"); // an unknown anchor on the same file: stays
    EXPECT_EQ(top_text(), "para 150");

    write_page("first.htm", long_page(20)); // shorter now: as far as the layout allows
    viewer_.load_file(first);
    EXPECT_EQ(viewer_.scroll_offset(), viewer_.verticalScrollBar()->maximum());
    EXPECT_EQ(viewer_.loaded_file(), QFileInfo(first).absoluteFilePath());
}

// Loads, reloads and new pages one right after the other, each with anchors of its own
// prefix: every load shows only its own page's anchors, each one at its own paragraph.
TEST_F(HtmlViewerTest, EachLoadInQuickSuccessionHasItsOwnPagesAnchors) {
    const auto page_of = [](const char* prefix, int count) {
        QByteArray html;
        for (int i = 0; i < count; ++i)
            html += "<p><a name=\"" + QByteArray(prefix) + QByteArray::number(i) + "\"></a>" +
                    prefix + " text " + QByteArray::number(i) + "</p>";
        return html;
    };
    const QString first = write_page("first.htm", page_of("a", 300));
    const QString second = dir_.filePath("second.htm");
    struct Step {
        const char* what;
        std::function<void()> load;
        const char* prefix; // of the anchors the page shown has
        int count;
    };
    const Step steps[] = {
        {"first", [&] { viewer_.load_file(first); }, "a", 300},
        {"second",
         [&] {
             write_page("second.htm", page_of("b", 40));
             viewer_.load_file(second);
         },
         "b", 40},
        {"second again", [&] { viewer_.load_file(second); }, "b", 40},
        {"first with an anchor", [&] { viewer_.load_file(first, "a250"); }, "a", 300},
        {"second changed",
         [&] {
             write_page("second.htm", page_of("c", 120));
             viewer_.load_file(second);
         },
         "c", 120},
        {"lines", [&] { viewer_.load_html_lines({QString::fromLatin1(page_of("d", 7))}); }, "d", 7},
        {"first once more", [&] { viewer_.load_file(first); }, "a", 300},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Step& step : steps) {
            step.load();
            const QString prefix = QString::fromLatin1(step.prefix);
            QStringList expected;
            for (int i = 0; i < step.count; ++i)
                expected << prefix.toUpper() + QString::number(i);
            expected.sort(Qt::CaseInsensitive);
            EXPECT_EQ(viewer_.anchor_names(), expected.join(u'\n')) << step.what;
            for (const char* other : {"a", "b", "c", "d"}) {
                if (prefix == QLatin1String(other))
                    continue;
                EXPECT_FALSE(viewer_.scroll_to_anchor(other + QString::number(1)))
                    << step.what << " " << other;
            }
            // Each anchor takes the view to its own paragraph (or as far as the page goes).
            for (const int i : {step.count - 1, step.count / 2, 0}) {
                const QString name = prefix + QString::number(i);
                ASSERT_TRUE(viewer_.scroll_to_anchor(name)) << step.what;
                const QTextBlock block =
                    viewer_.document()->find(prefix + " text " + QString::number(i)).block();
                ASSERT_EQ(block.text(), prefix + " text " + QString::number(i)) << step.what;
                const int top =
                    qRound(viewer_.document()->documentLayout()->blockBoundingRect(block).top());
                EXPECT_EQ(viewer_.scroll_offset(),
                          std::min(top, viewer_.verticalScrollBar()->maximum()))
                    << step.what << " " << name.toStdString();
            }
        }
    }
}

TEST_F(HtmlViewerTest, TextSizeFollowsPixelsPerInch) {
    const QString page =
        write_page("sizes.htm", "<p>default</p><p style=\"font-size:12pt\">points</p>"
                                "<p style=\"font-size:14px\">pixels</p><pre>fixed</pre>"
                                "<table width=\"108\"><tr><td>w</td></tr></table>");
    for (const int ppi : {60, 108, 120, 216, 300}) {
        viewer_.set_pixels_per_inch(ppi);
        viewer_.load_file(page);
        QTextDocument* doc = viewer_.document();
        QPaintDevice* device = doc->documentLayout()->paintDevice();
        ASSERT_NE(device, nullptr);
        auto pixel_height = [&](const QString& text) {
            const QTextCursor found = doc->find(text);
            QTextCursor at(doc);
            at.setPosition(found.selectionStart() + 1);
            return QFontInfo(QFont(at.charFormat().font(), device)).pixelSize();
        };
        const int twelve_points = int(std::lround(ppi * 12 / 72.0));
        EXPECT_EQ(pixel_height("default"), twelve_points) << ppi;
        EXPECT_EQ(pixel_height("points"), twelve_points) << ppi;
        EXPECT_EQ(pixel_height("pixels"), int(std::lround(14 * ppi / 108.0))) << ppi;
        const QTextCursor fixed = doc->find("fixed");
        EXPECT_EQ(QFontInfo(QFont(fixed.charFormat().font(), device)).family(),
                  QFontInfo(QFont("Courier New")).family());
        // Lengths in pixels count 1/108 inch: a 108-pixel table is ppi layout pixels wide.
        QTextFrame* table = doc->rootFrame()->childFrames().value(0);
        ASSERT_NE(table, nullptr);
        EXPECT_NEAR(doc->documentLayout()->frameBoundingRect(table).width(), ppi, 1.5) << ppi;
    }
}

// Loading the same bytes again (a text-size change) keeps the document and only lays it out
// again, exactly as a fresh import would be laid out; changed bytes are imported, and a page
// gone since is reported.
TEST_F(HtmlViewerTest, AnUnchangedPageIsLaidOutAgainAndAChangedOneImported) {
    const QByteArray html = "<p style=\"font-size:14px; margin-left:20px\">pixels</p>"
                            "<p style=\"font-size:10pt; text-indent:0.3in\">points</p>" +
                            long_page(40);
    const QString page = write_page("same.htm", html);
    viewer_.load_file(page);
    const QTextDocument* first = viewer_.document();
    for (const int ppi : {144, 60, 108}) {
        viewer_.set_pixels_per_inch(ppi);
        viewer_.load_file(page);
        EXPECT_EQ(viewer_.document(), first) << "imported again at " << ppi;
        HtmlViewer fresh;
        fresh.set_pixels_per_inch(ppi);
        fresh.resize(viewer_.size());
        fresh.load_file(page);
        const auto layout_of = [](const HtmlViewer& viewer) {
            QList<QRectF> rects;
            for (QTextBlock b = viewer.document()->begin(); b.isValid(); b = b.next())
                rects << viewer.document()->documentLayout()->blockBoundingRect(b);
            return rects;
        };
        EXPECT_EQ(layout_of(viewer_), layout_of(fresh)) << ppi;
    }
    write_page("same.htm", "<p>changed</p>");
    viewer_.load_file(page);
    EXPECT_FALSE(viewer_.document()->find("changed").isNull());
    QFile::remove(page);
    EXPECT_THROW(viewer_.load_file(page), UserError);
}

// Margins, indents and paddings in pt, pc, in, cm and mm: an inch is ppi layout pixels at
// every text size (within the rounding to whole page pixels, ppi / 216).
TEST_F(HtmlViewerTest, PhysicalLengthsFollowPixelsPerInch) {
    const QString page = write_page(
        "lengths.htm",
        "<html><head><style>p.mm { margin-left: 25.4mm }</style></head><body>"
        "<p>plain</p><p style=\"margin-left:1in\">inch</p>"
        "<p style=\"margin-left:72pt\">points</p><p style=\"margin-left:6pc\">picas</p>"
        "<p style=\"margin-left:2.54cm\">centimetres</p><p class=\"mm\">millimetres</p>"
        "<p style=\"text-indent:0.5in\">indented</p><p style=\"margin-left:54px\">pixels</p>"
        "<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-left:0.5in\"><tr>"
        "<td style=\"padding:3pt\">cell</td></tr></table></body></html>");
    for (const int ppi : {60, 108, 216, 300}) {
        viewer_.set_pixels_per_inch(ppi);
        viewer_.load_file(page);
        QTextDocument* doc = viewer_.document();
        auto block_of = [&](const QString& text) {
            const QTextCursor found = doc->find(text);
            EXPECT_FALSE(found.isNull()) << text.toStdString();
            return found.block();
        };
        auto text_x = [&](const QString& text) {
            const QTextBlock block = block_of(text);
            return block.layout()->position().x() + block.layout()->lineAt(0).x();
        };
        const double tolerance = ppi / 216.0 + 0.5;
        const double plain = text_x("plain");
        for (const char* text : {"inch", "points", "picas", "centimetres", "millimetres"})
            EXPECT_NEAR(text_x(text) - plain, ppi, tolerance) << text << " at " << ppi;
        EXPECT_NEAR(text_x("indented") - plain, ppi / 2.0, tolerance) << ppi;
        EXPECT_NEAR(text_x("pixels") - plain, ppi / 2.0, tolerance) << ppi; // 1/108 inch each
        const auto* table = qobject_cast<QTextTable*>(doc->rootFrame()->childFrames().value(0));
        ASSERT_NE(table, nullptr);
        const double padding = table->cellAt(0, 0).format().toTableCellFormat().leftPadding();
        EXPECT_NEAR(padding, 4.5, 0.5); // 3pt in whole page pixels
        const QRectF cell = doc->documentLayout()->blockBoundingRect(block_of("cell"));
        EXPECT_NEAR(cell.x() - plain, (54 + padding) * ppi / 108.0, tolerance) << ppi;
    }
}

TEST_F(HtmlViewerTest, ReadingPositionSurvivesATextSizeChange) {
    const QString page = write_page("long.htm", long_page());
    viewer_.load_file(page);
    ASSERT_TRUE(viewer_.scroll_to_anchor("p80"));
    viewer_.set_scroll_offset(viewer_.scroll_offset() + 5);
    const ReadingPosition position = viewer_.reading_position();
    const int offset_before = viewer_.scroll_offset();

    viewer_.set_pixels_per_inch(216);
    viewer_.load_file(page);
    viewer_.set_reading_position(position);
    EXPECT_EQ(top_text(), "para 80");
    EXPECT_GT(viewer_.scroll_offset(), offset_before * 3 / 2);
    EXPECT_EQ(viewer_.reading_position().block, position.block);
    EXPECT_EQ(viewer_.reading_position().offset, position.offset);

    const int now = viewer_.scroll_offset();
    viewer_.set_reading_position({100000, 0}); // no such block: nothing moves
    EXPECT_EQ(viewer_.scroll_offset(), now);
}

// Where a line of text stands in the view: the top of its first character, in viewport
// pixels (0 is the top edge of the view).
int view_y_of(const HtmlViewer& viewer, const QString& text) {
    const QTextCursor found = viewer.document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor start(viewer.document());
    start.setPosition(found.selectionStart() + 1);
    return viewer.cursorRect(start).top();
}

// Pages whose blocks do not sit in the root frame as plain paragraphs; each names the text
// that is put at the top of the view before the text size changes.
struct BlockFixture {
    const char* name;
    QByteArray html;
    QString target;
};

std::vector<BlockFixture> block_fixtures() {
    QByteArray table = "<table border=\"1\" cellpadding=\"3\">";
    QByteArray list = "<ul>";
    QByteArray nested;
    for (int i = 0; i < 200; ++i) {
        const QByteArray n = QByteArray::number(i);
        table += "<tr><td>row " + n + "</td><td>second cell of row " + n + "</td></tr>";
        list += "<li>item " + n + "<ol><li>inner " + n + "</li></ol></li>";
        nested += "<div style=\"margin-left: 12px\"><div style=\"margin-left: 20px\">"
                  "<div>deep " +
                  n + "</div><p>after deep " + n + "</p></div></div>";
    }
    return {{"table", "<p>before</p>" + table + "</table><p>after</p>", "row 120"},
            {"list", "<p>before</p>" + list + "</ul>", "inner 120"},
            {"nested divs", "<p>before</p>" + nested, "deep 120"}};
}

TEST_F(HtmlViewerTest, ReadingPositionFindsTablesListsAndNestedBlocks) {
    for (const BlockFixture& fixture : block_fixtures()) {
        SCOPED_TRACE(fixture.name);
        viewer_.set_pixels_per_inch(108);
        const QString page =
            write_page("blocks.htm", "<html><body>" + fixture.html + "</body></html>");
        viewer_.load_file(page);
        viewer_.set_scroll_offset(viewer_.scroll_offset() + view_y_of(viewer_, fixture.target));
        ASSERT_NEAR(view_y_of(viewer_, fixture.target), 0, 1);
        const ReadingPosition position = viewer_.reading_position();

        for (const int ppi : {216, 64}) {
            viewer_.set_pixels_per_inch(ppi);
            viewer_.load_file(page);
            viewer_.set_reading_position(position);
            const int line = viewer_.fontMetrics().height() * ppi / 108;
            const int y = view_y_of(viewer_, fixture.target);
            EXPECT_GE(y, -1) << ppi;
            EXPECT_LT(y, line) << ppi;
        }
    }
}

// A narrower or wider viewer lays the page out anew; the block at the top stays there.
TEST_F(HtmlViewerTest, ReadingPositionSurvivesANewWidth) {
    QByteArray html = "<html><body>";
    for (int i = 0; i < 150; ++i)
        html += "<p>para " + QByteArray::number(i) +
                " has enough words to wrap onto several lines in a narrow window, and more "
                "words after that</p>";
    for (const BlockFixture& fixture : block_fixtures())
        html += fixture.html;
    viewer_.show(); // a hidden widget gets no resize events
    viewer_.load_file(write_page("wide.htm", html + "</body></html>"));
    for (const QString target : {"para 90", "row 120"}) {
        viewer_.resize(400, 300);
        viewer_.set_scroll_offset(viewer_.scroll_offset() + view_y_of(viewer_, target));
        for (const int width : {180, 700, 260}) {
            viewer_.resize(width, 300);
            const int y = view_y_of(viewer_, target);
            EXPECT_GE(y, -1) << target.toStdString() << " " << width;
            EXPECT_LT(y, viewer_.fontMetrics().height()) << target.toStdString() << " " << width;
        }
    }
}

TEST_F(HtmlViewerTest, DecodesEightBitPages) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"<p>caf\xE9 \x80 \x93quoted\x94</p>", u"café € “quoted”"_qs},
        {"<meta charset=\"latin1\"><p>\x80 \xE9</p>", u"€ é"_qs},
        {"<meta charset=\"utf-8\"><p>caf\xC3\xA9</p>", u"café"_qs},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">"
         "<p>\xB1\xE6</p>",
         u"ąć"_qs},
        {"\xEF\xBB\xBF<meta charset=\"windows-1252\"><p>caf\xC3\xA9</p>", u"café"_qs},
        {"<meta charset=\"no-such-set\"><p>caf\xE9</p>", u"café"_qs},
        // Saved as UTF-8 without a charset, as Linux editors do; declared 8-bit stays 8-bit.
        {"<p>Caf\xC3\xA9 \xE2\x80\x93 na\xC3\xAFve \xF0\x9F\x98\x80</p>", u"Café – naïve 😀"_qs},
        {"<meta charset=\"windows-1252\"><p>Caf\xC3\xA9</p>", u"CafÃ©"_qs},
        {"<p>Caf\xC3\xA9 and caf\xE9</p>", u"CafÃ© and café"_qs},
    };
    for (const Case& c : cases) {
        viewer_.load_file(write_page("coded.htm", c.bytes));
        EXPECT_TRUE(viewer_.document()->toPlainText().contains(c.text))
            << c.bytes.toStdString() << " gave " << viewer_.document()->toPlainText().toStdString();
    }
}

TEST_F(HtmlViewerTest, ImagesComeFromThePageFolder) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QDir().mkpath(dir_.filePath("pics"));
    ASSERT_TRUE(image.save(dir_.filePath("pics/dot.png")));
    viewer_.load_file(write_page("imaged.htm", "<p><img src=\"pics\\dot.png\"></p>"));
    const QVariant loaded =
        viewer_.document()->resource(QTextDocument::ImageResource, QUrl("pics\\dot.png"));
    ASSERT_EQ(loaded.typeId(), QMetaType::QImage);
    EXPECT_EQ(loaded.value<QImage>().size(), QSize(30, 20));
}

// A page from a stranger names a device, named pipes, a file too large, files outside the
// tutorial folder directly and through a symbolic link: each shows as a missing image (or
// an empty style sheet) at once, and the image inside the folder still shows.
TEST_F(HtmlViewerTest, ImagesAndStyleSheetsComeOnlyFromRegularFilesInsideTheFolder) {
    const QString folder = dir_.filePath("tutorial/");
    ASSERT_TRUE(QDir().mkpath(folder + "pics"));
    ASSERT_TRUE(solid_image({30, 20}).save(folder + "pics/inside.png"));
    ASSERT_TRUE(solid_image({40, 10}).save(dir_.filePath("outside.png")));
    ASSERT_TRUE(QFile::link(dir_.filePath("outside.png"), folder + "linked.png"));
    write_page("outside.css", "p { color: red }");
    QFile big(folder + "big.png");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(HtmlViewer::max_file_bytes + 1));
    big.close();
    const PipeWatchdog pipes({folder + "pipe.png", folder + "pipe.css"});

    const QStringList refused = {"/dev/zero",
                                 "file:///dev/zero",
                                 "pipe.png",
                                 "../outside.png",
                                 dir_.filePath("outside.png"),
                                 "linked.png",
                                 "pics/../../outside.png",
                                 "big.png"};
    QByteArray html = "<html><head><link rel=\"stylesheet\" href=\"pipe.css\">"
                      "<link rel=\"stylesheet\" href=\"../outside.css\"></head><body>"
                      "<p><img src=\"pics/inside.png\"></p>";
    for (const QString& name : refused)
        html += "<p><img src=\"" + name.toUtf8() + "\"></p>";
    viewer_.set_folder(folder);
    viewer_.load_file(write_page("tutorial/page.htm", html + "<p>text</p></body></html>"));

    EXPECT_FALSE(pipes.reader_blocked());
    EXPECT_TRUE(viewer_.document()->toPlainText().contains("text"));
    const QVariant inside =
        viewer_.document()->resource(QTextDocument::ImageResource, QUrl("pics/inside.png"));
    EXPECT_EQ(inside.value<QImage>().size(), QSize(30, 20));
    for (const QString& name : refused) {
        const QVariant image =
            viewer_.document()->resource(QTextDocument::ImageResource, QUrl(name));
        ASSERT_EQ(image.typeId(), QMetaType::QImage) << name.toStdString();
        EXPECT_FALSE(image.value<QImage>().isNull()) << name.toStdString();
        EXPECT_NE(image.value<QImage>().size(), QSize(40, 10)) << name.toStdString();
    }
    for (const char* sheet : {"pipe.css", "../outside.css"})
        EXPECT_EQ(viewer_.document()->resource(QTextDocument::StyleSheetResource, QUrl(sheet)),
                  QVariant(QString("")))
            << sheet;
}

// Pages outside the folder, reached by "..", by a symbolic link or by a full path, fail as a
// missing page does; pages whose folder holds "#", "%", blanks, quotes and accents load,
// with the anchor given apart from the file.
TEST_F(HtmlViewerTest, PagesComeOnlyFromInsideTheFolder) {
    const QString folder = dir_.filePath("C# 100% \"l'été\"/");
    const QString page = write_page("C# 100% \"l'été\"/notes.htm", long_page());
    const QString outside = write_page("outside.htm", "<title>Outside</title><p>secret</p>");
    ASSERT_TRUE(QFile::link(outside, folder + "linked.htm"));
    QFile big(folder + "big.htm");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(HtmlViewer::max_file_bytes + 1));
    big.close();
    viewer_.set_folder(folder);

    viewer_.load_file(page, "P150");
    EXPECT_EQ(top_text(), "para 150");
    for (const QString& path : {folder + "../outside.htm", folder + "linked.htm",
                                folder + "sub//../../outside.htm", outside, QString("/dev/zero")}) {
        try {
            viewer_.load_file(path);
            ADD_FAILURE() << "loaded " << path.toStdString();
        } catch (const UserError& error) {
            EXPECT_EQ(error.text(), "Can't locate file: " + path);
        }
    }
    try {
        viewer_.load_file(folder + "big.htm");
        ADD_FAILURE() << "loaded a page larger than the limit";
    } catch (const UserError& error) {
        EXPECT_EQ(error.text(), "File too large: " + folder + "big.htm");
    }
    EXPECT_EQ(viewer_.loaded_file(), page);
    EXPECT_FALSE(viewer_.document()->toPlainText().contains("secret"));
}

TEST_F(HtmlViewerTest, CopyOffersPlainTextAndHtmlOnlyWithASelection) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText("before");
    viewer_.select_all(); // no page shown: nothing
    viewer_.copy_selection();
    EXPECT_EQ(clipboard->text(), "before");

    viewer_.load_html_lines({"<p>first <b>bold</b></p>", "<p>second</p>"});
    viewer_.copy_selection(); // nothing selected: the clipboard keeps its content
    EXPECT_EQ(clipboard->text(), "before");

    viewer_.select_all();
    viewer_.copy_selection();
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/plain"));
    EXPECT_TRUE(data->hasFormat("text/html"));
    EXPECT_TRUE(data->text().startsWith("first bold\nsecond")) << data->text().toStdString();
    EXPECT_TRUE(data->html().contains("bold</span>")) << data->html().toStdString();
    EXPECT_TRUE(viewer_.textCursor().hasSelection()); // the whole text stays selected
}

TEST_F(HtmlViewerTest, HoverReportsRawLinkTextsOnChange) {
    viewer_.load_html_lines({"<p>plain <a href=\"Http://X\">upper</a> gap "
                             "<a href=\"page.htm?a=1&amp;b=2\">amp</a> tail</p>"});
    QStringList covered;
    viewer_.on_hot_spot_covered = [&](const QString& link) {
        covered << link;
    };
    send_mouse(QEvent::MouseMove, point_on("plain"), Qt::NoButton);
    send_mouse(QEvent::MouseMove, point_on("upper"), Qt::NoButton);
    const QList<QTextEdit::ExtraSelection> drawn = viewer_.extraSelections();
    ASSERT_EQ(drawn.size(), 1); // the link under the pointer is drawn red
    EXPECT_EQ(drawn[0].cursor.selectedText(), "upper");
    EXPECT_EQ(drawn[0].format.foreground().color(), QColor(Qt::red));
    send_mouse(QEvent::MouseMove, point_on("pper"), Qt::NoButton); // same link: no event
    send_mouse(QEvent::MouseMove, point_on("amp"), Qt::NoButton);
    send_mouse(QEvent::MouseMove, point_on("tail"), Qt::NoButton);
    send_mouse(QEvent::MouseMove, point_on("upper"), Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewer_.viewport(), &leave);
    EXPECT_EQ(covered, QStringList({"Http://X", "page.htm?a=1&b=2", "", "Http://X", ""}));
}

// Every piece of a link is coloured, wherever the link appears on the page; the link under
// the pointer is red even when it was clicked before, the other clicked links purple.
TEST_F(HtmlViewerTest, LinkColoursCoverEveryPieceOfTheLinks) {
    viewer_.load_html_lines({"<p><a href=\"#a\">first <b>bold</b></a> plain "
                             "<a href=\"#b\">second</a></p>",
                             "<table><tr><td><a href=\"#a\">cell</a></td></tr></table>",
                             "<p><a href=\"#b\">again</a> <a href=\"#c\">third</a></p>"});
    viewer_.on_hot_spot_click = [](const QString&) {
        return true;
    };
    const auto drawn = [&] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& selection : viewer_.extraSelections())
            texts << selection.cursor.selectedText() +
                         (selection.format.foreground().color() == QColor(Qt::red) ? "=red"
                                                                                   : "=purple");
        return texts;
    };
    send_mouse(QEvent::MouseMove, point_on("bold"), Qt::NoButton);
    EXPECT_EQ(drawn(), QStringList({"first =red", "bold=red", "cell=red"}));
    click(point_on("second"));
    send_mouse(QEvent::MouseMove, point_on("plain"), Qt::NoButton);
    EXPECT_EQ(drawn(), QStringList({"second=purple", "again=purple"}));
    send_mouse(QEvent::MouseMove, point_on("again"), Qt::NoButton);
    EXPECT_EQ(drawn(), QStringList({"second=red", "again=red"}));
    send_mouse(QEvent::MouseMove, point_on("third"), Qt::NoButton);
    EXPECT_EQ(drawn(), QStringList({"second=purple", "again=purple", "third=red"}));
}

TEST_F(HtmlViewerTest, ClickRaisesTheLinkTextAndUnhandledAnchorsScroll) {
    QByteArray html = long_page();
    html.replace("<body>", "<body><p><a href=\"Http://X\">web</a> <a href=\"#P150\">jump</a> "
                           "words to select</p>");
    viewer_.load_html_lines({QString::fromUtf8(html)});
    QStringList clicked;
    bool handled = true;
    viewer_.on_hot_spot_click = [&](const QString& link) {
        clicked << link;
        return handled;
    };
    click(point_on("web"));
    click(point_on("web"), Qt::ShiftModifier);                             // Shift+click: no click
    send_mouse(QEvent::MouseButtonPress, point_on("web"), Qt::LeftButton); // drag to select
    send_mouse(QEvent::MouseMove, point_on("select"), Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, point_on("select"), Qt::LeftButton);
    EXPECT_EQ(clicked, QStringList({"Http://X"}));
    const QList<QTextEdit::ExtraSelection> drawn = viewer_.extraSelections();
    ASSERT_EQ(drawn.size(), 1); // a clicked link is drawn as visited
    EXPECT_EQ(drawn[0].cursor.selectedText(), "web");
    EXPECT_EQ(drawn[0].format.foreground().color(), QColor(128, 0, 128));

    click(point_on("jump")); // handled: the viewer does nothing more
    EXPECT_EQ(viewer_.scroll_offset(), 0);
    handled = false;
    click(point_on("jump"));
    EXPECT_EQ(clicked, QStringList({"Http://X", "#P150", "#P150"}));
    EXPECT_EQ(top_text(), "para 150");
}

// With the keyboard focus on the viewer, Qt marks a clicked link as the focused one, which
// selects its text while the button comes up; that is no drag and still a click.
TEST_F(HtmlViewerTest, ClickCountsAlsoWithTheFocusOnTheViewer) {
    viewer_.load_html_lines({"<p><a href=\"_page.htm\">page link</a> other words</p>"});
    QStringList clicked;
    viewer_.on_hot_spot_click = [&](const QString& link) {
        clicked << link;
        return true;
    };
    viewer_.show();
    QApplication::setActiveWindow(&viewer_);
    viewer_.setFocus();
    ASSERT_TRUE(viewer_.hasFocus());
    click(point_on("link"));
    EXPECT_EQ(clicked, QStringList({"_page.htm"}));
}

// What a handler throws stops at the viewer's own event functions and reaches the error
// report; it never unwinds through Qt's frames (the test support fails a test when a
// failure reaches the application object instead).
TEST_F(HtmlViewerTest, FailuresOfItsHandlersReachTheErrorReport) {
    viewer_.load_html_lines({"<p><a href=\"_missing.htm\">page</a></p>"});
    viewer_.on_hot_spot_click = [](const QString& link) -> bool {
        throw UserError("Can't locate file: " + link);
    };
    viewer_.on_hot_spot_covered = [](const QString& link) {
        if (!link.isEmpty())
            throw std::runtime_error("covered " + link.toStdString());
    };
    viewer_.on_enter = [] {
        throw std::runtime_error("entered");
    };
    viewer_.on_context_menu = [](const QPoint&) {
        throw 42; // not even an exception class
    };
    QStringList reports;
    quillon::set_message_hooks({{}, {}, [&](const QString& text) {
                                    reports << text;
                                }});
    send_mouse(QEvent::MouseMove, point_on("page"), Qt::NoButton);
    click(point_on("page"));
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&viewer_, &focus);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 6), QPoint(105, 206));
    QApplication::sendEvent(viewer_.viewport(), &menu);
    quillon::set_default_message_hooks_for_tests();
    EXPECT_EQ(reports, QStringList({"covered _missing.htm", "Can't locate file: _missing.htm",
                                    "entered", "Unknown failure"}));
    viewer_.on_hot_spot_covered = nullptr;
    viewer_.on_enter = nullptr;
    viewer_.on_context_menu = nullptr;
}

TEST_F(HtmlViewerTest, FocusAndRightClickRaiseTheirEvents) {
    viewer_.load_html_lines({"<p>text</p>"});
    int entered = 0;
    QPoint menu_at;
    viewer_.on_enter = [&] {
        ++entered;
    };
    viewer_.on_context_menu = [&](const QPoint& at) {
        menu_at = at;
    };
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&viewer_, &focus);
    EXPECT_EQ(entered, 1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 6), QPoint(105, 206));
    QApplication::sendEvent(viewer_.viewport(), &menu);
    EXPECT_EQ(menu_at, QPoint(105, 206));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // no menu of Qt's own
}

TEST_F(HtmlViewerTest, SettingsAsDesigned) {
    viewer_.load_html_lines({"<p>text</p>"});
    EXPECT_EQ(viewer_.viewport()->palette().color(QPalette::Base), QColor(238, 255, 255));
    EXPECT_EQ(viewer_.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(viewer_.openLinks());
    const QTextFrameFormat root = viewer_.document()->rootFrame()->frameFormat();
    EXPECT_EQ(root.leftMargin(), 10);
    EXPECT_EQ(root.rightMargin(), 10);
    EXPECT_EQ(root.topMargin(), 5);
    EXPECT_EQ(root.bottomMargin(), 5);
    viewer_.set_scroll_step(4);
    viewer_.load_html_lines({"<p>again</p>"});
    EXPECT_EQ(viewer_.scroll_step(), 4);
    for (const auto& [set, kept] : {std::pair{10.0, 4.0}, {0.1, 0.25}, {0.5, 0.5}}) {
        viewer_.set_print_scale(set);
        EXPECT_EQ(viewer_.print_scale(), kept);
    }
}

} // namespace

// Odd characters in an anchor's name or in the names of other attributes (control
// characters, line breaks, quotes) leave the page after it and the places of the other
// anchors as they are.
TEST_F(HtmlViewerTest, OddCharactersInAnAnchorKeepTheRestOfThePage) {
    for (const char* anchor :
         {"<a name='x\x01y'>", "<a name=\x01\n'>", "<a name=x '>", "<link><a name=q>",
          "<meta charset=utf-8><a name=q>", "<a name=x \"q\"=1 <=2>", "<a name='q\"<>&'>"}) {
        viewer_.load_html_lines({QStringLiteral("<p>before</p>") + QString::fromLatin1(anchor) +
                                 "odd</a><p>the rest</p><h2><a name=\"after\">After</a></h2>"});
        EXPECT_TRUE(viewer_.document()->toPlainText().contains("the rest")) << anchor;
        EXPECT_TRUE(viewer_.scroll_to_anchor("after")) << anchor;
    }
}
