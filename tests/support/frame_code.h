// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the frame number that scripts/make-test-video.sh draws into every frame of a test
// video: a marker row, the number as 16 black/white blocks, and the number row inverted.

#include <QImage>
#include <QPoint>
#include <optional>

namespace quillon::testing {

// The number shown by the test-video picture whose top-left corner is at picture_origin in
// image (a rendered frame, or a screenshot with the picture inside it, unscaled). nullopt
// when the picture is not there (marker row wrong or outside the image), or when a block is
// neither clearly light nor clearly dark, or the number row and its inverted row disagree,
// as they do in a blended or garbled frame.
std::optional<int> read_frame_number(const QImage& image, QPoint picture_origin = {0, 0});

} // namespace quillon::testing
