#include "notes/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(notes_log, "quillon.notes", QtCriticalMsg)

} // namespace quillon
