#include "player/position_slider.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace quillon {

PositionSlider::PositionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

QRect PositionSlider::handle_rect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void PositionSlider::sliderChange(SliderChange change) {
    // A new value whose handle stays on the same pixels looks the same: the value, its
    // signals and its accessibility events change all the same, only the drawing is saved.
    if (change == SliderValueChange && painted_handle_.isValid() &&
        handle_rect() == painted_handle_)
        return;
    QSlider::sliderChange(change);
}

void PositionSlider::paintEvent(QPaintEvent* event) {
    painted_handle_ = handle_rect();
    QSlider::paintEvent(event);
}

} // namespace quillon
