// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's layout driver: what is in view is laid out at once, the rest of the page in
// Qt's steps in the background, and a far place of the page on demand.
#include "platform/html_viewer.h"

#include "platform/html_viewer_hit_test.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <climits>

namespace quillon {
namespace {

// The time a new layout may take before the view answers again; the rest of the page is
// laid out in the background.
constexpr qint64 layout_at_once_ms = 60;

} // namespace

// A viewer that was never shown still has its resize pending: handle it now, so the page
// is laid out for the viewer's width and the scroll range is right before the first show.
void HtmlViewer::ensure_geometry() {
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        return;
    QResizeEvent resize(size(), QSize());
    QCoreApplication::sendEvent(this, &resize);
    setAttribute(Qt::WA_PendingResizeEvent, false);
}

// Qt lays a page out in steps from the event loop, each twice as long as the one before up
// to some ten thousand lines, and the view keeps answering between them. The part in view is
// laid out at once; until the rest is done, the pointer shows that the page is still busy.
// A page that takes little time is laid out whole at once.
void HtmlViewer::start_background_layout() {
    ensure_geometry();
    laying_out_ = true;
    QElapsedTimer spent;
    spent.start();
    int y = verticalScrollBar()->value() + std::max(1, viewport()->height()) * 2;
    lay_out_down_to(y);
    while (!layout_complete(*document()) && spent.elapsed() < layout_at_once_ms) {
        y = y > INT_MAX / 2 ? INT_MAX : y * 2;
        lay_out_down_to(y);
    }
    note_layout_progress();
}

void HtmlViewer::note_layout_progress() {
    if (laying_out_ && page_ && layout_complete(*document()))
        laying_out_ = false;
    update_pointer_shape();
}

void HtmlViewer::update_pointer_shape() {
    if (!covered_link_.isEmpty())
        viewport()->setCursor(Qt::PointingHandCursor);
    else if (laying_out_)
        viewport()->setCursor(Qt::BusyCursor);
    else
        viewport()->setCursor(Qt::IBeamCursor);
}

// Lays the page out down to the height y (document coordinates) and no further than the
// layout step that reaches it, then brings the scroll range up to what is laid out.
void HtmlViewer::lay_out_down_to(int y) const {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    layout->hitTest(QPointF(0, y), Qt::FuzzyHit);
    emit layout->documentSizeChanged(QSizeF(document()->textWidth(), y));
}

// The block laid out, with a view's height of the page below it. Asked for a block, Qt goes
// on in steps as long as its last one, and each step costs time for every table and picture
// of the whole page: the layout is first taken down by height, where each step is twice as
// long as the one before.
QRectF HtmlViewer::lay_out_block(const QTextBlock& block) const {
    const QTextDocument& doc = *document();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (int last = last_laid_out_block(doc); block.isVisible() && last < block.blockNumber();) {
        const qreal bottom =
            last < 0 ? 0.0 : layout->blockBoundingRect(doc.findBlockByNumber(last)).bottom();
        layout->hitTest(QPointF(0, bottom + 1), Qt::FuzzyHit);
        const int now = last_laid_out_block(doc);
        if (now <= last)
            break;
        last = now;
    }
    const QRectF rect = layout->blockBoundingRect(block);
    lay_out_down_to(qRound(rect.top()) + std::max(1, viewport()->height()) * 2);
    return rect;
}

} // namespace quillon
