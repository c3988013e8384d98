// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video component on libmpv: the picture panel, with a libmpv session behind it, the
// opening of files and exact seeks followed by their trackers. mpv runs paused after opening,
// keeps the last frame at the end, and every command is asynchronous; a 50 ms timer turns
// what mpv reported into the component's events, and rests while nothing can change. A report
// names a frame only once its picture has been drawn: the first frame of a file opened, the
// frame of a seek (whose picture is also painted on the panel before the report).

#include "platform/frame_numbering.h"
#include "platform/frame_timeline.h"
#include "platform/mpv_session.h"
#include "platform/open_tracker.h"
#include "platform/picture_panel.h"
#include "platform/seek_tracker.h"
#include "platform/video_component.h"
#include "platform/video_file.h"
#include "platform/video_unavailable.h"

#include <QByteArray>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct mpv_event;
struct mpv_event_property;

namespace quillon {

// How the video file reaches libmpv: opened and judged here (a regular file inside its
// folder) and handed over as a descriptor, or (tests of libmpv's own refusals) by name.
enum class VideoFileRule { judged_descriptor, names_to_libmpv };

class MpvVideo : public PicturePanel, public VideoComponent {
    Q_OBJECT

public:
    // Brings libmpv up at once. Throws VideoUnavailable when it cannot be brought up.
    explicit MpvVideo(QWidget* parent = nullptr);

    // libmpv loaded and brought up on a worker thread, which then preloads preload_path
    // (see preload(); nothing when it is empty). The component is usable at once: it takes the
    // player over when the worker is done, or waits for it when a command first needs mpv.
    // When libmpv cannot be brought up, unavailable() is emitted and commands do nothing.
    struct BackgroundStart {
        std::string preload_path;
    };
    explicit MpvVideo(BackgroundStart start, QWidget* parent = nullptr);
    ~MpvVideo() override;

    OpenState open_state() const override { return open_state_; }
    PlayState play_state() const override;

    // path: the file's name as the system spells it (bytes, not necessarily UTF-8).
    void set_file_name(const std::string& path) override { file_name_ = path; }
    std::string file_name() const override { return file_name_; }
    void open() override;
    std::string open_failure() const override { return open_failure_; }
    // Starts loading path (paused, nothing shown, no event raised) ahead of an open() of the
    // same file, which then takes the load over as it stands, with the events it held back.
    // An open() of another file loads that one as usual.
    void preload(const std::string& path);

    // No sound for the files opened from now on: no audio track is chosen, so no audio
    // device is opened (for reading a video's facts, as the notes checker does).
    void leave_sound_out();

    void play() override;
    void pause() override;
    void stop() override;
    void seek_to_frame(std::uint32_t frame) override;

    std::uint32_t frame_count() const override { return numbering_.frame_count(); }
    std::uint32_t current_frame() const override { return current_frame_; }
    std::uint32_t picture_at_or_before(std::uint32_t frame) const override {
        return numbering_.picture_at_or_before(frame);
    }

    double rate() const override { return rate_; }
    void set_rate(double rate) override;

    // libmpv's counts of frames dropped by the video output and by the decoder, and of frames
    // shown late, for the current file (-1 where libmpv has no count).
    struct FrameCounters {
        std::int64_t dropped = -1;
        std::int64_t decoder_dropped = -1;
        std::int64_t delayed = -1;
    };
    FrameCounters frame_counters() const;

    // Only for tests of libmpv's own refusals: hands libmpv the file's name, unjudged, in
    // place of the descriptor of a regular file of the folder.
    void turn_off_file_rule_for_tests() { file_rule_ = VideoFileRule::names_to_libmpv; }

    // Whether libmpv has been found unavailable: takes over a background start that has
    // finished, but never waits for one under way.
    bool found_unavailable() { return session_->found_unavailable(); }
    // Why libmpv is unavailable, in the loader's or libmpv's words (empty until it is found so).
    const QString& unavailable_reason() const { return session_->unavailable_reason(); }

