// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_video.h"

#include "platform/logging.h"
#include "platform/messages.h"
#include "platform/mpv_library.h"
#include "platform/mpv_log.h"
#include "platform/video_file.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

constexpr int panel_width = 1008;
constexpr int panel_height = 620;
constexpr int tick_interval_ms = 50;
constexpr std::size_t buffer_alignment = 64;
// A finished seek that brought no new frame releases the position after this many ticks;
// any seek releases it after the longer limit, which leaves a loaded machine time to decode
// from a distant key frame (hundreds of frames in a screen recording).
constexpr int restart_grace_ticks = 10;
constexpr int seek_timeout_ticks = 120;
// Ticks after a finished seek before its position is reported although it did not move.
constexpr int landed_in_place_ticks = 3;

// mpv shows the first frame whose time is at or after an exact seek's target. Container
// times are rounded, so the target for frame k lies a quarter frame before k / fps: clear
// of frame k - 1 (mpv tolerates a few milliseconds below a target) and of rounding in k.
constexpr double seek_lead_in_frames = 0.25;

// Ids of observed properties, and tags of the replies to asynchronous requests.
enum ObservedProperty : std::uint64_t {
    observed_time_pos = 1,
    observed_pause,
    observed_eof_reached,
    observed_dwidth,
    observed_dheight,
};
enum ReplyTag : std::uint64_t {
    reply_ignored = 0,
    reply_pause_set = 1,
    reply_duration = 2,
    reply_fps = 3,
    reply_seek = 4,
    reply_load = 5,
    reply_speed_set = 6,
    reply_stop = 7,
    reply_seek_position = 8,
};
// Replies to the open-time requests carry the load they belong to above the tag bits.
constexpr int reply_tag_bits = 8;
constexpr std::uint64_t reply_tag_mask = (std::uint64_t{1} << reply_tag_bits) - 1;

std::uint64_t tagged_reply(std::uint64_t load, ReplyTag tag) {
    return (load << reply_tag_bits) | tag;
}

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

// What a reply answers, for the log.
std::string_view request_of(std::uint64_t reply) {
    switch (reply & reply_tag_mask) {
    case reply_pause_set:
        return "setting pause";
    case reply_duration:
        return "reading the duration";
    case reply_fps:
        return "reading the frame rate";
    case reply_seek:
        return "seek";
    case reply_load:
        return "loadfile";
    case reply_speed_set:
        return "setting the speed";
    case reply_stop:
        return "stop";
    case reply_seek_position:
        return "reading the position after a seek";
    default:
        return {};
    }
}

QString undecodable_sentence() {
    return QStringLiteral(
        "The video cannot be played: it is damaged, or not a video this player can decode.");
}

std::size_t aligned_size(std::size_t size) {
    return (size + buffer_alignment - 1) / buffer_alignment * buffer_alignment;
}

// mpv leaves the fourth byte of each "bgr0" pixel at zero, where Qt's RGB32 wants 0xff. An
// X server ignores that byte; a Wayland compositor takes the window's buffer as having alpha and
// shows a picture with zero alpha as nothing (or washed out to white). Each row gets it set,
// in the buffer itself (a copy of the image made elsewhere must not come loose from it).
void make_opaque(unsigned char* pixels, std::size_t stride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
}

} // namespace

void MpvVideo::HandleDeleter::operator()(mpv_handle* handle) const {
    mpv_library().terminate_destroy(handle);
}

void MpvVideo::RenderContextDeleter::operator()(mpv_render_context* context) const {
    mpv_library().render_context_free(context);
}

void MpvVideo::BufferDeleter::operator()(unsigned char* buffer) const {
    std::free(buffer);
}

MpvVideo::MpvVideo(QWidget* parent) : QWidget(parent) {
    set_up_panel();
    // mpv refuses to start under a locale whose decimal separator is not a full stop.
    std::setlocale(LC_NUMERIC, "C");
    use_player(start_player({}, 0));
    start_ticking();
}

MpvVideo::MpvVideo(BackgroundStart start, QWidget* parent) : QWidget(parent) {
    set_up_panel();
    // Set here, before the worker exists: setlocale is no call for two threads at once.
    std::setlocale(LC_NUMERIC, "C");
    const std::uint64_t load_reply = begin_preload(start.preload_path);
    std::promise<Player> promise;
    started_player_ = promise.get_future();
    starter_ = std::thread(
        [this, promise = std::move(promise), path = preload_target_, load_reply]() mutable {
            try {
                promise.set_value(start_player(path, load_reply));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            QMetaObject::invokeMethod(
                this, [this] { report_errors([this] { take_over_started_player(); }); },
                Qt::QueuedConnection);
        });
    start_ticking();
}

MpvVideo::~MpvVideo() {
    if (scan_cancel_)
        *scan_cancel_ = true;
    // The worker's last act is to post a call to this object, which must still exist then.
    if (starter_.joinable())
        starter_.join();
    tick_timer_.stop();
    if (render_)
        mpv_library().render_context_set_update_callback(render_.get(), nullptr, nullptr);
    if (mpv_)
        mpv_library().set_wakeup_callback(mpv_.get(), nullptr, nullptr);
    render_.reset();
    mpv_.reset();
    // A player never taken over goes with started_player_, which no callback reaches.
}

void MpvVideo::set_up_panel() {
    setFixedSize(panel_width, panel_height);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::ClickFocus);
}

void MpvVideo::start_ticking() {
    connect(&tick_timer_, &QTimer::timeout, this, [this] { report_errors([this] { tick(); }); });
    tick_timer_.start(tick_interval_ms);
}

