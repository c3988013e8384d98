// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position slider. The video moves it several times a second, mostly by fewer steps
// than one pixel of its groove: it repaints only when its handle lands somewhere else, and
// then only between where the handle was drawn and where it goes.

#include <QRect>
#include <QSlider>

namespace quillon {

class PositionSlider : public QSlider {
public:
    explicit PositionSlider(QWidget* parent = nullptr);

    // Where the handle is drawn for the slider's current position.
    QRect handle_rect() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect painted_handle_;
};

} // namespace quillon
