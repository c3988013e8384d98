#include "player/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(player_log, "quillon.player", QtCriticalMsg)

} // namespace quillon
