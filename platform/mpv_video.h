// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The video component on libmpv: a black panel (1008x620 until the player sizes it) that
// shows the picture at its own size in the top-left corner, software-rendered by mpv into an
// image on the user-interface thread. mpv runs paused after opening, keeps the last frame at
// the end, and every command is asynchronous; a 50 ms timer turns what mpv reported into the
// component's events, and rests while nothing can change.

#include "platform/frame_timeline.h"
#include "platform/video_component.h"
#include "platform/video_file.h"
#include "platform/video_unavailable.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct mpv_event_property;

namespace quillon {

// How the video file reaches libmpv: opened and judged here (a regular file inside its
// folder) and handed over as a descriptor, or (tests of libmpv's own refusals) by name.
enum class VideoFileRule { judged_descriptor, names_to_libmpv };

class MpvVideo : public QWidget, public VideoComponent {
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
    ReadyState ready_state() const override { return ReadyState::complete; }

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

    std::uint32_t frame_count() const override { return frame_count_; }
    std::uint32_t current_frame() const override { return current_frame_; }
    std::uint32_t picture_at_or_before(std::uint32_t frame) const override;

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
    bool found_unavailable();
    // Why libmpv is unavailable, in the loader's or libmpv's words (empty until it is found so).
    const QString& unavailable_reason() const { return unavailable_reason_; }

    // Whether the component polls mpv; it stops while nothing can change (paused, closed).
    bool polling() const { return tick_timer_.isActive(); }

    // The last frame rendered (null before the first); its pixels change at the next render.
    const QImage& picture() const { return picture_; }

