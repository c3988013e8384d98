// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small framed window that lives inside another window's client area: its own caption
// bar (drag it to move the window), edges and corners to resize it, and no buttons.

#include <QFrame>
#include <QPoint>
#include <QRect>

class QLabel;

namespace quillon {

class ToolWindowFrame : public QFrame {
public:
    static constexpr int border = 4;
    static constexpr int caption_height = 16;

    explicit ToolWindowFrame(QWidget* parent);

    QWidget* client_area() const { return client_; }
    void set_caption(const QString& caption);
    QString caption() const;
    QSize client_size() const;
    void set_client_width(int width);
    void set_outer_height(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool caption_bar_event(QEvent& event);

private:
    enum Edge : unsigned { none = 0, left = 1, top = 2, right = 4, bottom = 8 };
    unsigned edges_at(QPoint position) const;
    void update_cursor(unsigned edges);
    QRect resized_geometry(QPoint global_position) const;

    QLabel* caption_bar_;
    QWidget* client_;
    unsigned dragged_edges_ = none;
    bool moving_ = false;
    QPoint press_global_;
    QRect press_geometry_;
};

} // namespace quillon
