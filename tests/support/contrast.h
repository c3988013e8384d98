// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contrast of a text against what is behind it, read from drawn pixels (WCAG 2's relative
// luminance and contrast ratio).

#include <QImage>
#include <QRect>
#include <string>

namespace quillon::testing {

double luminance(QRgb pixel);
double contrast(QRgb a, QRgb b);

// What is behind a text is the colour most of its area has; the text's own colour is that of
// its pixels farthest from it (the cores of the strokes, away from the smoothed edges). An area
// with nothing written in it reads as a ratio of 1.
struct TextReading {
    QRgb background = 0;
    QRgb text = 0;
    double ratio = 1.0;
};
TextReading read_text(const QImage& image, const QRect& area);

// "text #000000 on #ffff00: 19.56:1"
std::string describe(const TextReading& reading);

} // namespace quillon::testing
