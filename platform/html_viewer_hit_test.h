// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding blocks and links by their place on a laid-out page in time that does not grow with
// the page: a binary search over the blocks laid out so far, and a look at the lines of the
// few blocks near the place. Qt's own hit test walks every block from the place to the end of
// the page, and lays the page out down to the place first.

#include <QPointF>
#include <QString>
#include <QTextBlock>

class QTextDocument;

namespace quillon {

// The number of the last block that the layout has reached, -1 when it has reached none.
// The layout goes down the page in document order, so the blocks laid out are the first ones.
int last_laid_out_block(const QTextDocument& document);

// True when the layout of the whole page is done.
bool layout_complete(const QTextDocument& document);

// The block at height y (document coordinates) among the blocks laid out: the first block,
// in document order, whose box holds y; when y falls between boxes (a margin, cell padding),
// the nearest block below. Invalid when no block laid out holds y or lies below it.
QTextBlock laid_out_block_at(const QTextDocument& document, qreal y);

// The link text (HREF) of the character at the point (document coordinates), when the point
// is on a character of a link's text on a laid-out line; empty otherwise. The caller that
// knows the layout to be complete says so, and spares the search for its end.
QString link_at(const QTextDocument& document, const QPointF& point,
                bool layout_is_complete = false);

} // namespace quillon
