// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/position_slider.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace quillon {

PositionSlider::PositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // It fills its own background (the window's colour): a new handle position then draws
    // the slider alone, not the window beneath it.
    setAutoFillBackground(true);
}

QRect PositionSlider::handle_rect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void PositionSlider::sliderChange(SliderChange change) {
    if (change != SliderValueChange || !painted_handle_.isValid()) {
        QSlider::sliderChange(change);
        return;
    }
    // A new value whose handle stays on the same pixels looks the same: the value, its
    // signals and its accessibility events change all the same, only the drawing is saved.
    // Otherwise only the stretch from the drawn handle to the new one changes (the handle
    // and the groove's filled part), over the slider's height.
    const QRect handle = handle_rect();
    if (handle == painted_handle_)
        return;
    const QRect changed = handle.united(painted_handle_);
    update(changed.left(), 0, changed.width(), height());
}

void PositionSlider::paintEvent(QPaintEvent* event) {
    painted_handle_ = handle_rect();
    QSlider::paintEvent(event);
}

} // namespace quillon