// Runs on any thread and touches nothing of a component: the library, a player with the
// component's options and its render context, and the load of preload_path (unless empty)
// with the reply tag the component expects.
MpvVideo::Player MpvVideo::start_player(const QByteArray& preload_path, std::uint64_t load_reply) {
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
    if (!preload_path.isEmpty()) {
        const char* load[] = {"loadfile", preload_path.constData(), "replace", nullptr};
        mpv.command_async(handle, load_reply, load);
    }
    return player;
}

void MpvVideo::observe_properties(mpv_handle* handle) {
    const MpvFunctions& mpv = mpv_library();
    mpv.observe_property(handle, observed_time_pos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv.observe_property(handle, observed_pause, "pause", MPV_FORMAT_FLAG);
    mpv.observe_property(handle, observed_eof_reached, "eof-reached", MPV_FORMAT_FLAG);
    mpv.observe_property(handle, observed_dwidth, "dwidth", MPV_FORMAT_INT64);
    mpv.observe_property(handle, observed_dheight, "dheight", MPV_FORMAT_INT64);
}

std::unique_ptr<mpv_render_context, MpvVideo::RenderContextDeleter>
MpvVideo::create_render_context(mpv_handle* handle) {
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

void MpvVideo::use_player(Player player) {
    mpv_ = std::move(player.handle);
    render_ = std::move(player.render);
    connect_callbacks();
    qCDebug(video_log) << "libmpv ready";
}

// The player is there, or has been waited for (true), or libmpv is unavailable (false).
bool MpvVideo::player_ready() {
    if (mpv_)
        return true;
    if (started_player_.valid()) {
        if (started_player_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            qCDebug(video_log) << "waiting for libmpv";
        take_over_started_player();
    }
    return mpv_ != nullptr;
}

bool MpvVideo::found_unavailable() {
    if (started_player_.valid() &&
        started_player_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        take_over_started_player();
    return unavailable_;
}

void MpvVideo::take_over_started_player() {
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
            this, [this, reason] { emit unavailable(reason); }, Qt::QueuedConnection);
        return;
    }
    use_player(std::move(player));
}

// mpv calls these on its own threads; they only post a call to the user-interface thread,
// once until that call has run. Set last, when nothing can fail any more, so that a
// half-built component is never called back.
void MpvVideo::connect_callbacks() {
    mpv_library().set_wakeup_callback(
        mpv_.get(),
        [](void* context) {
            auto* self = static_cast<MpvVideo*>(context);
            if (!self->events_posted_.exchange(true))
                self->post_drain_events();
        },
        this);
    mpv_library().render_context_set_update_callback(
        render_.get(),
        [](void* context) {
            auto* self = static_cast<MpvVideo*>(context);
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

void MpvVideo::post_render_update() {
    QMetaObject::invokeMethod(
        this, [this] { report_errors([this] { render_update(); }); }, Qt::QueuedConnection);
}

// Safe from any thread: the call runs on the user-interface thread, its failures reported
// there.
void MpvVideo::post_drain_events() {
    QMetaObject::invokeMethod(
        this, [this] { report_errors([this] { drain_events(); }); }, Qt::QueuedConnection);
}

// ---- Commands ----

void MpvVideo::command(std::initializer_list<const char*> arguments, std::uint64_t reply) {
    if (!player_ready())
        return;
    keep_ticking();
    std::vector<const char*> list(arguments);
    list.push_back(nullptr);
    mpv_library().command_async(mpv_.get(), reply, list.data());
}

void MpvVideo::set_pause(bool paused) {
    if (!player_ready())
        return;
    keep_ticking();
    int flag = paused ? 1 : 0;
    paused_ = paused;
    ++pause_sets_in_flight_;
    mpv_library().set_property_async(mpv_.get(), reply_pause_set, "pause", MPV_FORMAT_FLAG, &flag);
}

// The speed waits for nobody: it matters only once a file plays, and every start of play
// sets it again.
void MpvVideo::set_speed(double speed) {
    if (!mpv_)
        return;
    keep_ticking();
    mpv_library().set_property_async(mpv_.get(), reply_speed_set, "speed", MPV_FORMAT_DOUBLE,
                                     &speed);
}

void MpvVideo::seek_exact(double seconds) {
    const QByteArray target = QByteArray::number(std::max(0.0, seconds), 'f', 6);
    ++seeks_issued_;
    seek_stage_ = SeekStage::sent;
    seek_frame_arrived_ = false;
    seek_position_asked_ = false;
    seek_position_read_ = false;
    position_after_restart_ = false;
    first_frame_due_at_seek_ = first_frame_pending_;
    seek_ticks_ = 0;
    seek_unreported_ = true;
    seek_restarted_ = false;
    seek_unmoved_ticks_ = 0;
    at_end_ = false;
    command({"seek", target.constData(), "absolute+exact"},
            tagged_reply(seeks_issued_, reply_seek));
}

namespace {

// The file's name as the system spells it, made absolute without a round trip through text.
QByteArray absolute_path(const std::string& file_name) {
    QByteArray path = QByteArray::fromStdString(file_name);
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    return path;
}

// What mpv is told to load: the descriptor of the judged file, which mpv closes when done
// with it. An absolute name (the rule turned off) keeps mpv from reading it as a protocol or
// an option. The file handed to mpv is watched for being cut short while it is open.
std::optional<QByteArray> load_target(const QByteArray& path, VideoFileRule rule, QString& failure,
                                      VideoFileWatch& watch) {
    watch = VideoFileWatch();
    if (rule == VideoFileRule::names_to_libmpv)
        return path;
    OpenedVideoFile opened = open_video_file(path);
    if (opened.refusal) {
        // A missing video says nothing: the page shown while it opens stays.
        if (*opened.refusal != VideoFileRefusal::missing)
            failure = video_refusal_sentence(*opened.refusal);
        return std::nullopt;
    }
    watch = VideoFileWatch(opened.file.get());
    return "fdclose://" + QByteArray::number(opened.file.release());
}

} // namespace

void MpvVideo::preload(const std::string& path) {
    const std::uint64_t load_reply = begin_preload(path);
    if (load_reply != 0)
        command({"loadfile", preload_target_.constData(), "replace"}, load_reply);
}

// Notes a preload of path as started; returns the reply tag of its load, 0 when no preload
// is due. A file refused by the folder rule is not preloaded: its open() says why.
std::uint64_t MpvVideo::begin_preload(const std::string& path) {
    if (path.empty() || open_requested_ || loads_requested_ > 0)
        return 0;
    const QByteArray name = absolute_path(path);
    QString failure;
    std::optional<QByteArray> target = load_target(name, file_rule_, failure, watched_file_);
    if (!target)
        return 0;
    preloaded_path_ = name;
    preload_target_ = std::move(*target);
    ++loads_requested_;
    load_refused_ = false;
    first_frame_pending_ = true;
    qCDebug(video_log) << "preloading" << preloaded_path_;
    start_scan(preloaded_path_);
    return tagged_reply(loads_requested_, reply_load);
}

void MpvVideo::open() {
    if (file_name_.empty() || !player_ready())
        return;
    if (play_state() == PlayState::playing)
        set_pause(true);
    const QByteArray path = absolute_path(file_name_);
    open_requested_ = true;
    open_failure_.clear();
    if (take_over_preload(path))
        return;
    reset_for_open(false);
    ++loads_requested_;
    load_entry_.reset();
    load_refused_ = false;
    change_open_state(OpenState::opening);
    qCDebug(video_log) << "opening" << path;
    QString failure;
    const std::optional<QByteArray> target = load_target(path, file_rule_, failure, watched_file_);
    if (!target) {
        qCWarning(video_log).noquote()
            << "not opening" << QFile::decodeName(path) << ":" << failure;
        fail_opening(failure);
        return;
    }
    start_scan(path);
    command({"loadfile", target->constData(), "replace"},
            tagged_reply(loads_requested_, reply_load));
}

// The open ends closed, with the sentence that tells the user why (empty: no sentence).
void MpvVideo::fail_opening(const QString& why) {
    open_failure_ = why.toStdString();
    open_facts_missing_ = 0;
    awaiting_scan_ = false;
    frame_count_ = 0;
    change_open_state(OpenState::closed);
    // The change is raised at a tick, which no command to mpv may have started.
    keep_ticking();
}

// The preloaded file opens as if its load had been asked for now: what mpv reported about
// it meanwhile is followed up once the change to opening has been noted, as a reply would be.
bool MpvVideo::take_over_preload(const QByteArray& path) {
    const QByteArray preloaded = std::exchange(preloaded_path_, {});
    if (preloaded.isEmpty() || preloaded != path)
        return false;
    reset_for_open(true);
    change_open_state(OpenState::opening);
    // The change is raised at a tick, and no command to mpv starts them here.
    keep_ticking();
    qCDebug(video_log) << "opening the preloaded" << path;
    const std::uint64_t load = loads_requested_;
    QMetaObject::invokeMethod(
        this,
        [this, load] {
            if (load == loads_requested_)
                report_errors([this] { follow_preload(); });
        },
        Qt::QueuedConnection);
    return true;
}

void MpvVideo::follow_preload() {
    if (open_state_ != OpenState::opening)
        return;
    if (load_refused_)
        fail_opening(undecodable_sentence());
    else
        follow_opening();
}

// What belongs to the file opened before. A preloaded file keeps what mpv has reported
// about it (position, end), which mpv does not report again.
void MpvVideo::reset_for_open(bool keep_reported_facts) {
    open_facts_missing_ = 0;
    awaiting_scan_ = false;
    timeline_.reset();
    frame_count_ = 0;
    duration_ = 0.0;
    fps_ = 0.0;
    timing_frames_ = 0;
    if (!keep_reported_facts) {
        position_.reset();
        at_end_ = false;
    }
    last_position_.reset();
    seek_stage_ = SeekStage::none;
    seek_target_.reset();
    seek_unreported_ = false;
    seek_frame_arrived_ = false;
    seek_position_asked_ = false;
    seek_position_read_ = false;
    position_after_restart_ = false;
    restarting_ = false;
    stopped_ = true;
    if (!keep_reported_facts)
        first_frame_pending_ = true;
    first_picture_unshown_ = true;
}

void MpvVideo::leave_sound_out() {
    if (!player_ready())
        return;
    const char* no_track = "no";
    mpv_library().set_property_async(mpv_.get(), reply_ignored, "aid", MPV_FORMAT_STRING,
                                     &no_track);
}

void MpvVideo::play() {
    if (open_state_ != OpenState::open)
        return;
    // At the end of the video, play starts it again from the beginning, as a user expects
    // from a play button there; mpv itself would stay put on the last frame. Standing on
    // the last frame counts as the end, however the video got there. The play-state change
    // waits for the position of the restart (restart_holds_play_state).
    if (at_end_ || frame_after_seek() + 1 >= frame_count_) {
        seek_exact(0.0);
        seek_target_ = 0;
        restarting_ = true;
        restart_settle_ticks_ = 0;
    }
    stopped_ = false;
    set_pause(false);
    note_play_state();
}

void MpvVideo::pause() {
    if (open_state_ != OpenState::open || play_state() != PlayState::playing)
        return;
    set_pause(true);
    note_play_state();
}

void MpvVideo::stop() {
    if (open_state_ != OpenState::open)
        return;
    if (!paused_)
        set_pause(true);
    stopped_ = true;
    seek_exact(0.0);
    seek_target_ = 0;
    note_play_state();
}

void MpvVideo::seek_to_frame(std::uint32_t frame) {
    if (open_state_ != OpenState::open || frame_count_ == 0 || frame > frame_count_)
        return;
    // Frame n is one past the last: never ask mpv for a time beyond the video.
    const std::uint32_t target = std::min(frame, frame_count_ - 1);
    if (timeline_)
        seek_exact(timeline_->seek_time(target));
    else
        seek_exact((double(target) - (target > 0 ? seek_lead_in_frames : 0.0)) / fps_);
    seek_target_ = target;
    note_play_state();
}

std::uint32_t MpvVideo::picture_at_or_before(std::uint32_t frame) const {
    const auto after = std::upper_bound(picture_slots_.begin(), picture_slots_.end(), frame);
    return after == picture_slots_.begin() ? frame : *(after - 1);
}

void MpvVideo::set_rate(double rate) {
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    rate_ = rate;
    set_speed(rate_);
}

PlayState MpvVideo::play_state() const {
    if (open_state_ != OpenState::open)
        return PlayState::stopped;
    if (!paused_ && !at_end_)
        return PlayState::playing;
    return stopped_ ? PlayState::stopped : PlayState::paused;
}

MpvVideo::FrameCounters MpvVideo::frame_counters() const {
    if (!mpv_)
        return {};
    const auto read = [this](const char* name) {
        std::int64_t value = -1;
        if (mpv_library().get_property(mpv_.get(), name, MPV_FORMAT_INT64, &value) < 0)
            return std::int64_t{-1};
        return value;
    };
    return {read("frame-drop-count"), read("decoder-frame-drop-count"),
            read("vo-delayed-frame-count")};
}

// ---- State changes, raised at the next tick ----

void MpvVideo::change_open_state(OpenState state) {
    if (state == open_state_)
        return;
    const OpenState old_state = pending_open_change_ ? pending_open_change_->first : open_state_;
    // The picture is shown only while a file is open.
    if (state == OpenState::open || open_state_ == OpenState::open)
        update();
    open_state_ = state;
    pending_open_change_ = std::make_pair(old_state, state);
    note_play_state();
}

void MpvVideo::note_play_state() {
    const PlayState state = play_state();
    const PlayState current =
        pending_play_change_ ? pending_play_change_->second : reported_play_state_;
    if (state == current)
        return;
    const PlayState old_state =
        pending_play_change_ ? pending_play_change_->first : reported_play_state_;
    pending_play_change_ = std::make_pair(old_state, state);
    // The rate stays in force whatever happens to the play state.
    set_speed(rate_);
}

// ---- mpv events ----

void MpvVideo::drain_events() {
    events_posted_ = false;
    if (!mpv_)
        return;
    keep_ticking();
    for (;;) {
        const mpv_event* event = mpv_library().wait_event(mpv_.get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handle_event(*event);
    }
    note_play_state();
    // Raised here, not from within the loop: a handler of the change may send commands.
    report_arrived_seek_frame();
    report_drawn_frame();
}

void MpvVideo::handle_event(const mpv_event& event) {
    log_mpv_event(event, request_of(event.reply_userdata));
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        handle_property(event.reply_userdata, *static_cast<const mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata == reply_pause_set && pause_sets_in_flight_ > 0)
            --pause_sets_in_flight_;
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if ((event.reply_userdata & reply_tag_mask) == reply_seek_position)
            handle_seek_position(event);
        else
            handle_open_fact(event.reply_userdata, event);
        break;
    case MPV_EVENT_START_FILE:
        started_entry_ = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        qCDebug(video_log) << "file loaded";
        loaded_entry_ = started_entry_;
        follow_opening();
        break;
    case MPV_EVENT_END_FILE:
        handle_end_file(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        handle_command_reply(event);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        handle_playback_restart();
        break;
    default:
        break;
    }
}

void MpvVideo::handle_property(std::uint64_t id, const mpv_event_property& property) {
    const bool is_flag = property.format == MPV_FORMAT_FLAG && property.data;
    const bool is_double = property.format == MPV_FORMAT_DOUBLE && property.data;
    const bool is_int = property.format == MPV_FORMAT_INT64 && property.data;
    switch (id) {
    case observed_time_pos:
        position_ =
            is_double ? std::optional(*static_cast<const double*>(property.data)) : std::nullopt;
        position_after_restart_ = seek_restarted_ && is_double;
        break;
    case observed_pause:
        // While a pause or play of ours is on its way, mpv may still report the old value.
        if (is_flag && pause_sets_in_flight_ == 0)
            paused_ = *static_cast<const int*>(property.data) != 0;
        break;
    case observed_eof_reached:
        at_end_ = is_flag && *static_cast<const int*>(property.data) != 0;
        break;
    case observed_dwidth:
    case observed_dheight: {
        const int value = is_int ? int(*static_cast<const std::int64_t*>(property.data)) : 0;
        (id == observed_dwidth ? video_width_ : video_height_) = value;
        // The size may come after the first frame, which then has to be drawn again.
        if (video_width_ > 0 && video_height_ > 0)
            render_picture();
        break;
    }
    default:
        break;
    }
}

// mpv names each file it is given by a playlist entry; only the entry of the latest open()
// may open or fail, whatever order the reply to loadfile and the file's events come in.
void MpvVideo::follow_opening() {
    // A preloaded file waits for open(), whatever mpv says of it meanwhile.
    if (!load_entry_ || !preloaded_path_.isEmpty())
        return;
    if (failed_entry_ == load_entry_) {
        fail_opening(undecodable_sentence());
        return;
    }
    if (loaded_entry_ != load_entry_ || open_state_ != OpenState::opening ||
        open_facts_missing_ > 0)
        return;
    loaded_duration_.reset();
    loaded_fps_.reset();
    open_facts_missing_ = 2;
    mpv_library().get_property_async(mpv_.get(), tagged_reply(loads_requested_, reply_duration),
                                     "duration", MPV_FORMAT_DOUBLE);
    mpv_library().get_property_async(mpv_.get(), tagged_reply(loads_requested_, reply_fps),
                                     "container-fps", MPV_FORMAT_DOUBLE);
}

void MpvVideo::handle_load_reply(const mpv_event& event) {
    if ((event.reply_userdata >> reply_tag_bits) != loads_requested_)
        return;
    const auto* reply = static_cast<const mpv_event_command*>(event.data);
    if (event.error >= 0 && reply && reply->result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = reply->result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (std::string_view(map->keys[i]) == "playlist_entry_id" &&
                map->values[i].format == MPV_FORMAT_INT64)
                load_entry_ = map->values[i].u.int64;
        }
    }
    if (!load_entry_) {
        load_refused_ = true;
        // A refused preload is reported when it is opened.
        if (preloaded_path_.isEmpty())
            fail_opening(undecodable_sentence());
        return;
    }
    follow_opening();
}

void MpvVideo::handle_open_fact(std::uint64_t reply, const mpv_event& event) {
    const std::uint64_t load = reply >> reply_tag_bits;
    const std::uint64_t tag = reply & reply_tag_mask;
    if (load != loads_requested_ || open_facts_missing_ == 0 ||
        (tag != reply_duration && tag != reply_fps))
        return;
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    std::optional<double> value;
    if (event.error >= 0 && property && property->format == MPV_FORMAT_DOUBLE && property->data)
        value = *static_cast<const double*>(property->data);
    (tag == reply_duration ? loaded_duration_ : loaded_fps_) = value;
    if (--open_facts_missing_ == 0)
        finish_opening();
}

void MpvVideo::start_scan(const QByteArray& path) {
    if (scan_cancel_)
        *scan_cancel_ = true;
    scan_cancel_ = std::make_shared<std::atomic<bool>>(false);
    scan_ = std::async(std::launch::async, [cancel = scan_cancel_, path = path.toStdString()] {
        return scan_video_pictures(path, *cancel);
    });
}

bool MpvVideo::scan_pending() const {
    return scan_.valid() && scan_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// Called at every tick while opening: the facts from mpv are in, the scan was not.
void MpvVideo::finish_opening_after_scan() {
    if (!awaiting_scan_ || scan_pending())
        return;
    awaiting_scan_ = false;
    if (open_state_ == OpenState::opening)
        finish_opening();
}

// The frame shown at a position: the picture's number on the timeline, or outside it the
// header's count spread evenly over the duration (AVI's slot numbers). Past the last
// picture (a sound track that runs on) that picture stays shown.
std::uint32_t MpvVideo::frame_at(double seconds) const {
    if (timeline_)
        return timeline_->frame_at(seconds);
    const std::uint32_t slot = frame_at_position(timing_frames_, seconds, duration_);
    return picture_slots_.empty() ? slot : std::min(slot, picture_slots_.back());
}

void MpvVideo::finish_opening() {
    if (scan_pending()) {
        awaiting_scan_ = true;
        return;
    }
    std::optional<ScannedVideo> scanned = scan_.valid() ? scan_.get() : std::nullopt;
    timeline_.reset();
    picture_slots_.clear();
    // Some containers (fragmented MP4) seek by decoding times: an exact seek then starts
    // from a key frame early enough for the pictures that B-frames put later.
    double demuxer_offset = scanned ? scanned->reorder_delay : 0.0;
    mpv_library().set_property_async(mpv_.get(), reply_ignored, "hr-seek-demuxer-offset",
                                     MPV_FORMAT_DOUBLE, &demuxer_offset);
    if (scanned && !scanned->slot_numbered)
        timeline_ = std::move(scanned->timeline);
    const double duration = loaded_duration_.value_or(0.0);
    const double fps = loaded_fps_.value_or(0.0);
    if (timeline_) {
        // Numbered by the timeline: neither a declared rate nor the duration (which an
        // audio track longer than the picture stretches) counts the frames.
        duration_ = duration;
        fps_ = fps;
        frame_count_ = timeline_->frame_count();
        timing_frames_ = frame_count_;
    } else if (!(duration > 0.0) || !(fps > 0.0) || !std::isfinite(duration * fps)) {
        // Not a video with frames: give it up.
        fail_opening(undecodable_sentence());
        command({"stop"}, reply_stop);
        return;
    } else {
        duration_ = duration;
        fps_ = fps;
        const double frames = std::round(duration * fps);
        timing_frames_ = frames >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(frames);
        if (scanned)
            picture_slots_ = scanned->timeline.slots_at_rate(fps);
        // The slots keep their numbers, but the count ends at the last picture: the duration
        // is the longest track's, and a sound track that runs on adds no frames.
        frame_count_ = picture_slots_.empty() ? timing_frames_ : picture_slots_.back() + 1;
    }
    current_frame_ = 0;
    last_position_.reset();
    // A file opens paused at its start; the first tick reports that position even when
    // mpv's own report of it is still on its way.
    if (!position_)
        position_ = 0.0;
    stopped_ = true;
    at_end_ = false;
    change_open_state(OpenState::open);
}

void MpvVideo::handle_end_file(const mpv_event& event) {
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    if (!end ||
        (end->reason != MPV_END_FILE_REASON_ERROR && end->reason != MPV_END_FILE_REASON_EOF))
        return;
    failed_entry_ = end->playlist_entry_id;
    follow_opening();
}

void MpvVideo::handle_command_reply(const mpv_event& event) {
    if ((event.reply_userdata & reply_tag_mask) == reply_load) {
        handle_load_reply(event);
        return;
    }
    const std::uint64_t seek = event.reply_userdata >> reply_tag_bits;
    if ((event.reply_userdata & reply_tag_mask) != reply_seek || seek != seeks_issued_ ||
        seek_stage_ != SeekStage::sent)
        return;
    if (event.error < 0) {
        seek_stage_ = SeekStage::none;
        return;
    }
    seek_stage_ = SeekStage::acknowledged;
    rendered_since_acknowledged_ = false;
}

void MpvVideo::handle_playback_restart() {
    if (seek_stage_ != SeekStage::acknowledged)
        return;
    seek_restarted_ = true;
    // The seek's frame may have been drawn just before mpv said it was done.
    if (rendered_since_acknowledged_) {
        seek_stage_ = SeekStage::none;
        seek_frame_arrived_ = true;
        return;
    }
    seek_stage_ = SeekStage::restarted;
    ticks_at_restart_ = seek_ticks_;
}

// ---- Rendering ----

void MpvVideo::render_update() {
    render_posted_ = false;
    if (!render_)
        return;
    if (mpv_library().render_context_update(render_.get()) & MPV_RENDER_UPDATE_FRAME) {
        render_picture(next_frame_is_new());
        report_arrived_seek_frame();
    }
}

// Whether the frame mpv has for rendering is a new one, not the last one drawn again (as mpv
// does when a seek starts): only a new one can be a seek's frame.
bool MpvVideo::next_frame_is_new() const {
    mpv_render_frame_info info{};
    const mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (mpv_library().render_context_get_info(render_.get(), param) < 0)
        return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
           !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

void MpvVideo::ensure_picture_buffer(int width, int height) {
    if (picture_.width() == width && picture_.height() == height && buffer_)
        return;
    stride_ = aligned_size(std::size_t(width) * 4);
    const std::size_t size = aligned_size(stride_ * std::size_t(height));
    buffer_.reset(static_cast<unsigned char*>(std::aligned_alloc(buffer_alignment, size)));
    if (!buffer_)
        throw std::bad_alloc();
    // mpv's "bgr0" is Qt's RGB32 on little-endian machines and "0rgb" on big-endian ones:
    // the format of the window's backing store, so drawing the picture is a plain copy.
    picture_ = QImage(buffer_.get(), width, height, qsizetype(stride_), QImage::Format_RGB32);
    picture_.fill(Qt::black);
    // A picture of another size leaves black where the old one was larger.
    update();
}

void MpvVideo::render_picture(bool new_frame) {
    if (!render_)
        return;
    if (video_width_ <= 0 || video_height_ <= 0) {
        // No size yet: let mpv consume the frame; it is drawn once the size arrives.
        int block_for_target_time = 0;
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block_for_target_time},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_library().render_context_render(render_.get(), params);
        return;
    }
    if (!draw_picture())
        return;
    if (new_frame)
        note_frame_rendered();
    if (std::exchange(first_frame_pending_, false))
        qCDebug(video_log) << "first frame rendered";
    update(shown_picture_rect());
    drawn_frame_unreported_ = true;
    report_drawn_frame();
    emit picture_rendered();
}

// The picture in the screen's own pixels: at a whole-number scale mpv draws it at its own
// size and the paint repeats each pixel exactly; at a fractional scale mpv's scaler draws it
// at the size it takes on the screen, so that every column of the recording comes out
// equally wide.
QSize MpvVideo::rendered_picture_size() const {
    const qreal ratio = devicePixelRatioF();
    if (std::abs(ratio - std::round(ratio)) < 0.01)
        return {video_width_, video_height_};
    return {int(std::lround(video_width_ * ratio)), int(std::lround(video_height_ * ratio))};
}

bool MpvVideo::draw_picture() {
    const QSize size = rendered_picture_size();
    ensure_picture_buffer(size.width(), size.height());
    int mpv_size[] = {size.width(), size.height()};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0";
#else
    char format[] = "0rgb";
#endif
    std::size_t stride = stride_;
    int block_for_target_time = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, mpv_size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, buffer_.get()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block_for_target_time},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_library().render_context_render(render_.get(), params) < 0)
        return false;
    make_opaque(buffer_.get(), stride_, size.width(), size.height());
    // Drawn at the screen's size, the image stands for the picture's own size in the layout.
    picture_.setDevicePixelRatio(size.width() == video_width_ ? 1.0 : devicePixelRatioF());
    return true;
}

// After a change of scale (the window went to another screen) the picture is drawn again at
// the new size: the same frame, so nothing is reported for it.
void MpvVideo::redraw_for_scale() {
    if (!render_ || picture_.isNull() || video_width_ <= 0 || video_height_ <= 0 ||
        picture_.size() == rendered_picture_size())
        return;
    if (draw_picture())
        update();
}

void MpvVideo::note_frame_rendered() {
    // The file's first frame, drawn only after a seek was asked for, is not the seek's frame
    // (should mpv have dropped it for the seek's, the seek is released a little later).
    if (std::exchange(first_frame_due_at_seek_, false))
        return;
    if (seek_stage_ == SeekStage::acknowledged) {
        rendered_since_acknowledged_ = true;
    } else if (seek_stage_ == SeekStage::restarted) {
        seek_stage_ = SeekStage::none;
        seek_frame_arrived_ = true;
    }
}

// A seek's frame is reported as soon as its picture has been drawn and mpv has said the seek
// is done, not at the next tick, with mpv's position of the frame: one that mpv reported
// after it said the seek was done (before that it reports the seek's target). When none has
// come yet (and none may come: a seek can end where the one before it aimed), the position
// is asked for, without waiting: this thread renders, and mpv's core may wait for a render.
void MpvVideo::report_arrived_seek_frame() {
    if (!seek_unreported_ || seek_stage_ != SeekStage::none || !mpv_) {
        seek_frame_arrived_ = false;
        return;
    }
    const bool awaited = seek_frame_arrived_ || seek_position_asked_;
    if (seek_position_read_ || (awaited && position_after_restart_)) {
        seek_frame_arrived_ = false;
        seek_position_asked_ = false;
        seek_position_read_ = false;
        raise_position_change();
        return;
    }
    if (!std::exchange(seek_frame_arrived_, false))
        return;
    seek_position_asked_ = true;
    mpv_library().get_property_async(mpv_.get(), tagged_reply(seeks_issued_, reply_seek_position),
                                     "time-pos", MPV_FORMAT_DOUBLE);
}

void MpvVideo::handle_seek_position(const mpv_event& event) {
    if ((event.reply_userdata >> reply_tag_bits) != seeks_issued_ || !seek_position_asked_)
        return;
    seek_position_asked_ = false;
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.error < 0 || !property || property->format != MPV_FORMAT_DOUBLE || !property->data)
        return; // the tick reports it once mpv does
    position_ = *static_cast<const double*>(property->data);
    seek_position_read_ = true;
}

// ---- The 50 ms tick ----

void MpvVideo::tick() {
    close_if_cut_short();
    finish_opening_after_scan();
    release_stuck_seek();
    raise_position_change();
    raise_open_state_change();
    raise_play_state_change();
    raise_picture_size_change();
    if (!ticks_needed())
        tick_timer_.stop();
}

// A file cut short while open keeps its old index in mpv: seeks past the cut fail and leave
// the position at the end the index promised, and play runs into the cut at any moment.
// Whatever mpv makes of it, the video is closed, with a sentence that says why.
void MpvVideo::close_if_cut_short() {
    if (open_state_ != OpenState::open || !watched_file_.cut_short())
        return;
    qCWarning(video_log) << "the video file was cut short while open";
    watched_file_ = VideoFileWatch();
    if (!paused_)
        set_pause(true);
    command({"stop"}, reply_stop);
    fail_opening(video_cut_short_sentence());
}

// Nothing that the tick reports can change until mpv says something or a command goes to
// it; both start the tick again. Meanwhile a paused or closed player does no work at all.
void MpvVideo::keep_ticking() {
    if (!tick_timer_.isActive())
        tick_timer_.start(tick_interval_ms);
}

bool MpvVideo::ticks_needed() const {
    const bool position_unreported = open_state_ == OpenState::open && position_ &&
                                     (!last_position_ || *last_position_ != *position_);
    return play_state() == PlayState::playing || open_state_ == OpenState::opening ||
           seek_stage_ != SeekStage::none || seek_unreported_ || restarting_ ||
           pending_open_change_ || pending_play_change_ || position_unreported;
}

void MpvVideo::release_stuck_seek() {
    if (seek_stage_ == SeekStage::none)
        return;
    ++seek_ticks_;
    // A seek that mpv finished without a new frame (or one that never finishes) must not
    // hold the position back for good.
    // The grace counts from mpv's word that the seek is done: a slow seek (far into a long
    // group of pictures) must still wait for its frame.
    if ((seek_stage_ == SeekStage::restarted &&
         seek_ticks_ - ticks_at_restart_ > restart_grace_ticks) ||
        seek_ticks_ > seek_timeout_ticks)
        seek_stage_ = SeekStage::none;
}

// While playing, a frame's picture and its position come within a millisecond of each other,
// in either order. Reported as soon as both are here, the position's frame counter and slider
// are painted in the same pass as the picture, not in a pass of their own at the next tick.
void MpvVideo::report_drawn_frame() {
    if (drawn_frame_unreported_ && play_state() == PlayState::playing && position_ &&
        position_ != last_position_)
        raise_position_change();
}

void MpvVideo::raise_position_change() {
    // While a seek is under way, the position is the target, not the frame on the screen;
    // once its frame is here, the position comes with the answer to the question for it.
    if (open_state_ != OpenState::open || seek_stage_ != SeekStage::none || seek_position_asked_ ||
        !position_)
        return;
    const bool moved = !last_position_ || *last_position_ != *position_;
    const std::uint32_t frame = moved ? frame_at(*position_) : current_frame_;
    // A changed frame count is reported like a move, so that what shows the count follows.
    const bool recounted = count_frames_reached(frame);
    if (!moved && !recounted && !seek_landed_in_place())
        return;
    const double old_seconds = last_position_.value_or(0.0);
    const std::uint32_t old_frame = current_frame_;
    last_position_ = position_;
    drawn_frame_unreported_ = false;
    current_frame_ = frame;
    seek_target_.reset();
    seek_unreported_ = false;
    restarting_ = false;
    if (events().position_change)
        events().position_change(old_seconds, *position_, old_frame, current_frame_);
}

// The header's frame count is only a claim: a damaged or cut recording may hold more
// frames, or end early. A frame at or past the count proves more frames; the end of the
// video reached on an earlier frame proves fewer. Frames keep their times either way.
bool MpvVideo::count_frames_reached(std::uint32_t frame) {
    // The timeline counted the pictures themselves.
    if (timeline_)
        return false;
    std::uint32_t count = frame_count_;
    if (frame >= count && frame < std::numeric_limits<std::uint32_t>::max())
        count = frame + 1;
    else if (at_end_ && frame + 1 < count)
        count = frame + 1;
    if (count == frame_count_)
        return false;
    frame_count_ = count;
    return true;
}

// A seek to a frame that is not there (past the real end of a video whose header claims
// more frames) ends where the video stood. Once mpv has said the seek is done and has had
// time to report any move, the position is reported all the same: whoever waits for the
// seek's report is not held for good.
bool MpvVideo::seek_landed_in_place() {
    return seek_unreported_ && seek_restarted_ && ++seek_unmoved_ticks_ > landed_in_place_ticks;
}

std::uint32_t MpvVideo::frame_after_seek() const {
    return seek_target_.value_or(current_frame_);
}

bool MpvVideo::restart_holds_play_state() {
    if (!restarting_)
        return false;
    if (seek_stage_ != SeekStage::none)
        return true; // bounded by release_stuck_seek
    // The seek is done; its position comes at this tick or soon after. A restart that does
    // not move the position (a video of one frame) lets the change go after a grace time.
    if (++restart_settle_ticks_ <= restart_grace_ticks)
        return true;
    restarting_ = false;
    return false;
}

void MpvVideo::raise_open_state_change() {
    if (!pending_open_change_)
        return;
    const auto [old_state, new_state] = *pending_open_change_;
    pending_open_change_.reset();
    current_frame_ = 0;
    if (events().open_state_change)
        events().open_state_change(old_state, new_state);
}

void MpvVideo::raise_play_state_change() {
    // Playing from the end is reported once the video stands at its start again, so that
    // whatever the play state sets up (the next note to stop at) starts from there.
    if (!pending_play_change_ || restart_holds_play_state())
        return;
    const auto [old_state, new_state] = *pending_play_change_;
    pending_play_change_.reset();
    reported_play_state_ = new_state;
    if (events().play_state_change)
        events().play_state_change(old_state, new_state);
}

void MpvVideo::raise_picture_size_change() {
    // Only an open file has a picture; mpv may still hold the size of the one before.
    const bool known = open_state_ == OpenState::open && video_width_ > 0 && video_height_ > 0;
    const std::pair<int, int> size =
        known ? std::pair(video_width_, video_height_) : std::pair(0, 0);
    if (size == reported_picture_size_)
        return;
    reported_picture_size_ = size;
    if (events().picture_size_change)
        events().picture_size_change(size.first, size.second);
}

// ---- The panel ----

// Only what was exposed is painted: the picture in the screen's own format (a plain copy
// into the window at its own scale), and black around it, so that no pixel is written twice.
void MpvVideo::paintEvent(QPaintEvent* event) {
    report_errors([this, event] {
        if (!picture_.isNull() && picture_.size() != rendered_picture_size())
            QMetaObject::invokeMethod(
                this, [this] { report_errors([this] { redraw_for_scale(); }); },
                Qt::QueuedConnection);
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect shown = shown_picture_rect();
        for (const QRect& black : event->region() - shown)
            painter.fillRect(black, Qt::black);
        const QRect exposed = shown.intersected(event->rect());
        if (exposed.isEmpty())
            return;
        if (picture_.devicePixelRatio() == 1.0) {
            painter.drawImage(exposed.topLeft(), picture_, exposed);
        } else {
            // Drawn at the screen's size: one image pixel to one screen pixel.
            painter.setClipRect(exposed);
            painter.drawImage(QPoint(0, 0), picture_);
        }
        if (std::exchange(first_picture_unshown_, false)) {
            qCDebug(video_log) << "first picture shown";
            emit first_picture_shown();
        }
    });
}

QRect MpvVideo::shown_picture_rect() const {
    if (picture_.isNull() || open_state_ != OpenState::open)
        return {};
    return QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
}

bool MpvVideo::picture_contains(QPoint point) const {
    return !picture_.isNull() &&
           QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize()).contains(point);
}

void MpvVideo::mousePressEvent(QMouseEvent* event) {
    event->accept();
    report_errors([&] { picture_pressed(*event); });
}

void MpvVideo::picture_pressed(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    if (event.button() == Qt::LeftButton && open_state_ == OpenState::open &&
        picture_contains(point)) {
        if (play_state() == PlayState::playing)
            pause();
        else
            play();
    }
    if (on_mouse_down)
        on_mouse_down(event.button(), event.modifiers(), point);
}

void MpvVideo::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (on_enter)
        report_errors(on_enter);
}

} // namespace quillon
