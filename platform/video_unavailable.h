// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The failure of libmpv to come up: the library or one of its functions missing, or a player
// that could not be created, initialised or given a render context.

#include <stdexcept>

namespace quillon {

class VideoUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quillon
