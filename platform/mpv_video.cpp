// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_video.h"

#include "platform/logging.h"
#include "platform/messages.h"
#include "platform/mpv_library.h"
#include "platform/mpv_log.h"
#include "platform/mpv_replies.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quillon {

namespace {

constexpr int tick_interval_ms = 50;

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
    if (at_end_ || frame_after_seek() + 1 >= numbering_.frame_count()) {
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
    const std::uint32_t count = numbering_.frame_count();
    if (open_state_ != OpenState::open || count == 0 || frame > count)
        return;
    // Frame n is one past the last: never ask mpv for a time beyond the video.
    const std::uint32_t target = std::min(frame, count - 1);
    seek_exact(numbering_.seek_time(target), target);
    note_play_state();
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
        // The size may come after the first frame, which then has to be drawn now. Without
        // such a frame nothing is drawn: mpv would draw black (the new file has no frame yet),
        // which is no frame of the file and must not count as its first.
        if (video_size_known() && std::exchange(frame_awaiting_size_, false))
            render_picture();
        break;
    }
    default:
        break;
    }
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
        frame_awaiting_size_ = frame_awaiting_size_ || new_frame;
        return;
    }
    if (!draw(context))
        return;
    const bool seek_waits = seek_.in_flight();
    // The last frame drawn again (a redraw, perhaps of the file before) is no new picture:
    // it neither ends a seek nor opens a file.
    if (new_frame) {
        seek_.frame_drawn();
        if (opening_.first_frame_pending())
            qCDebug(video_log) << "first frame rendered";
        follow(opening_.frame_drawn());
    }
    show_drawn_picture(new_frame && seek_waits ? PictureUpdate::at_once
                                               : PictureUpdate::with_report);
    drawn_frame_unreported_ = true;
    report_drawn_frame();
    emit picture_rendered();
}

// A frame a seek waits for goes to the screen at once, in a paint of its own: what its report
// changes (the frame counter, the slider, the notes following the new frame) is painted after
// it, and its picture never waits for them. Any other frame (playback) is painted at the next
// pass, together with what its position changes.
void MpvVideo::show_drawn_picture(PictureUpdate when) {
    if (when == PictureUpdate::at_once)
        repaint(shown_picture_rect());
    else
        update(shown_picture_rect());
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
    const std::uint32_t frame = moved ? numbering_.frame_at(*position_) : current_frame_;
    // A changed frame count is reported like a move, so that what shows the count follows.
    const bool recounted = numbering_.count_reached(frame, at_end_);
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
