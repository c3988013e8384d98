// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(player_log, "quillon.player", QtCriticalMsg)

} // namespace quillon
