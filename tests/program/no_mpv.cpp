// Loaded before libmpv (LD_PRELOAD) into the real program: a video library that cannot be
// created, as on a machine where it is broken.

#include <mpv/client.h>

extern "C" mpv_handle* mpv_create(void) {
    return nullptr;
}
