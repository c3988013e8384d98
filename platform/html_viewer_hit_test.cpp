// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_viewer_hit_test.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace quillon {
namespace {

// Block tops grow down the page in document order, but for the blocks of the cells of one
// table row, which start at the same height one cell after the other: the blocks that hold a
// height are among this many on either side of where a binary search by the tops ends.
constexpr int nearby_blocks = 64;

bool has_lines(const QTextBlock& block) {
    return block.layout() != nullptr && block.layout()->lineCount() > 0;
}

// Whether the layout has come as far as the block. A hidden block is never laid out: the
// next block shown tells.
bool is_laid_out(QTextBlock block) {
    while (block.isValid() && !block.isVisible())
        block = block.next();
    return block.isValid() && has_lines(block);
}

// The number of the first block, among blocks 0 to last, whose top is below y.
int first_block_below(const QTextDocument& document, qreal y, int last) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    int low = 0;
    int high = last + 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (layout->blockBoundingRect(document.findBlockByNumber(middle)).top() <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The link text of the character at the position of the block; empty when it is in no link.
QString link_of_character(const QTextBlock& block, int position) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            return fragment.charFormat().anchorHref();
    }
    return {};
}

// The link under the point (relative to the block's layout) on one of the block's lines:
// only a point on a line's text counts, as it does for Qt's exact hit test.
QString link_on_lines(const QTextBlock& block, const QPointF& point) {
    const QTextLayout* text = block.layout();
    for (int i = 0; i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (point.y() < rect.top() || point.y() >= rect.bottom())
            continue;
        if (point.x() < rect.left() || point.x() > rect.right())
            return {};
        const int offset = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        return link_of_character(block, block.position() + offset);
    }
    return {};
}

} // namespace

int last_laid_out_block(const QTextDocument& document) {
    int low = 0;
    int high = document.blockCount(); // the first block not laid out lies in [low, high]
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (is_laid_out(document.findBlockByNumber(middle)))
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

bool layout_complete(const QTextDocument& document) {
    // Hidden blocks are never laid out: the last block shown counts.
    QTextBlock block = document.lastBlock();
    while (block.isValid() && !block.isVisible())
        block = block.previous();
    return !block.isValid() || has_lines(block);
}

namespace {

// Calls visit(block, its box on the page) for each shown block near y among those laid out
// (up to block number last), from the top, until visit answers true.
template <typename Visit>
void visit_blocks_near(const QTextDocument& document, qreal y, int last, const Visit& visit) {
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    const int below = first_block_below(document, y, last);
    const int first = std::max(0, below - nearby_blocks);
    QTextBlock block = document.findBlockByNumber(first);
    for (int number = first; block.isValid() && number <= std::min(last, below + nearby_blocks);
         ++number, block = block.next()) {
        if (block.isVisible() && visit(block, layout->blockBoundingRect(block)))
            return;
    }
}

} // namespace

QTextBlock laid_out_block_at(const QTextDocument& document, qreal y) {
    const int last = last_laid_out_block(document);
    if (last < 0)
        return {};
    QTextBlock found;
    qreal found_top = 0;
    visit_blocks_near(document, y, last, [&](const QTextBlock& block, const QRectF& rect) {
        if (rect.top() <= y && y < rect.bottom()) {
            found = block;
            return true;
        }
        // Else the nearest block below y.
        if (rect.top() > y && (!found.isValid() || rect.top() < found_top)) {
            found = block;
            found_top = rect.top();
        }
        return false;
    });
    return found;
}

QString link_at(const QTextDocument& document, const QPointF& point, bool layout_is_complete) {
    const int last = layout_is_complete ? document.blockCount() - 1 : last_laid_out_block(document);
    if (last < 0)
        return {};
    QString link;
    visit_blocks_near(document, point.y(), last, [&](const QTextBlock& block, const QRectF& rect) {
        if (point.y() < rect.top() || point.y() >= rect.bottom())
            return false;
        // The layout's own box, placed on the page: its lines are placed relative to it.
        link = link_on_lines(block, point - rect.topLeft());
        return !link.isEmpty();
    });
    return link;
}

} // namespace quillon
