// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the real quillon-video program from outside, as a user would: a private Xvfb
// display, a tutorial folder made for the test, keys and mouse through xdotool, the window
// caption through xdotool, and the picture through an `import` screenshot, from which the
// frame number of a frame-numbered test video is read. Every process started here is ended
// when its owner goes out of scope, also when a test fails half-way (and, should the test
// program itself die, by the parent-death signal).

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::testing {

using namespace std::chrono_literals;

struct ToolResult {
    bool finished = false; // started and ended within the time allowed
    int exit_code = -1;
    QByteArray output; // standard output only
};

// An X server of its own on a display number that no other server holds. Parallel test
// programs each get their own: Xvfb's lock file decides who owns a number.
class XvfbDisplay {
public:
    // A screen of screen_size pixels; throws std::runtime_error when no server could be
    // started.
    explicit XvfbDisplay(QSize screen_size = {1280, 1024});
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    const QString& name() const { return name_; } // ":N"
    bool running() const;
    // The test program's environment with DISPLAY set to this display, Qt on xcb, none of
    // the host desktop's look (remove_desktop_look), and the variables set with set_variable.
    QProcessEnvironment environment() const;
    // A variable for every program started on this display from now on (QT_SCALE_FACTOR).
    void set_variable(const QString& name, const QString& value);
    // Runs a tool on this display with its arguments as a list (never through a shell).
    ToolResult run(const QString& tool, const QStringList& arguments,
                   std::chrono::milliseconds timeout = 10s) const;
    // The id of the first visible window whose name matches the pattern, once one shows;
    // empty when none shows in time. A search that fails because a window went away while
    // it was read (xdotool then ends with BadWindow) is tried again.
    QString find_window(const QString& name_pattern, std::chrono::milliseconds timeout) const;

private:
    bool try_display(int number);

    std::unique_ptr<QProcess> server_;
    QString name_;
    QSize screen_size_;
    QProcessEnvironment variables_;
};

// A tutorial folder in a fresh temporary directory (under $QUILLON_TEST_TMP when set):
// the built program, a video, the notes and the no-codec page, each added on request.
class ProgramFolder {
public:
    // folder_name is the last part of the path; it may contain blanks.
    explicit ProgramFolder(const QString& folder_name = QStringLiteral("tutorial"));

    // The folder, ending in '/'.
    QString path() const { return path_; }
    // The temporary directory that holds the folder (a place outside the tutorial).
    QString parent_path() const { return root_.path(); }

    // Copies <build>/quillon-video into the folder.
    void add_program();
    // Copies a video of the test_videos fixture (<build>/test-videos/<name>) as the video.
    void add_test_video(const QString& name);
    void write_file(const QString& name, const QByteArray& content);
    // Copies every file of another folder (a tutorial made by the build) into this one.
    void copy_files_of(const QString& folder);
    // video_notes.htm with one short note per anchor name, in the order given.
    void write_notes(const std::vector<QString>& anchors);

private:
    QTemporaryDir root_;
    QString path_;
};

// Polls condition every 50 ms until it holds (true) or the time is up (false).
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The text of the player window's caption while paused: "    Quillon  video  -  paused  at
// frame  N" gives N; any other text gives nullopt.
std::optional<int> paused_frame_in_caption(const QString& caption);

inline const QString player_caption = QStringLiteral("    Quillon  video");
inline const QString playing_caption = QStringLiteral("    Quillon  video  -  playing");

// Children end with the test program, however it ends.
void end_with_parent(QProcess& process);
// Ends a process politely, then firmly.
void end_process(QProcess& process);
// Starts a copy of the program with its output (both channels) kept in log_path: a pipe
// nobody reads fills up. Throws if it does not start.
void start_logged_program(QProcess& process, const QProcessEnvironment& environment,
                          const QString& working_folder, const QString& log_path,
                          const QString& executable, const QStringList& arguments);
// A log file's text; empty if there is none.
QString read_log(const QString& path);

// One run of the program in a tutorial folder, on a display.
class RunningProgram {
public:
    // Starts folder/quillon-video with working_folder as its current folder (the folder's
    // parent when empty, so that nothing depends on starting it from its own folder) and the
    // arguments given. program, when given, is started instead of folder/quillon-video.
    RunningProgram(const XvfbDisplay& display, const ProgramFolder& folder,
                   const QString& working_folder = {}, const QStringList& arguments = {},
                   const QString& program = {});
    ~RunningProgram(); // ends the program
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool running() const;
    qint64 process_id() const;
    // What the program wrote to its standard output and error so far.
    QString log() const;

    // Waits for the player window (visible, caption beginning with the player's title) and
    // remembers it; false when it does not appear or the program ends first.
    bool wait_for_window(std::chrono::milliseconds timeout = 60s);
    const QString& window_id() const { return window_; }
    QString caption() const;
    // Polls the caption until accept(caption) holds; returns the last caption read and
    // whether it was accepted.
    std::pair<QString, bool> wait_for_caption(const std::function<bool(const QString&)>& accept,
                                              std::chrono::milliseconds timeout = 10s) const;
    // Waits until the caption says paused at a frame accepted by accept; that frame.
    std::optional<int> wait_for_paused_frame(const std::function<bool(int)>& accept,
                                             std::chrono::milliseconds timeout = 10s) const;
    std::optional<int> wait_for_paused_frame(int frame,
                                             std::chrono::milliseconds timeout = 10s) const;

    // The window's client area (no window manager: the window is all client area).
    QSize window_size() const;
    QImage screenshot() const;
    // The frame number shown by a frame-numbered test video, read from a screenshot with the
    // picture at the client area's top-left corner.
    std::optional<int> shown_frame() const;
    // Polls screenshots until the picture shows frame (painting may trail the caption).
    std::optional<int> wait_for_shown_frame(int frame,
                                            std::chrono::milliseconds timeout = 3s) const;

    // The keyboard focus goes to the player window (without a window manager nobody else
    // gives it). Whether the program took it by itself: has_keyboard_focus().
    void focus() const;
    bool has_keyboard_focus() const;
    // xdotool key names: "Right", "shift+Next", "0xff6a".
    void key(const QString& keys) const;
    void key_down(const QString& keys) const;
    void key_up(const QString& keys) const;
    // Window-relative pointer actions; button 1 left, 3 right, 4 wheel up, 5 wheel down.
    void move_pointer(QPoint at) const;
    void click(QPoint at, int button = 1) const;
    void press(QPoint at, int button = 1) const;
    void release(QPoint at, int button = 1) const;
    // Moves the pointer to at, lets the program see it there, then presses and releases the
    // left button at once, with nothing between them (as a touchpad tap does).
    void tap(QPoint at) const;
    // Turns the wheel at a point by notches (positive: down, toward the user) with a
    // modifier key ("shift", "ctrl") held, or none.
    void wheel(QPoint at, int notches, const QString& modifier = {}) const;
    // Presses at from, moves to to in steps, and releases.
    void drag(QPoint from, QPoint to, int button = 1) const;

    // Ids of the mapped override-redirect windows on the display (popup menus and the like).
    QStringList popup_windows() const;

    // Asks the player window to close, as its close box does; false when it cannot be asked.
    bool close_window() const;
    // Waits for the program to end by itself; its exit code when it returned from main
    // normally in time, nullopt when it still runs or was ended by a signal.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 30s);

private:
    ToolResult xdotool(const QStringList& arguments) const;

    const XvfbDisplay& display_;
    std::unique_ptr<QProcess> process_;
    QString log_path_;
    QString window_;
};

// Where the player window's own controls are, by its layout rules, for a client area of
// the given size: the bottom strip keeps its distance to the bottom edge, the buttons on the
// right keep theirs to the right edge, and the position slider stretches between them.
struct PlayerLayout {
    explicit PlayerLayout(QSize client);

    QPoint play_button() const;
    QPoint jump_button() const;
    QPoint reset_button() const;
    QPoint notes_button() const;
    QPoint options_button() const;
    QPoint help_button() const;
    // A point on the position slider's groove at a fraction from 0 (left end) to 1.
    QPoint slider_at(double fraction) const;
    // A point on the picture of a 640x400 test video, clear of the notes window.
    QPoint picture() const { return {320, 300}; }

    QSize client;
};

// Videos of the test_videos fixture (tests/platform/video.cmake) with their frame counts.
struct NumberedVideo {
    const char* name;
    int frames;
};
inline constexpr NumberedVideo intra_video{"intra.avi", 300};
inline constexpr NumberedVideo short_video{"short.avi", 25};

// A GoogleTest fixture: one display shared by the tests of a suite, and the start of the
// program with the waits every black-box test begins with.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static const XvfbDisplay& display() { return *display_; }
    // A variable of the environment the suite's programs start with (see set_variable).
    static void set_display_variable(const QString& name, const QString& value) {
        display_->set_variable(name, value);
    }
    // Whether a program that showed no window could not reach the test's X server.
    static bool lost_the_display(const RunningProgram& program);

    // A folder with the program, a video (none when name is null) and notes.
    static std::unique_ptr<ProgramFolder>
    make_tutorial(const char* video_name, const std::vector<QString>& anchors,
                  const QString& folder_name = QStringLiteral("tutorial"));
    // Starts the program and waits for its window; a failure is recorded and nullptr returned
    // when it does not come.
    static std::unique_ptr<RunningProgram> start(const ProgramFolder& folder,
                                                 const QString& working_folder = {},
                                                 const QStringList& arguments = {},
                                                 const QString& program = {});
    // start(), then waits for the video to stand open at frame 0 and gives the window the
    // keyboard focus.
    static std::unique_ptr<RunningProgram> start_open(const ProgramFolder& folder,
                                                      const QString& working_folder = {},
                                                      const QStringList& arguments = {},
                                                      const QString& program = {});

private:
    static inline std::unique_ptr<XvfbDisplay> display_;
};

// A fixture whose tests each start the program on a screen of their own.
class OwnScreenTest : public ProgramTest {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

    // The program on a new screen of that size (at that QT_SCALE_FACTOR, if one is given),
    // its video open at frame 0 and its window focused; null, with the failure added, if it
    // did not get there.
    std::unique_ptr<RunningProgram> start_on_screen(QSize size, const ProgramFolder& folder,
                                                    const QString& scale = {});

private:
    std::unique_ptr<XvfbDisplay> screen_;
};

} // namespace quillon::testing
