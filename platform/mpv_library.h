// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libmpv opened at run time rather than linked: the library and the many it brings along
// (FFmpeg, the codecs) can load on a worker thread while the windows come up, and a machine
// where it is missing or broken gets the program's own message instead of a loader error.
// Every libmpv function the program calls goes through the one table of this file.

#include "platform/video_unavailable.h"

#include <memory>
#include <mpv/client.h>
#include <mpv/render.h>
#include <string>

namespace quillon {

// The libmpv functions in use, each named as in libmpv without its "mpv_" prefix.
struct MpvFunctions {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property_async) get_property_async = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_get_info) render_context_get_info = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
};

// One opened libmpv with its functions; closing it is left to the end of the process
// (libmpv's libraries are not made to be unloaded).
class MpvLibrary {
public:
    // Opens the library as the dynamic loader finds file_name and looks up every function.
    // Throws VideoUnavailable naming the library and the loader's reason, or the first
    // function missing from it.
    explicit MpvLibrary(const std::string& file_name);

    const MpvFunctions& functions() const { return functions_; }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> handle_;
    MpvFunctions functions_;
};

// The file name under which the program looks for libmpv.
inline constexpr char mpv_library_name[] = "libmpv.so.2";

// The process's libmpv, loaded at the first call; a call on another thread meanwhile waits for
// that load. Throws VideoUnavailable, at every call, when it could not be loaded.
const MpvFunctions& mpv_library();

} // namespace quillon
