// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes viewer on pages too large to lay out at once: the view answers while the rest of
// the page is laid out in the background, lands on far notes before the layout reaches
// them, keeps the reading place through a text-size change, and finds the link under the
// pointer as Qt's own hit test does, on pages with tables and pictures.

#include "platform/html_viewer.h"
#include "support/test_temp.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
QT_END_NAMESPACE

using quillon::HtmlViewer;

namespace {

// Notes of a common shape: a paragraph each with an anchor and a link, a small table every
// 10th note, a picture every 20th.
QByteArray notes_page(int notes) {
    QByteArray html = "<html><head><title>Notes</title></head><body><h1>Notes</h1>\n";
    for (int i = 0; i < notes; ++i) {
        const QByteArray number = QByteArray::number(i);
        html += "<p><a name=\"n" + number + "\"></a><b>Step " + number + "</b> <a href=\"#n" +
                number + "\">frame " + number +
                "</a><br>\nOpen the <i>Tools</i> menu, choose <font color=\"#800000\">Options"
                "</font> and look at the settings on the page that opens.</p>\n";
        if (i % 10 == 9)
            html += "<table border=1 cellpadding=2><tr><th>Key</th><th>Does</th></tr><tr><td>"
                    "<a href=\"key" +
                    number + "\">F5</a></td><td><a href=\"does" + number +
                    "\">plays</a> the step</td></tr></table>\n";
        if (i % 20 == 19)
            html += "<p><img src=\"shot.png\" width=160 height=90> <a href=\"after" + number +
                    "\">after the picture</a></p>\n";
    }
    return html + "</body></html>\n";
}

// Large enough that its layout takes well over the time the viewer lays out at once.
constexpr int large_page_notes = 10000;

class LargePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QImage shot(160, 90, QImage::Format_RGB32);
        shot.fill(Qt::darkCyan);
        ASSERT_TRUE(shot.save(dir_.filePath("shot.png")));
        viewer_.resize(400, 300);
    }

    QString write_page(int notes) {
        const QString path = dir_.filePath("notes.htm");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notes_page(notes));
        return path;
    }

    // Runs the event loop until the background layout is done.
    void finish_layout() {
        const QDeadlineTimer deadline(std::chrono::minutes(2));
        while (viewer_.laying_out() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(viewer_.laying_out());
    }

    // The text of the block at the top of the view (Qt's own hit test).
    QString top_text() {
        const int position = viewer_.document()->documentLayout()->hitTest(
            QPointF(20, viewer_.scroll_offset() + 1), Qt::FuzzyHit);
        return viewer_.document()->findBlock(position).text();
    }

    QTemporaryDir dir_{quillon::testing::test_temp_template("large-pages")};
    HtmlViewer viewer_;
};

