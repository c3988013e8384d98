// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A button that acts when any mouse button is released after a press on it, takes no
// keyboard focus and ignores keys, so the keyboard cannot press it.

#include <QPushButton>
#include <functional>

namespace quillon {

class TransportButton : public QPushButton {
public:
    TransportButton(const QString& caption, const QString& hint, int font_pixels, QWidget* parent);

    // Runs on the release of any mouse button that was pressed on the enabled button.
    std::function<void(Qt::MouseButton)> on_mouse_up;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace quillon
