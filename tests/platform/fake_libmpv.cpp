// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// A broken libmpv for the tests of a machine where the video library is there but unusable:
// built as libmpv.so.2 (its SONAME too) into a folder of its own, it is found before the real
// one through LD_LIBRARY_PATH. It has every function the program looks up, but a player
// cannot be created; built with QUILLON_FAKE_LIBMPV_INCOMPLETE it lacks
// mpv_render_context_render, as a library of another, older interface would; built with
// QUILLON_FAKE_LIBMPV_SLOW its mpv_create takes two seconds to fail, so that the failure
// comes after the windows have shown.

#include <mpv/client.h>
#include <mpv/render.h>

#ifdef QUILLON_FAKE_LIBMPV_SLOW
#include <chrono>
#include <thread>
#endif

extern "C" {

mpv_handle* mpv_create(void) {
#ifdef QUILLON_FAKE_LIBMPV_SLOW
    std::this_thread::sleep_for(std::chrono::seconds(2));
#endif
    return nullptr;
}
int mpv_initialize(mpv_handle*) {
    return MPV_ERROR_GENERIC;
}
void mpv_terminate_destroy(mpv_handle*) {}
int mpv_set_option_string(mpv_handle*, const char*, const char*) {
    return MPV_ERROR_GENERIC;
}
int mpv_request_log_messages(mpv_handle*, const char*) {
    return MPV_ERROR_GENERIC;
}
int mpv_observe_property(mpv_handle*, uint64_t, const char*, mpv_format) {
    return MPV_ERROR_GENERIC;
}
void mpv_set_wakeup_callback(mpv_handle*, void (*)(void*), void*) {}
mpv_event* mpv_wait_event(mpv_handle*, double) {
    static mpv_event none{};
    return &none;
}
int mpv_command_async(mpv_handle*, uint64_t, const char**) {
    return MPV_ERROR_GENERIC;
}
int mpv_set_property_async(mpv_handle*, uint64_t, const char*, mpv_format, void*) {
    return MPV_ERROR_GENERIC;
}
int mpv_get_property_async(mpv_handle*, uint64_t, const char*, mpv_format) {
    return MPV_ERROR_GENERIC;
}
int mpv_get_property(mpv_handle*, const char*, mpv_format, void*) {
    return MPV_ERROR_GENERIC;
}
const char* mpv_error_string(int) {
    return "broken";
}
int mpv_render_context_create(mpv_render_context**, mpv_handle*, mpv_render_param*) {
    return MPV_ERROR_GENERIC;
}
void mpv_render_context_free(mpv_render_context*) {}
void mpv_render_context_set_update_callback(mpv_render_context*, mpv_render_update_fn, void*) {}
uint64_t mpv_render_context_update(mpv_render_context*) {
    return 0;
}
int mpv_render_context_get_info(mpv_render_context*, mpv_render_param) {
    return MPV_ERROR_GENERIC;
}
#ifndef QUILLON_FAKE_LIBMPV_INCOMPLETE
int mpv_render_context_render(mpv_render_context*, mpv_render_param*) {
    return MPV_ERROR_GENERIC;
}
#endif
}
