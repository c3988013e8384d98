// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/anchored_layout.h"

#include <QWidget>

namespace quillon {

namespace {

// One axis: the start and length for a new parent extent.
std::pair<int, int> anchored_span(int start, int length, bool near, bool far, int design_extent,
                                  int extent) {
    const int grow = extent - design_extent;
    if (near && far)
        return {start, std::max(0, length + grow)};
    if (far)
        return {start + grow, length};
    if (!near) // neither: keep the same relative centre
        return {start + grow / 2, length};
    return {start, length};
}

// A widget of fixed size stays fixed, at its new size: its contents changing (a label's
// text) then never asks its parent to lay anything out again.
void place(QWidget& widget, QRect rect) {
    if (widget.minimumSize() != widget.maximumSize()) {
        widget.setGeometry(rect);
        return;
    }
    widget.setFixedSize(rect.size());
    widget.move(rect.topLeft());
}

} // namespace

void AnchoredLayout::add(QWidget* widget, QRect design_rect, unsigned anchors) {
    place(*widget, design_rect);
    items_.push_back({widget, design_rect, anchors});
}

QRect AnchoredLayout::anchored_rect(QRect design_rect, unsigned anchors, QSize design_size,
                                    QSize client_size) {
    const auto [x, width] =
        anchored_span(design_rect.x(), design_rect.width(), anchors & anchor_left,
                      anchors & anchor_right, design_size.width(), client_size.width());
    const auto [y, height] =
        anchored_span(design_rect.y(), design_rect.height(), anchors & anchor_top,
                      anchors & anchor_bottom, design_size.height(), client_size.height());
    return QRect(x, y, width, height);
}

void AnchoredLayout::apply(QSize client_size) const {
    for (const Item& item : items_)
        place(*item.widget, anchored_rect(item.design_rect, item.anchors, design_, client_size));
}

} // namespace quillon