// A key posted right after the load is answered while the page is still being laid out; the
// pointer shows the busy state until the layout is done, and the scroll range is then the
// page's whole height.
TEST_F(LargePageTest, AnswersAKeyWhileThePageIsLaidOut) {
    viewer_.load_file(write_page(large_page_notes));
    ASSERT_TRUE(viewer_.laying_out());
    EXPECT_EQ(viewer_.viewport()->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(top_text().left(6), "Notes");

    struct KeyWatch : QObject {
        bool answered = false;
        bool laid_out_before = false;
        const HtmlViewer* viewer = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && !answered) {
                answered = true;
                laid_out_before = !viewer->laying_out();
            }
            return false;
        }
    } watch;
    watch.viewer = &viewer_;
    viewer_.installEventFilter(&watch);
    QCoreApplication::postEvent(&viewer_,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    while (!watch.answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    viewer_.removeEventFilter(&watch);
    EXPECT_TRUE(watch.answered);
    EXPECT_FALSE(watch.laid_out_before);

    finish_layout();
    EXPECT_EQ(viewer_.viewport()->cursor().shape(), Qt::IBeamCursor);
    const QSizeF size = viewer_.document()->documentLayout()->documentSize();
    EXPECT_EQ(viewer_.verticalScrollBar()->maximum(),
              qRound(size.height()) - viewer_.viewport()->height());
}

// A note far down the page is at the top of the view at once, and stays there while the
// layout goes on below it; so does the note at the top through a text-size change and a
// change of the view's width.
TEST_F(LargePageTest, FarNotesLandAtTheTopDuringTheBackgroundLayout) {
    const QString path = write_page(large_page_notes);
    viewer_.load_file(path);
    ASSERT_TRUE(viewer_.laying_out());
    ASSERT_TRUE(viewer_.scroll_to_anchor("n8000"));
    EXPECT_TRUE(viewer_.laying_out()); // laid out down to the note, not to the end
    EXPECT_EQ(top_text().left(9), "Step 8000");
    const int offset = viewer_.scroll_offset();

    finish_layout();
    EXPECT_EQ(viewer_.scroll_offset(), offset);
    EXPECT_EQ(top_text().left(9), "Step 8000");

    viewer_.scroll_to_anchor("n6000");
    const quillon::ReadingPosition position = viewer_.reading_position();
    viewer_.set_pixels_per_inch(140);
    viewer_.load_file(path);
    EXPECT_TRUE(viewer_.laying_out());
    viewer_.set_reading_position(position);
    EXPECT_EQ(top_text().left(9), "Step 6000");
    finish_layout();
    EXPECT_EQ(top_text().left(9), "Step 6000");

    viewer_.show(); // a hidden widget gets no resize events; the first show goes to the cursor
    QCoreApplication::processEvents();
    viewer_.scroll_to_anchor("n6000");
    viewer_.resize(320, 300); // a new width: laid out anew, the note kept at the top
    EXPECT_TRUE(viewer_.laying_out());
    EXPECT_EQ(viewer_.viewport()->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(top_text().left(9), "Step 6000");
    finish_layout();
    EXPECT_EQ(top_text().left(9), "Step 6000");

    viewer_.set_scroll_offset(viewer_.verticalScrollBar()->maximum() + 100); // the very end
    EXPECT_EQ(viewer_.scroll_offset(), viewer_.verticalScrollBar()->maximum());
}

// The link the viewer reports under the pointer is the one Qt's own (slow) hit test finds,
// at points all over the view: in paragraphs, table cells side by side, beside pictures,
// between lines and in margins.
TEST_F(LargePageTest, LinkUnderThePointerIsQtsOwn) {
    viewer_.load_file(write_page(60));
    finish_layout();
    QString covered;
    viewer_.on_hot_spot_covered = [&](const QString& link) {
        covered = link;
    };
    QSet<QString> kinds; // of the links found: "#n", "key", "does", "after"
    const int max = viewer_.verticalScrollBar()->maximum();
    for (int offset = 0; offset <= max; offset += std::max(1, max / 5)) {
        viewer_.set_scroll_offset(offset);
        for (int y = 0; y < viewer_.viewport()->height(); y += 3) {
            for (int x = 0; x < viewer_.viewport()->width(); x += 7) {
                const QPoint point(x, y);
                QMouseEvent move(QEvent::MouseMove, QPointF(point),
                                 viewer_.viewport()->mapToGlobal(QPointF(point)), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(viewer_.viewport(), &move);
                const QString expected = viewer_.anchorAt(point);
                ASSERT_EQ(covered, expected) << "at " << x << "," << y << " offset " << offset;
                if (!expected.isEmpty())
                    kinds.insert(expected.left(expected.startsWith(u'#') ? 2 : 3));
            }
        }
    }
    EXPECT_EQ(kinds, QSet<QString>({"#n", "key", "doe", "aft"})); // links of every kind
    EXPECT_EQ(viewer_.viewport()->cursor().shape(),
              covered.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

} // namespace
