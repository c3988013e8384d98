// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps child widgets at fixed distances from chosen edges of their parent's client area,
// the way a designed form's anchors do: anchored left and right, a widget stretches;
// anchored right only, it keeps its distance to the right edge. A widget of fixed size
// (minimum = maximum) is given a fixed size again each time.

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace quillon {

enum Anchor : unsigned {
    anchor_left = 1,
    anchor_top = 2,
    anchor_right = 4,
    anchor_bottom = 8,
};

class AnchoredLayout {
public:
    explicit AnchoredLayout(QSize design_client_size) : design_(design_client_size) {}

    // Places the widget at its designed rectangle and remembers its anchors.
    void add(QWidget* widget, QRect design_rect, unsigned anchors);
    // Moves and stretches every widget for the parent's new client size.
    void apply(QSize client_size) const;

    static QRect anchored_rect(QRect design_rect, unsigned anchors, QSize design_size,
                               QSize client_size);

private:
    struct Item {
        QWidget* widget;
        QRect design_rect;
        unsigned anchors;
    };
    QSize design_;
    std::vector<Item> items_;
};

} // namespace quillon
