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
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace quillon {

namespace {

constexpr int tick_interval_ms = 50;

// mpv shows the first frame whose time is at or after an exact seek's target. Container
// times are rounded, so the target for frame k lies a quarter frame before k / fps: clear
// of frame k - 1 (mpv tolerates a few milliseconds below a target) and of rounding in k.
constexpr double seek_lead_in_frames = 0.25;

// Tags of the replies to asynchronous requests.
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
// Replies to the requests of a load or a seek carry its number above the tag bits.
constexpr int reply_tag_bits = 8;
constexpr std::uint64_t reply_tag_mask = (std::uint64_t{1} << reply_tag_bits) - 1;

std::uint64_t tagged_reply(std::uint64_t number, ReplyTag tag) {
    return (number << reply_tag_bits) | tag;
}

std::uint64_t tag_of(std::uint64_t reply) {
    return reply & reply_tag_mask;
}

std::uint64_t number_of(std::uint64_t reply) {
    return reply >> reply_tag_bits;
}

// What a reply answers, for the log.
std::string_view request_of(std::uint64_t reply) {
    switch (tag_of(reply)) {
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

// A double in a reply or a property change, when it carries one.
std::optional<double> double_of(const mpv_event& event) {
    const auto* property = static_cast<const mpv_event_property*>(event.data);
    if (event.error < 0 || !property || property->format != MPV_FORMAT_DOUBLE || !property->data)
        return std::nullopt;
    return *static_cast<const double*>(property->data);
}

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

MpvVideo::MpvVideo(QWidget* parent) : PicturePanel(parent) {
    session_ = std::make_unique<MpvSession>(*this, session_handlers(), MpvSession::Start{});
    start_ticking();
}

MpvVideo::MpvVideo(BackgroundStart start, QWidget* parent) : PicturePanel(parent) {
    MpvSession::Start session_start{true, {}, 0};
    session_start.load_reply = begin_preload(start.preload_path);
    if (session_start.load_reply != 0)
        session_start.load_target = preload_target_.toStdString();
    session_ = std::make_unique<MpvSession>(*this, session_handlers(), std::move(session_start));
    start_ticking();
}

MpvVideo::~MpvVideo() {
    if (scan_cancel_)
        *scan_cancel_ = true;
    tick_timer_.stop();
    // The session's worker posts a last call to this object, which must still exist then.
    session_.reset();
}

MpvSession::Handlers MpvVideo::session_handlers() {
    return {
        [this](const mpv_event& event) { handle_event(event); },
        [this] { events_handled(); },
        [this] { render_update(); },
        [this](const QString& reason) { emit unavailable(reason); },
    };
}

void MpvVideo::start_ticking() {
    connect(&tick_timer_, &QTimer::timeout, this, [this] { report_errors([this] { tick(); }); });
    tick_timer_.start(tick_interval_ms);
}

// ---- Commands ----

void MpvVideo::command(std::initializer_list<const char*> arguments, std::uint64_t reply) {
    if (!session_->ready())
        return;
    keep_ticking();
    session_->command(arguments, reply);
}

void MpvVideo::set_pause(bool paused) {
    if (!session_->ready())
        return;
    keep_ticking();
    paused_ = paused;
    ++pause_sets_in_flight_;
    session_->set_flag("pause", paused, reply_pause_set);
}

// The speed waits for nobody: it matters only once a file plays, and every start of play
// sets it again.
void MpvVideo::set_speed(double speed) {
    if (!session_ || !session_->running())
        return;
    keep_ticking();
    session_->set_double_if_running("speed", speed, reply_speed_set);
}

void MpvVideo::seek_exact(double seconds, std::optional<std::uint32_t> target) {
    const QByteArray time = QByteArray::number(std::max(0.0, seconds), 'f', 6);
    const std::uint64_t seek = seek_.start(target, opening_.first_frame_pending());
    at_end_ = false;
    command({"seek", time.constData(), "absolute+exact"}, tagged_reply(seek, reply_seek));
}

void MpvVideo::preload(const std::string& path) {
    const std::uint64_t load_reply = begin_preload(path);
    if (load_reply != 0)
        command({"loadfile", preload_target_.constData(), "replace"}, load_reply);
}

// Notes a preload of path as started; returns the reply tag of its load, 0 when no preload
// is due. A file refused by the folder rule is not preloaded: its open() says why.
std::uint64_t MpvVideo::begin_preload(const std::string& path) {
    if (path.empty() || !opening_.may_preload())
        return 0;
    const QByteArray name = absolute_path(path);
    QString failure;
    std::optional<QByteArray> target = load_target(name, file_rule_, failure, watched_file_);
    if (!target)
        return 0;
    preloaded_path_ = name;
    preload_target_ = std::move(*target);
    qCDebug(video_log) << "preloading" << preloaded_path_;
    start_scan(preloaded_path_);
    return tagged_reply(opening_.begin_preload(), reply_load);
}

void MpvVideo::open() {
    if (file_name_.empty() || !session_->ready())
        return;
    if (play_state() == PlayState::playing)
        set_pause(true);
    const QByteArray path = absolute_path(file_name_);
    open_failure_.clear();
    const QByteArray preloaded = std::exchange(preloaded_path_, {});
    if (!preloaded.isEmpty() && preloaded == path) {
        // The preloaded file opens as if its load had been asked for now: what mpv reported
        // about it meanwhile is followed up once the change to opening has been noted.
        reset_for_open(true);
        opening_.take_over_preload();
        change_open_state(OpenState::opening);
        // The change is raised at a tick, and no command to mpv starts them here.
        keep_ticking();
        qCDebug(video_log) << "opening the preloaded" << path;
        const std::uint64_t load = opening_.current_load();
        QMetaObject::invokeMethod(
            this,
            [this, load] {
                if (load == opening_.current_load())
                    report_errors([this] { follow_preload(); });
            },
            Qt::QueuedConnection);
        return;
    }
    reset_for_open(false);
    const std::uint64_t load = opening_.begin_open();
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
    command({"loadfile", target->constData(), "replace"}, tagged_reply(load, reply_load));
}

void MpvVideo::follow_preload() {
    if (open_state_ == OpenState::opening)
        follow(opening_.resume());
}

// The open ends closed, with the sentence that tells the user why (empty: no sentence).
void MpvVideo::fail_opening(const QString& why) {
    open_failure_ = why.toStdString();
    opening_.fail();
    frame_count_ = 0;
    change_open_state(OpenState::closed);
    // The change is raised at a tick, which no command to mpv may have started.
    keep_ticking();
}

// What belongs to the file opened before. A preloaded file keeps what mpv has reported
// about it (position, end), which mpv does not report again.
void MpvVideo::reset_for_open(bool keep_reported_facts) {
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
    seek_.reset();
    stopped_ = true;
    expect_first_picture();
}

void MpvVideo::leave_sound_out() {
    session_->set_string("aid", "no", reply_ignored);
}

void MpvVideo::play() {
    if (open_state_ != OpenState::open)
        return;
    // At the end of the video, play starts it again from the beginning, as a user expects
    // from a play button there; mpv itself would stay put on the last frame. Standing on
    // the last frame counts as the end, however the video got there. The play-state change
    // waits for the position of the restart (SeekTracker::holds_play_state).
    if (at_end_ || frame_after_seek() + 1 >= frame_count_) {
        seek_exact(0.0, 0);
        seek_.mark_restart_from_end();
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
    seek_exact(0.0, 0);
    note_play_state();
}

void MpvVideo::seek_to_frame(std::uint32_t frame) {
    if (open_state_ != OpenState::open || frame_count_ == 0 || frame > frame_count_)
        return;
    // Frame n is one past the last: never ask mpv for a time beyond the video.
    const std::uint32_t target = std::min(frame, frame_count_ - 1);
    if (timeline_)
        seek_exact(timeline_->seek_time(target), target);
    else
        seek_exact((double(target) - (target > 0 ? seek_lead_in_frames : 0.0)) / fps_, target);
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
    return {session_->read_int("frame-drop-count"), session_->read_int("decoder-frame-drop-count"),
            session_->read_int("vo-delayed-frame-count")};
}

// ---- State changes, raised at the next tick ----

void MpvVideo::change_open_state(OpenState state) {
    if (state == open_state_)
        return;
    const OpenState old_state = pending_open_change_ ? pending_open_change_->first : open_state_;
    open_state_ = state;
    // The picture is shown only while a file is open.
    show_picture(state == OpenState::open);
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

void MpvVideo::handle_event(const mpv_event& event) {
    keep_ticking();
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
        if (tag_of(event.reply_userdata) == reply_seek_position)
            handle_seek_position(event);
        else
            handle_open_fact(event);
        break;
    case MPV_EVENT_START_FILE:
        opening_.file_started(
            static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        qCDebug(video_log) << "file loaded";
        follow(opening_.file_loaded());
        break;
    case MPV_EVENT_END_FILE:
        handle_end_file(event);
        break;
    case MPV_EVENT_COMMAND_REPLY:
        handle_command_reply(event);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        seek_.playback_restarted();
        break;
    default:
        break;
    }
}

// Raised here, not from within the loop over the events: a handler may send commands.
void MpvVideo::events_handled() {
    keep_ticking();
    note_play_state();
    report_arrived_seek_frame();
    report_drawn_frame();
    report_opened();
}

void MpvVideo::handle_property(std::uint64_t id, const mpv_event_property& property) {
    const bool is_flag = property.format == MPV_FORMAT_FLAG && property.data;
    const bool is_double = property.format == MPV_FORMAT_DOUBLE && property.data;
    const bool is_int = property.format == MPV_FORMAT_INT64 && property.data;
    switch (static_cast<MpvProperty>(id)) {
    case MpvProperty::time_pos:
        position_ =
            is_double ? std::optional(*static_cast<const double*>(property.data)) : std::nullopt;
        seek_.position_changed(is_double);
        break;
    case MpvProperty::pause:
        // While a pause or play of ours is on its way, mpv may still report the old value.
        if (is_flag && pause_sets_in_flight_ == 0)
            paused_ = *static_cast<const int*>(property.data) != 0;
        break;
    case MpvProperty::eof_reached:
        at_end_ = is_flag && *static_cast<const int*>(property.data) != 0;
        break;
    case MpvProperty::dwidth:
    case MpvProperty::dheight: {
        const int value = is_int ? int(*static_cast<const std::int64_t*>(property.data)) : 0;
        QSize size = video_size();
        (static_cast<MpvProperty>(id) == MpvProperty::dwidth ? size.rwidth() : size.rheight()) =
            value;
        set_video_size(size);
        // The size may come after the first frame, which then has to be drawn again.
        if (video_size_known())
            render_picture();
        break;
    }
    default:
        break;
    }
}

void MpvVideo::follow(OpenTracker::Step step) {
    switch (step) {
    case OpenTracker::Step::nothing:
        break;
    case OpenTracker::Step::read_facts:
        read_open_facts();
        break;
    case OpenTracker::Step::count_frames:
        count_frames();
        break;
    case OpenTracker::Step::fail:
        fail_opening(undecodable_sentence());
        break;
    case OpenTracker::Step::open:
        qCDebug(video_log) << "open, the first frame drawn";
        change_open_state(OpenState::open);
        break;
    }
}

void MpvVideo::read_open_facts() {
    const std::uint64_t load = opening_.current_load();
    session_->get_double("duration", tagged_reply(load, reply_duration));
    session_->get_double("container-fps", tagged_reply(load, reply_fps));
}

void MpvVideo::handle_load_reply(const mpv_event& event) {
    std::optional<std::int64_t> entry;
    const auto* reply = static_cast<const mpv_event_command*>(event.data);
    if (event.error >= 0 && reply && reply->result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = reply->result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (std::string_view(map->keys[i]) == "playlist_entry_id" &&
                map->values[i].format == MPV_FORMAT_INT64)
                entry = map->values[i].u.int64;
        }
    }
    follow(opening_.load_replied(number_of(event.reply_userdata), entry));
}

void MpvVideo::handle_open_fact(const mpv_event& event) {
    const std::uint64_t tag = tag_of(event.reply_userdata);
    if (tag != reply_duration && tag != reply_fps)
        return;
    const auto fact =
        tag == reply_duration ? OpenTracker::Fact::duration : OpenTracker::Fact::frame_rate;
    follow(opening_.fact_read(number_of(event.reply_userdata), fact, double_of(event)));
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

// The frame shown at a position: the picture's number on the timeline, or outside it the
// header's count spread evenly over the duration (AVI's slot numbers). Past the last
// picture (a sound track that runs on) that picture stays shown.
std::uint32_t MpvVideo::frame_at(double seconds) const {
    if (timeline_)
        return timeline_->frame_at(seconds);
    const std::uint32_t slot = frame_at_position(timing_frames_, seconds, duration_);
    return picture_slots_.empty() ? slot : std::min(slot, picture_slots_.back());
}

// The facts from mpv are in; once the scan is too (else at a later tick), the frames are
// counted.
void MpvVideo::count_frames() {
    if (scan_pending())
        return;
    std::optional<ScannedVideo> scanned = scan_.valid() ? scan_.get() : std::nullopt;
    timeline_.reset();
    picture_slots_.clear();
    // Some containers (fragmented MP4) seek by decoding times: an exact seek then starts
    // from a key frame early enough for the pictures that B-frames put later.
    session_->set_double("hr-seek-demuxer-offset", scanned ? scanned->reorder_delay : 0.0,
                         reply_ignored);
    if (scanned && !scanned->slot_numbered)
        timeline_ = std::move(scanned->timeline);
    const double duration = opening_.facts().duration.value_or(0.0);
    const double fps = opening_.facts().frame_rate.value_or(0.0);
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
    // A file opens paused at its start; its first report gives that position even when
    // mpv's own report of it is still on its way.
    if (!position_)
        position_ = 0.0;
    stopped_ = true;
    at_end_ = false;
    follow(opening_.frames_counted());
}

void MpvVideo::handle_end_file(const mpv_event& event) {
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    if (!end ||
        (end->reason != MPV_END_FILE_REASON_ERROR && end->reason != MPV_END_FILE_REASON_EOF))
        return;
    follow(opening_.file_ended(end->playlist_entry_id));
}

void MpvVideo::handle_command_reply(const mpv_event& event) {
    if (tag_of(event.reply_userdata) == reply_load)
        handle_load_reply(event);
    else if (tag_of(event.reply_userdata) == reply_seek)
        seek_.command_replied(number_of(event.reply_userdata), event.error >= 0);
}

// ---- Rendering ----

void MpvVideo::render_update() {
    render_picture(session_->next_frame_is_new());
    report_arrived_seek_frame();
    report_opened();
}

void MpvVideo::render_picture(bool new_frame) {
    mpv_render_context* context = session_->render_context();
    if (!context)
        return;
    if (!video_size_known()) {
        // No size yet: let mpv consume the frame; it is drawn once the size arrives.
        session_->skip_frame();
        return;
    }
    if (!draw(context))
        return;
    if (new_frame)
        seek_.frame_drawn();
    if (opening_.first_frame_pending())
        qCDebug(video_log) << "first frame rendered";
    follow(opening_.frame_drawn());
    update(shown_picture_rect());
    drawn_frame_unreported_ = true;
    report_drawn_frame();
    emit picture_rendered();
}

// After a change of scale (the window went to another screen) the picture is drawn again at
// the new size: the same frame, so nothing is reported for it.
void MpvVideo::scale_changed() {
    mpv_render_context* context = session_->render_context();
    if (context && drawn_at_other_scale() && draw(context))
        update();
}

// A seek's frame is reported as soon as its picture has been drawn and mpv has said the seek
// is done, not at the next tick, with mpv's position of the frame: one that mpv reported
// after it said the seek was done (before that it reports the seek's target). When none has
// come yet (and none may come: a seek can end where the one before it aimed), the position
// is asked for, without waiting: this thread renders, and mpv's core may wait for a render.
void MpvVideo::report_arrived_seek_frame() {
    if (!session_->running())
        return;
    switch (seek_.next_step()) {
    case SeekTracker::Next::nothing:
        break;
    case SeekTracker::Next::report:
        raise_position_change();
        break;
    case SeekTracker::Next::ask_position:
        session_->get_double("time-pos", tagged_reply(seek_.current_seek(), reply_seek_position));
        break;
    }
}

void MpvVideo::handle_seek_position(const mpv_event& event) {
    const std::optional<double> position = double_of(event);
    // Without an answer the tick reports the position once mpv does.
    if (seek_.position_read(number_of(event.reply_userdata), position.has_value()))
        position_ = position;
}

// ---- The 50 ms tick ----

void MpvVideo::tick() {
    close_if_cut_short();
    if (opening_.stage() == OpenTracker::Stage::counting)
        count_frames();
    follow(opening_.tick());
    seek_.tick();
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
           seek_.in_flight() || seek_.unreported() || pending_open_change_ ||
           pending_play_change_ || position_unreported;
}

// The file has opened since the last report (its first frame drawn, its frames counted): the
// tick's reports are made at once, so that the position names a frame on the screen and the
// frame counter is painted with the picture.
void MpvVideo::report_opened() {
    if (!pending_open_change_ || open_state_ != OpenState::open)
        return;
    raise_position_change();
    raise_open_state_change();
    raise_play_state_change();
    raise_picture_size_change();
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
    if (open_state_ != OpenState::open || seek_.holds_position() || !position_)
        return;
    const bool moved = !last_position_ || *last_position_ != *position_;
    const std::uint32_t frame = moved ? frame_at(*position_) : current_frame_;
    // A changed frame count is reported like a move, so that what shows the count follows.
    const bool recounted = count_frames_reached(frame);
    // A seek to a frame that is not there (past the real end of a video whose header claims
    // more frames) ends where the video stood: reported all the same once mpv has had time
    // to report any move, so that whoever waits for the seek's report is not held for good.
    if (!moved && !recounted && !seek_.landed_in_place())
        return;
    const double old_seconds = last_position_.value_or(0.0);
    const std::uint32_t old_frame = current_frame_;
    last_position_ = position_;
    drawn_frame_unreported_ = false;
    current_frame_ = frame;
    seek_.reported();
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

std::uint32_t MpvVideo::frame_after_seek() const {
    return seek_.target().value_or(current_frame_);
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
    if (!pending_play_change_ || seek_.holds_play_state())
        return;
    const auto [old_state, new_state] = *pending_play_change_;
    pending_play_change_.reset();
    reported_play_state_ = new_state;
    if (events().play_state_change)
        events().play_state_change(old_state, new_state);
}

void MpvVideo::raise_picture_size_change() {
    // Only an open file has a picture; mpv may still hold the size of the one before.
    const bool known = open_state_ == OpenState::open && video_size_known();
    const std::pair<int, int> size =
        known ? std::pair(video_size().width(), video_size().height()) : std::pair(0, 0);
    if (size == reported_picture_size_)
        return;
    reported_picture_size_ = size;
    if (events().picture_size_change)
        events().picture_size_change(size.first, size.second);
}

} // namespace quillon
