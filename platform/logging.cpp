// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(video_log, "quillon.video", QtCriticalMsg)
Q_LOGGING_CATEGORY(platform_log, "quillon.platform", QtCriticalMsg)

} // namespace quillon
