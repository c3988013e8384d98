// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/text_size.h"

#include <algorithm>
#include <cmath>

namespace quillon {

// Steps the text size within its limits and derives the shown percentage and the print scale from
// it; no state is kept here.
int increased_text_size(int text_size) {
    return std::min(text_size + text_size_step, max_text_size);
}

int reduced_text_size(int text_size) {
    return std::max(text_size - text_size_step, min_text_size);
}

int text_size_percent(int text_size) {
    // The factor 100.0 avoids integer division: 112 gives 103.7, shown as 104.
    return static_cast<int>(std::lround(text_size * 100.0 / base_text_size));
}

QString text_size_caption(int text_size) {
    return QStringLiteral("text  size ( now  at  %1% )").arg(text_size_percent(text_size));
}

double print_scale_for(int text_size) {
    return double(base_text_size) / text_size;
}

} // namespace quillon
