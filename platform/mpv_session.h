// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One libmpv player with a software render context: created with the component's options
// (paused after opening, the last frame kept at the end, exact seeks, nothing of mpv's own in
// the way), the properties the component follows observed, and mpv's wake-ups turned into
// calls on the user-interface thread. It is brought up at once or on a worker thread, which
// may start loading a file meanwhile; the first command that needs mpv waits for it.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace quillon {

// Ids of the observed properties.
enum class MpvProperty : std::uint64_t {
    time_pos = 1,
    pause,
    eof_reached,
    dwidth,
    dheight,
};

class MpvSession {
public:
    // Called on the user-interface thread: each event mpv queued, then events_done once the
    // queue is empty; render_ready when mpv has a new frame to render.
    struct Handlers {
        std::function<void(const mpv_event&)> event;
        std::function<void()> events_done;
        std::function<void()> render_ready;
        // A background start found libmpv unavailable; reason says why (posted, never called
        // from within a command).
        std::function<void(const QString& reason)> unavailable;
    };

    // Brings libmpv up at once (throws VideoUnavailable), or on a worker thread that then
    // loads load_target (when not empty) with the reply tag load_reply. The calls go through
    // context, which must outlive the session.
    struct Start {
        bool in_background = false;
        std::string load_target;
        std::uint64_t load_reply = 0;
    };
    MpvSession(QObject& context, Handlers handlers, Start start);
    ~MpvSession();
    MpvSession(const MpvSession&) = delete;
    MpvSession& operator=(const MpvSession&) = delete;

    // The player is there, or has been waited for (true), or libmpv is unavailable (false).
    bool ready();
    // Whether the player is there now, without waiting.
    bool running() const { return handle_ != nullptr; }
    // Takes over a background start that has finished; never waits for one under way.
    bool found_unavailable();
    const QString& unavailable_reason() const { return unavailable_reason_; }

    // Asynchronous requests; their replies come as events tagged with reply. They wait for a
    // background start (except set_double_if_running), and do nothing without a player.
    void command(std::initializer_list<const char*> arguments, std::uint64_t reply);
    void set_flag(const char* name, bool value, std::uint64_t reply);
    void set_string(const char* name, const char* value, std::uint64_t reply);
    void set_double(const char* name, double value, std::uint64_t reply);
    // Only when the player is already there.
    void set_double_if_running(const char* name, double value, std::uint64_t reply);
    void get_double(const char* name, std::uint64_t reply);
    // A property read at once; -1 when mpv has no value.
    std::int64_t read_int(const char* name) const;

    // The render context, while there is a player.
    mpv_render_context* render_context() const { return render_.get(); }
    // Whether the frame mpv has for rendering is a new one, not the last one again (as mpv
    // draws when a seek starts).
    bool next_frame_is_new() const;
    // Lets mpv consume a frame without drawing it (no picture size yet).
    void skip_frame();

private:
    struct HandleDeleter {
        void operator()(mpv_handle* handle) const;
    };
    struct RenderContextDeleter {
        void operator()(mpv_render_context* context) const;
    };
    struct Player {
        std::unique_ptr<mpv_handle, HandleDeleter> handle;
        std::unique_ptr<mpv_render_context, RenderContextDeleter> render;
    };
    static Player start_player(const std::string& load_target, std::uint64_t load_reply);
    static void observe_properties(mpv_handle* handle);
    static std::unique_ptr<mpv_render_context, RenderContextDeleter>
    create_render_context(mpv_handle* handle);

    void use_player(Player player);
    void take_over_started_player();
    void connect_callbacks();
    void post_drain_events();
    void post_render_update();
    void drain_events();
    void render_update();

    QObject& context_;
    Handlers handlers_;
    std::unique_ptr<mpv_handle, HandleDeleter> handle_;
    std::unique_ptr<mpv_render_context, RenderContextDeleter> render_;
    // A background start: the worker and the player it brings up, until taken over.
    std::future<Player> started_player_;
    std::thread starter_;
    bool unavailable_ = false;
    QString unavailable_reason_;
    std::atomic<bool> events_posted_{false};
    std::atomic<bool> render_posted_{false};
};

} // namespace quillon
