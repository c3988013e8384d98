// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes' logging category, quillon.notes, quiet by default like every category of the
// program (QT_LOGGING_RULES="quillon.notes=true" shows it): why a link of the notes could
// not be followed where the message box cannot say it.

#include <QLoggingCategory>

namespace quillon {

Q_DECLARE_LOGGING_CATEGORY(notes_log)

} // namespace quillon
