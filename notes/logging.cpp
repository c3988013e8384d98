// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(notes_log, "quillon.notes", QtCriticalMsg)

} // namespace quillon
