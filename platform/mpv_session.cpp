// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_session.h"

#include "platform/logging.h"
#include "platform/messages.h"
#include "platform/mpv_library.h"
#include "platform/mpv_log.h"

#include <QMetaObject>
#include <chrono>
#include <clocale>
#include <vector>

namespace quillon {

namespace {

struct Option {
    const char* name;
    const char* value;
    bool essential; // without it the component cannot work as it must
};

// Paused after opening, last frame kept at the end, exact seeks, nothing of mpv's own
// (configuration, scripts, key bindings, on-screen display, terminal output) in the way.
constexpr Option player_options[] = {
    {"config", "no", false},
    {"vo", "libmpv", true},
    {"hwdec", "no", false},
    {"keep-open", "yes", true},
    {"idle", "yes", true},
    {"pause", "yes", true},
    {"hr-seek", "yes", true},
    // Positions are the container's own times, as the scan of the pictures reads them
    // (frame_timeline.h), not shifted to the file's earliest stream.
    {"rebase-start-time", "no", false},
    // Decoding runs on as many threads as mpv would give it (vd-lavc-threads left at its
    // automatic choice): an exact seek far into a long group of pictures decodes hundreds of
    // frames, and frame threads cut that wait to a third. Exact seeks stay exact, as mpv
    // drops every decoded frame before the target by its time whatever decoded it.
    // The conversion to the screen's format runs on the thread that renders. Split over a
    // thread per core (mpv's default) it costs a quarter more CPU in wake-ups than it saves,
    // and late wake-ups dropped frames of a 1080p video on a busy machine.
    {"zimg-threads", "1", false},
    {"osd-level", "0", false},
    {"load-scripts", "no", false},
    // mpv's built-in scripts (statistics page, console, automatic profiles) each start a Lua
    // interpreter on a thread of its own; nothing of theirs can be reached here.
    {"load-stats-overlay", "no", false},
    {"load-osd-console", "no", false},
    {"load-auto-profiles", "no", false},
    {"ytdl", "no", false},
// The video is one file of the tutorial folder, read through the descriptor it was
// opened with: nothing it names is opened (playlists, EDL files, HLS lists, ordered
// chapters, reference files, archives), and no file beside it is looked for (subtitles,
// sound tracks, cover pictures named like it). Should a name ever reach mpv, these still
// keep it from following the file anywhere else.
#ifdef QUILLON_WITHOUT_VIDEO_RULE
    // A test build that leaves the video rule to the kernel's confinement alone.
    {"access-references", "yes", true},
    {"load-unsafe-playlists", "yes", true},
#else
    {"access-references", "no", true},
    {"load-unsafe-playlists", "no", true},
#endif
    {"ordered-chapters", "no", false},
    {"sub-auto", "no", false},
    {"audio-file-auto", "no", false},
    {"cover-art-auto", "no", false},
    {"input-default-bindings", "no", false},
    {"input-vo-keyboard", "no", false},
    {"audio-display", "no", false},
    {"terminal", "no", false},
};

std::uint64_t property_id(MpvProperty property) {
    return static_cast<std::uint64_t>(property);
}

} // namespace

void MpvSession::HandleDeleter::operator()(mpv_handle* handle) const {
    mpv_library().terminate_destroy(handle);
}

void MpvSession::RenderContextDeleter::operator()(mpv_render_context* context) const {
    mpv_library().render_context_free(context);
}

MpvSession::MpvSession(QObject& context, Handlers handlers, Start start)
    : context_(context), handlers_(std::move(handlers)) {
    // mpv refuses to start under a locale whose decimal separator is not a full stop. Set
    // here, before any worker exists: setlocale is no call for two threads at once.
    std::setlocale(LC_NUMERIC, "C");
    if (!start.in_background) {
        use_player(start_player(start.load_target, start.load_reply));
        return;
    }
    std::promise<Player> promise;
    started_player_ = promise.get_future();
    starter_ = std::thread([this, promise = std::move(promise), target = start.load_target,
                            reply = start.load_reply]() mutable {
        try {
            promise.set_value(start_player(target, reply));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        QMetaObject::invokeMethod(
            &context_, [this] { report_errors([this] { take_over_started_player(); }); },
            Qt::QueuedConnection);
    });
}

MpvSession::~MpvSession() {
    // The worker's last act is to post a call through the context, which still exists.
    if (starter_.joinable())
        starter_.join();
    if (render_)
        mpv_library().render_context_set_update_callback(render_.get(), nullptr, nullptr);
    if (handle_)
        mpv_library().set_wakeup_callback(handle_.get(), nullptr, nullptr);
    render_.reset();
    handle_.reset();
    // A player never taken over goes with started_player_, which no callback reaches.
}

// Runs on any thread and touches nothing of a session: the library, a player with the
// options and its render context, and the load of load_target (unless empty).
MpvSession::Player MpvSession::start_player(const std::string& load_target,
                                            std::uint64_t load_reply) {
    const MpvFunctions& mpv = mpv_library();
    qCDebug(video_log) << "creating libmpv";
    Player player;
    player.handle.reset(mpv.create());
    mpv_handle* handle = player.handle.get();
    if (!handle)
        throw VideoUnavailable("libmpv could not be created");
    request_mpv_log_messages(handle);
    for (const Option& option : player_options) {
        if (mpv.set_option_string(handle, option.name, option.value) < 0 && option.essential)
            throw VideoUnavailable(std::string("libmpv refused the option ") + option.name);
    }
    if (mpv.initialize(handle) < 0)
        throw VideoUnavailable("libmpv could not be initialised");
    observe_properties(handle);
    player.render = create_render_context(handle);
    if (!load_target.empty()) {
        const char* load[] = {"loadfile", load_target.c_str(), "replace", nullptr};
        mpv.command_async(handle, load_reply, load);
    }
    return player;
}

void MpvSession::observe_properties(mpv_handle* handle) {
    const MpvFunctions& mpv = mpv_library();
    mpv.observe_property(handle, property_id(MpvProperty::time_pos), "time-pos", MPV_FORMAT_DOUBLE);
    mpv.observe_property(handle, property_id(MpvProperty::pause), "pause", MPV_FORMAT_FLAG);
    mpv.observe_property(handle, property_id(MpvProperty::eof_reached), "eof-reached",
                         MPV_FORMAT_FLAG);
    mpv.observe_property(handle, property_id(MpvProperty::dwidth), "dwidth", MPV_FORMAT_INT64);
    mpv.observe_property(handle, property_id(MpvProperty::dheight), "dheight", MPV_FORMAT_INT64);
}

std::unique_ptr<mpv_render_context, MpvSession::RenderContextDeleter>
MpvSession::create_render_context(mpv_handle* handle) {
    char api_type[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, api_type},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context* context = nullptr;
    if (mpv_library().render_context_create(&context, handle, params) < 0 || !context)
        throw VideoUnavailable("libmpv could not create a software render context");
    return std::unique_ptr<mpv_render_context, RenderContextDeleter>(context);
}

void MpvSession::use_player(Player player) {
    handle_ = std::move(player.handle);
    render_ = std::move(player.render);
    connect_callbacks();
    qCDebug(video_log) << "libmpv ready";
}

bool MpvSession::ready() {
    if (handle_)
        return true;
    if (started_player_.valid()) {
        if (started_player_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            qCDebug(video_log) << "waiting for libmpv";
        take_over_started_player();
    }
    return handle_ != nullptr;
}

bool MpvSession::found_unavailable() {
    if (started_player_.valid() &&
        started_player_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        take_over_started_player();
    return unavailable_;
}

void MpvSession::take_over_started_player() {
    if (!started_player_.valid())
        return;
    Player player;
    try {
        player = started_player_.get();
    } catch (const VideoUnavailable& failure) {
        unavailable_ = true;
        const QString reason = QString::fromLocal8Bit(failure.what());
        unavailable_reason_ = reason;
        qCDebug(video_log).noquote() << "libmpv unavailable:" << reason;
        // Whoever hears of it may show a box: not from within a command of theirs.
        QMetaObject::invokeMethod(
            &context_,
            [this, reason] {
                if (handlers_.unavailable)
                    handlers_.unavailable(reason);
            },
            Qt::QueuedConnection);
        return;
    }
    use_player(std::move(player));
}

// mpv calls these on its own threads; they only post a call to the user-interface thread,
// once until that call has run. Set last, when nothing can fail any more, so that a
// half-built session is never called back.
void MpvSession::connect_callbacks() {
    mpv_library().set_wakeup_callback(
        handle_.get(),
        [](void* context) {
            auto* self = static_cast<MpvSession*>(context);
            if (!self->events_posted_.exchange(true))
                self->post_drain_events();
        },
        this);
    mpv_library().render_context_set_update_callback(
        render_.get(),
        [](void* context) {
            auto* self = static_cast<MpvSession*>(context);
            if (!self->render_posted_.exchange(true))
                self->post_render_update();
        },
        this);
    // Whatever mpv queued, and any frame it drew, before the callbacks were there.
    events_posted_ = true;
    post_drain_events();
    render_posted_ = true;
    post_render_update();
}

// Safe from any thread: the call runs on the user-interface thread, its failures reported
// there.
void MpvSession::post_drain_events() {
    QMetaObject::invokeMethod(
        &context_, [this] { report_errors([this] { drain_events(); }); }, Qt::QueuedConnection);
}

void MpvSession::post_render_update() {
    QMetaObject::invokeMethod(
        &context_, [this] { report_errors([this] { render_update(); }); }, Qt::QueuedConnection);
}

void MpvSession::drain_events() {
    events_posted_ = false;
    if (!handle_)
        return;
    for (;;) {
        const mpv_event* event = mpv_library().wait_event(handle_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handlers_.event(*event);
    }
    handlers_.events_done();
}

void MpvSession::render_update() {
    render_posted_ = false;
    if (render_ && (mpv_library().render_context_update(render_.get()) & MPV_RENDER_UPDATE_FRAME))
        handlers_.render_ready();
}

// ---- Requests ----

void MpvSession::command(std::initializer_list<const char*> arguments, std::uint64_t reply) {
    if (!ready())
        return;
    std::vector<const char*> list(arguments);
    list.push_back(nullptr);
    mpv_library().command_async(handle_.get(), reply, list.data());
}

void MpvSession::set_flag(const char* name, bool value, std::uint64_t reply) {
    if (!ready())
        return;
    int flag = value ? 1 : 0;
    mpv_library().set_property_async(handle_.get(), reply, name, MPV_FORMAT_FLAG, &flag);
}

void MpvSession::set_string(const char* name, const char* value, std::uint64_t reply) {
    if (!ready())
        return;
    mpv_library().set_property_async(handle_.get(), reply, name, MPV_FORMAT_STRING, &value);
}

void MpvSession::set_double(const char* name, double value, std::uint64_t reply) {
    if (ready())
        set_double_if_running(name, value, reply);
}

void MpvSession::set_double_if_running(const char* name, double value, std::uint64_t reply) {
    if (handle_)
        mpv_library().set_property_async(handle_.get(), reply, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvSession::get_double(const char* name, std::uint64_t reply) {
    if (ready())
        mpv_library().get_property_async(handle_.get(), reply, name, MPV_FORMAT_DOUBLE);
}

std::int64_t MpvSession::read_int(const char* name) const {
    std::int64_t value = -1;
    if (!handle_ || mpv_library().get_property(handle_.get(), name, MPV_FORMAT_INT64, &value) < 0)
        return -1;
    return value;
}

// ---- Rendering ----

bool MpvSession::next_frame_is_new() const {
    mpv_render_frame_info info{};
    const mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (mpv_library().render_context_get_info(render_.get(), param) < 0)
        return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

void MpvSession::skip_frame() {
    int block_for_target_time = 0;
    int skip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block_for_target_time},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_library().render_context_render(render_.get(), params);
}

} // namespace quillon