    // Every mouse press on the component, any button, after a left click has played or paused.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> on_mouse_down;
    // The component received the keyboard focus.
    std::function<void()> on_enter;

signals:
    // A new picture() is ready.
    void picture_rendered();
    // The picture of the file opened last has been painted on the panel for the first time.
    void first_picture_shown();
    // libmpv could not be brought up by a background start (emitted once, from the event
    // loop, never from within a command); reason says why.
    void unavailable(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct HandleDeleter {
        void operator()(mpv_handle* handle) const;
    };
    struct RenderContextDeleter {
        void operator()(mpv_render_context* context) const;
    };
    struct BufferDeleter {
        void operator()(unsigned char* buffer) const;
    };

    // A player ready for use: libmpv created with the component's options, its render
    // context, the properties observed.
    struct Player {
        std::unique_ptr<mpv_handle, HandleDeleter> handle;
        std::unique_ptr<mpv_render_context, RenderContextDeleter> render;
    };
    static Player start_player(const QByteArray& preload_path, std::uint64_t load_reply);
    static void observe_properties(mpv_handle* handle);
    static std::unique_ptr<mpv_render_context, RenderContextDeleter>
    create_render_context(mpv_handle* handle);

    void set_up_panel();
    void start_ticking();

    void use_player(Player player);
    void connect_callbacks();
    bool player_ready();
    void take_over_started_player();
    std::uint64_t begin_preload(const std::string& path);

    void post_drain_events();
    void post_render_update();
    void drain_events();
    void handle_event(const mpv_event& event);
    void handle_property(std::uint64_t id, const mpv_event_property& property);
    void follow_opening();
    bool take_over_preload(const QByteArray& path);
    void follow_preload();
    void fail_opening(const QString& why);
    void reset_for_open(bool keep_reported_facts);
    void handle_load_reply(const mpv_event& event);
    void handle_end_file(const mpv_event& event);
    void handle_open_fact(std::uint64_t reply, const mpv_event& event);
    void finish_opening();
    void start_scan(const QByteArray& path);
    bool scan_pending() const;
    void finish_opening_after_scan();
    std::uint32_t frame_at(double seconds) const;
    void handle_command_reply(const mpv_event& event);
    void handle_playback_restart();

    void render_update();
    bool next_frame_is_new() const;
    // new_frame: not the last frame drawn again (a new frame can end a seek).
    void render_picture(bool new_frame = true);
    QSize rendered_picture_size() const;
    bool draw_picture();
    void redraw_for_scale();
    void ensure_picture_buffer(int width, int height);
    void note_frame_rendered();

    void tick();
    void close_if_cut_short();
    void picture_pressed(const QMouseEvent& event);
    void keep_ticking();
    bool ticks_needed() const;
    void release_stuck_seek();
    void raise_position_change();
    void report_drawn_frame();
    void report_arrived_seek_frame();
    void handle_seek_position(const mpv_event& event);
    void raise_open_state_change();
    void raise_play_state_change();
    void raise_picture_size_change();
    bool count_frames_reached(std::uint32_t frame);
    bool seek_landed_in_place();
    std::uint32_t frame_after_seek() const;
    bool restart_holds_play_state();

    void change_open_state(OpenState state);
    void note_play_state();
    bool picture_contains(QPoint point) const;
    // Where the picture is painted on the panel (empty while none is shown).
    QRect shown_picture_rect() const;

    void command(std::initializer_list<const char*> arguments, std::uint64_t reply = 0);
    void set_pause(bool paused);
    void set_speed(double speed);
    void seek_exact(double seconds);

    std::unique_ptr<mpv_handle, HandleDeleter> mpv_;
    std::unique_ptr<mpv_render_context, RenderContextDeleter> render_;
    // A background start: the worker and the player it brings up, until taken over.
    std::future<Player> started_player_;
    std::thread starter_;
    bool unavailable_ = false;
    QString unavailable_reason_;
    std::atomic<bool> events_posted_{false};
    std::atomic<bool> render_posted_{false};
    QTimer tick_timer_;

    std::string file_name_;
    OpenState open_state_ = OpenState::closed;
    PlayState reported_play_state_ = PlayState::stopped;
    std::optional<std::pair<OpenState, OpenState>> pending_open_change_;
    std::optional<std::pair<PlayState, PlayState>> pending_play_change_;

    // Opening: loads asked for, mpv's playlist entries (the latest open's, the last started,
    // loaded and failed), and the facts an open needs.
    std::uint64_t loads_requested_ = 0;
    std::optional<std::int64_t> load_entry_;
    std::optional<std::int64_t> started_entry_;
    std::optional<std::int64_t> loaded_entry_;
    std::optional<std::int64_t> failed_entry_;
    std::optional<double> loaded_duration_;
    std::optional<double> loaded_fps_;
    int open_facts_missing_ = 0;
    // The file of a load started by preload() that no open() has taken over yet.
    QByteArray preloaded_path_;
    // What mpv is told to load for the preloaded file (its descriptor's address).
    QByteArray preload_target_;
    bool open_requested_ = false;
#ifdef QUILLON_WITHOUT_VIDEO_RULE
    VideoFileRule file_rule_ = VideoFileRule::names_to_libmpv; // a test build: the kernel's alone
#else
    VideoFileRule file_rule_ = VideoFileRule::judged_descriptor;
#endif
    // The file of the latest load, watched for being cut short while open.
    VideoFileWatch watched_file_;
    // Why the latest open ended closed, for the user; empty when it did not or says nothing.
    std::string open_failure_;
    // mpv gave the latest load no playlist entry.
    bool load_refused_ = false;

    // The pictures of the file being opened, read on a worker thread while mpv opens it;
    // opening finishes once both are done. Outside AVI the timeline numbers the frames.
    std::shared_ptr<std::atomic<bool>> scan_cancel_;
    std::future<std::optional<ScannedVideo>> scan_;
    bool awaiting_scan_ = false;
    std::optional<FrameTimeline> timeline_;
    // In AVI: the slots that hold a picture (empty when unknown).
    std::vector<std::uint32_t> picture_slots_;

    double duration_ = 0.0;
    double fps_ = 0.0;
    // The count reported (in AVI the last picture's slot + 1), which follows the frames
    // really reached, and the duration's count of slots, which with the duration gives the
    // frame at a position.
    std::uint32_t frame_count_ = 0;
    std::uint32_t timing_frames_ = 0;
    std::uint32_t current_frame_ = 0;
    double rate_ = 1.0;

    // What mpv reported.
    std::optional<double> position_;
    bool paused_ = true;
    bool at_end_ = false;
    bool stopped_ = true;
    int pause_sets_in_flight_ = 0;

    // A seek holds position changes back until its frame has been rendered: sent to mpv,
    // accepted by it, done (playback restarted); a frame drawn after acceptance ends it.
    enum class SeekStage { none, sent, acknowledged, restarted };
    SeekStage seek_stage_ = SeekStage::none;
    std::uint64_t seeks_issued_ = 0;
    bool rendered_since_acknowledged_ = false;
    int seek_ticks_ = 0;
    int ticks_at_restart_ = 0;
    std::optional<double> last_position_;
    // The frame that the last seek goes to, until its position has been reported.
    std::optional<std::uint32_t> seek_target_;
    // A seek whose position has not been reported yet, whether mpv has finished it, and
    // ticks since it finished.
    bool seek_unreported_ = false;
    bool seek_restarted_ = false;
    // The seek's frame has been drawn after mpv finished it; it is reported with a position
    // that mpv reported after finishing it, or else one asked for and read.
    bool seek_frame_arrived_ = false;
    bool position_after_restart_ = false;
    bool seek_position_asked_ = false;
    bool seek_position_read_ = false;
    int seek_unmoved_ticks_ = 0;
    // Play from the end restarts at frame 0; until that position is reported, the play-state
    // change waits.
    bool restarting_ = false;
    int restart_settle_ticks_ = 0;

    int video_width_ = 0;
    int video_height_ = 0;
    std::pair<int, int> reported_picture_size_{0, 0};
    // For the debug log of the start: no frame rendered since the last open.
    bool first_frame_pending_ = false;
    // A seek was asked for before the first frame of the file was drawn.
    bool first_frame_due_at_seek_ = false;
    bool first_picture_unshown_ = false;
    // A frame drawn while playing whose position has not been reported yet.
    bool drawn_frame_unreported_ = false;
    std::unique_ptr<unsigned char[], BufferDeleter> buffer_;
    std::size_t stride_ = 0;
    QImage picture_;
};

} // namespace quillon
