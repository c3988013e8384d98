// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_library.h"

#include <dlfcn.h>
#include <variant>

namespace quillon {

namespace {

std::string loader_error() {
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown reason");
}

template <typename Function>
void look_up(void* library, const std::string& file_name, const char* name, Function& function) {
    void* symbol = dlsym(library, name);
    if (!symbol)
        throw VideoUnavailable(file_name + " has no function " + name);
    function = reinterpret_cast<Function>(symbol);
}

MpvFunctions look_up_functions(void* library, const std::string& file_name) {
    MpvFunctions f;
    look_up(library, file_name, "mpv_create", f.create);
    look_up(library, file_name, "mpv_initialize", f.initialize);
    look_up(library, file_name, "mpv_terminate_destroy", f.terminate_destroy);
    look_up(library, file_name, "mpv_set_option_string", f.set_option_string);
    look_up(library, file_name, "mpv_request_log_messages", f.request_log_messages);
    look_up(library, file_name, "mpv_observe_property", f.observe_property);
    look_up(library, file_name, "mpv_set_wakeup_callback", f.set_wakeup_callback);
    look_up(library, file_name, "mpv_wait_event", f.wait_event);
    look_up(library, file_name, "mpv_command_async", f.command_async);
    look_up(library, file_name, "mpv_set_property_async", f.set_property_async);
    look_up(library, file_name, "mpv_get_property_async", f.get_property_async);
    look_up(library, file_name, "mpv_get_property", f.get_property);
    look_up(library, file_name, "mpv_error_string", f.error_string);
    look_up(library, file_name, "mpv_render_context_create", f.render_context_create);
    look_up(library, file_name, "mpv_render_context_free", f.render_context_free);
    look_up(library, file_name, "mpv_render_context_set_update_callback",
            f.render_context_set_update_callback);
    look_up(library, file_name, "mpv_render_context_update", f.render_context_update);
    look_up(library, file_name, "mpv_render_context_get_info", f.render_context_get_info);
    look_up(library, file_name, "mpv_render_context_render", f.render_context_render);
    return f;
}

// The load's outcome, kept for the process: the library or why it could not be loaded.
using LoadOutcome = std::variant<MpvLibrary, VideoUnavailable>;

LoadOutcome load_process_library() {
    try {
        return LoadOutcome(std::in_place_type<MpvLibrary>, mpv_library_name);
    } catch (const VideoUnavailable& failure) {
        return LoadOutcome(std::in_place_type<VideoUnavailable>, failure);
    }
}

} // namespace

void MpvLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
}

// RTLD_NODELETE: a library of libmpv's that registered something with the process (a thread
// key, an atexit handler) keeps its code for as long as the process runs.
MpvLibrary::MpvLibrary(const std::string& file_name)
    : handle_(dlopen(file_name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE)) {
    if (!handle_)
        throw VideoUnavailable("cannot load " + file_name + ": " + loader_error());
    functions_ = look_up_functions(handle_.get(), file_name);
}

const MpvFunctions& mpv_library() {
    // The initialisation of a local static runs once; other threads wait for it.
    static const LoadOutcome outcome = load_process_library();
    if (const auto* failure = std::get_if<VideoUnavailable>(&outcome))
        throw *failure;
    return std::get<MpvLibrary>(outcome).functions();
}

} // namespace quillon
