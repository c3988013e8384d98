// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's logging category, quillon.player, quiet by default like every category of
// the program (QT_LOGGING_RULES="quillon.player=true" shows it): what the player gives up
// without a message, such as notes it cannot stop at.

#include <QLoggingCategory>

namespace quillon {

Q_DECLARE_LOGGING_CATEGORY(player_log)

} // namespace quillon
