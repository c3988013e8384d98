// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes text size: 108 is 100 %, steps of 4 between 60 and 300. The viewers lay out at
// as many pixels to the inch as the text size, and printing scales back to 108 to the inch.

#include <QString>

namespace quillon {

inline constexpr int base_text_size = 108;
inline constexpr int min_text_size = 60;
inline constexpr int max_text_size = 300;
inline constexpr int text_size_step = 4;

int increased_text_size(int text_size);
int reduced_text_size(int text_size);
// The percentage shown for a text size, rounded to the nearest whole number.
int text_size_percent(int text_size);
// "text  size ( now  at  N% )"; the designed label before any change ends in " :".
QString text_size_caption(int text_size);
inline const QString initial_text_size_caption = QStringLiteral("text  size ( now  at  100% ) :");
double print_scale_for(int text_size);

} // namespace quillon
