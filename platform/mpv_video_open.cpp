// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The video component's opening of files: the file judged and handed to mpv, a preload taken
// over, the open tracker's steps carried out, the frames numbered.
#include "platform/mpv_video.h"

#include "platform/logging.h"
#include "platform/messages.h"
#include "platform/mpv_library.h"
#include "platform/mpv_replies.h"
#include "platform/video_file.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <chrono>

namespace quillon {

namespace {

QString undecodable_sentence() {
    return QStringLiteral(
        "The video cannot be played: it is damaged, or not a video this player can decode.");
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
    numbering_.clear();
    change_open_state(OpenState::closed);
    // The change is raised at a tick, which no command to mpv may have started.
    keep_ticking();
}

// What belongs to the file opened before. A preloaded file keeps what mpv has reported
// about it (position, end), which mpv does not report again.
void MpvVideo::reset_for_open(bool keep_reported_facts) {
    numbering_.clear();
    if (!keep_reported_facts) {
        position_.reset();
        at_end_ = false;
        frame_awaiting_size_ = false;
    }
    last_position_.reset();
    seek_.reset();
    stopped_ = true;
    expect_first_picture();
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

// The facts from mpv are in; once the scan is too (else at a later tick), the frames are
// counted.
void MpvVideo::count_frames() {
    if (scan_pending())
        return;
    std::optional<ScannedVideo> scanned = scan_.valid() ? scan_.get() : std::nullopt;
    // Some containers (fragmented MP4) seek by decoding times: an exact seek then starts
    // from a key frame early enough for the pictures that B-frames put later.
    session_->set_double("hr-seek-demuxer-offset", scanned ? scanned->reorder_delay : 0.0,
                         reply_ignored);
    const OpenTracker::Facts& facts = opening_.facts();
    if (!numbering_.number(std::move(scanned), facts.duration.value_or(0.0),
                           facts.frame_rate.value_or(0.0))) {
        // Not a video with frames: give it up.
        fail_opening(undecodable_sentence());
        command({"stop"}, reply_stop);
        return;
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

} // namespace quillon
