// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame_code.h"

#include <QColor>

namespace quillon::testing {

namespace {

constexpr int columns = 16;
constexpr int column_width = 40;
constexpr int band_height = 80;
constexpr int marker_band = 0;
constexpr int number_band = 1;
constexpr int inverted_band = 2;
// Light and dark split at mid-grey; a block whose mean lies this close to mid-grey is a
// blend of two frames (or not our picture) and is not read at all.
constexpr int mid_grey = 128;
constexpr int undecided_margin = 40;

enum class Shade { dark, light, undecided };

// Mean grey of the middle of one block, sampled on a sparse grid that stays clear of the
// block's edges, where compression smears neighbouring blocks into each other.
std::optional<int> block_mean(const QImage& image, QPoint origin, int column, int band) {
    const int left = origin.x() + column * column_width + column_width / 4;
    const int top = origin.y() + band * band_height + band_height / 4;
    const int right = left + column_width / 2;
    const int bottom = top + band_height / 2;
    if (left < 0 || top < 0 || right > image.width() || bottom > image.height())
        return std::nullopt;
    int sum = 0;
    int count = 0;
    for (int y = top; y < bottom; y += 2) {
        for (int x = left; x < right; x += 2) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return sum / count;
}

Shade shade_of(std::optional<int> mean) {
    if (!mean)
        return Shade::undecided;
    if (*mean >= mid_grey + undecided_margin)
        return Shade::light;
    if (*mean < mid_grey - undecided_margin)
        return Shade::dark;
    return Shade::undecided;
}

bool marker_row_present(const QImage& image, QPoint origin) {
    for (int column = 0; column < columns; ++column) {
        const Shade expected = column % 2 == 0 ? Shade::light : Shade::dark;
        if (shade_of(block_mean(image, origin, column, marker_band)) != expected)
            return false;
    }
    return true;
}

} // namespace

std::optional<int> read_frame_number(const QImage& image, QPoint picture_origin) {
    if (image.isNull() || !marker_row_present(image, picture_origin))
        return std::nullopt;
    int number = 0;
    for (int column = 0; column < columns; ++column) {
        const Shade bit = shade_of(block_mean(image, picture_origin, column, number_band));
        const Shade inverted = shade_of(block_mean(image, picture_origin, column, inverted_band));
        if (bit == Shade::undecided || inverted == Shade::undecided || bit == inverted)
            return std::nullopt;
        number = number * 2 + (bit == Shade::light ? 1 : 0);
    }
    return number;
}

} // namespace quillon::testing