    // Whether the component polls mpv; it stops while nothing can change (paused, closed).
    bool polling() const { return tick_timer_.isActive(); }

signals:
    // libmpv could not be brought up by a background start (emitted once, from the event
    // loop, never from within a command); reason says why.
    void unavailable(const QString& reason);

protected:
    void scale_changed() override;

private:
    MpvSession::Handlers session_handlers();
    void start_ticking();

    void handle_event(const mpv_event& event);
    void events_handled();
    void handle_property(std::uint64_t id, const mpv_event_property& property);
    void follow(OpenTracker::Step step);
    std::uint64_t begin_preload(const std::string& path);
    void follow_preload();
    void fail_opening(const QString& why);
    void reset_for_open(bool keep_reported_facts);
    void handle_load_reply(const mpv_event& event);
    void handle_end_file(const mpv_event& event);
    void handle_open_fact(const mpv_event& event);
    void read_open_facts();
    void count_frames();
    void start_scan(const QByteArray& path);
    bool scan_pending() const;
    void handle_command_reply(const mpv_event& event);

    void render_update();
    // new_frame: not the last frame drawn again (a new frame can end a seek).
    void render_picture(bool new_frame = true);
    enum class PictureUpdate { at_once, with_report };
    void show_drawn_picture(PictureUpdate when);

    void tick();
    void close_if_cut_short();
    void keep_ticking();
    bool ticks_needed() const;
    void raise_position_change();
    void report_opened();
    void report_drawn_frame();
    void report_arrived_seek_frame();
    void handle_seek_position(const mpv_event& event);
    void raise_open_state_change();
    void raise_play_state_change();
    void raise_picture_size_change();
    std::uint32_t frame_after_seek() const;

    void change_open_state(OpenState state);
    void note_play_state();

    void command(std::initializer_list<const char*> arguments, std::uint64_t reply = 0);
    void set_pause(bool paused);
    void set_speed(double speed);
    void seek_exact(double seconds, std::optional<std::uint32_t> target);

    QTimer tick_timer_;
    std::unique_ptr<MpvSession> session_;

    std::string file_name_;
    OpenState open_state_ = OpenState::closed;
    PlayState reported_play_state_ = PlayState::stopped;
    std::optional<std::pair<OpenState, OpenState>> pending_open_change_;
    std::optional<std::pair<PlayState, PlayState>> pending_play_change_;

    OpenTracker opening_;
    // The file of a load started by preload() that no open() has taken over yet.
    QByteArray preloaded_path_;
    // What mpv is told to load for the preloaded file (its descriptor's address).
    QByteArray preload_target_;
#ifdef QUILLON_WITHOUT_VIDEO_RULE
    VideoFileRule file_rule_ = VideoFileRule::names_to_libmpv; // a test build: the kernel's alone
#else
    VideoFileRule file_rule_ = VideoFileRule::judged_descriptor;
#endif
    // The file of the latest load, watched for being cut short while open.
    VideoFileWatch watched_file_;
    // Why the latest open ended closed, for the user; empty when it did not or says nothing.
    std::string open_failure_;

    // The pictures of the file being opened, read on a worker thread while mpv opens it;
    // the frames are numbered once both are done.
    std::shared_ptr<std::atomic<bool>> scan_cancel_;
    std::future<std::optional<ScannedVideo>> scan_;
    FrameNumbering numbering_;
    std::uint32_t current_frame_ = 0;
    double rate_ = 1.0;

    // What mpv reported.
    std::optional<double> position_;
    std::optional<double> last_position_;
    bool paused_ = true;
    bool at_end_ = false;
    bool stopped_ = true;
    int pause_sets_in_flight_ = 0;

    SeekTracker seek_;
    std::pair<int, int> reported_picture_size_{0, 0};
    // A frame drawn while playing whose position has not been reported yet.
    bool drawn_frame_unreported_ = false;
    // A new frame came before the picture's size and was let go undrawn: drawn once the size
    // is known.
    bool frame_awaiting_size_ = false;
};

} // namespace quillon
