#include "platform/logging.h"

namespace quillon {

Q_LOGGING_CATEGORY(video_log, "quillon.video", QtCriticalMsg)

} // namespace quillon
