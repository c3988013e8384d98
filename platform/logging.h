// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logging categories of the platform adapters. Every category is quiet by default: only
// critical messages would pass, and nothing here logs at that level. Warnings show when
// QT_LOGGING_RULES asks for them, e.g. QT_LOGGING_RULES="quillon.*=true" for everything of
// the program, or "quillon.video=true" for libmpv alone.

#include <QLoggingCategory>

namespace quillon {

// The libmpv video component: libmpv's own warnings and errors, failed requests, files
// that end in an error, and libmpv shutting down.
Q_DECLARE_LOGGING_CATEGORY(video_log)
// The other adapters: desktop openers that could not open a target.
Q_DECLARE_LOGGING_CATEGORY(platform_log)

} // namespace quillon
