// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/contrast.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>

namespace quillon::testing {

namespace {
// Undoes the sRGB gamma of one 0 to 255 component, giving linear light from 0 to 1. Near black the
// curve is a straight line: 10 (10 / 255 = 0.0392) still takes the division, 11 (0.0431) already
// the power.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
} // namespace

double luminance(QRgb pixel) {
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
           0.0722 * channel(qBlue(pixel));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // Ordering the two luminances makes the result independent of the argument order and never
    // below 1. The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextReading read_text(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    // An area wholly outside the image leaves nothing to count, so the reading keeps its defaults.
    const QRect inside = area.intersected(image.rect());
    // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    TextReading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            reading.background = it.key();
        }
    reading.text = reading.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(it.key(), reading.background);
        // The ratio starts at 1, which is what the background scores against itself, so in an area
        // of one colour the text stays equal to the background.
        if (ratio > reading.ratio) {
            reading.ratio = ratio;
            reading.text = it.key();
        }
    }
    return reading;
}

std::string describe(const TextReading& reading) {
    return QStringLiteral("text #%1 on #%2: %3:1")
        .arg(reading.text & 0xffffff, 6, 16, QChar(u'0'))
        .arg(reading.background & 0xffffff, 6, 16, QChar(u'0'))
        .arg(reading.ratio, 0, 'f', 2)
        .toStdString();
}

} // namespace quillon::testing
