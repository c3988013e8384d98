// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Far seeks in the real program beside the mpv player, on an hour of 1280x720 15 fps screen
// recording with a keyframe every 300 frames (54,000 frames), as a user meets them: End,
// a drag of the position slider, Insert to the next note, a link of the notes to a far
// note, and Home. Each is timed from the input (sent with the XTEST extension, as a keyboard
// or mouse would send it) until the window shows
// the target frame's picture and, for our player, its caption names that frame. mpv (the
// command-line player, --vo=x11) gets the same keys bound to exact seeks to the same frames.
// The players run one at a time on one private Xvfb, in turns (ours, mpv, ours, ...), each
// run repeating every action; the medians over all runs and their ratio are printed.
//
// Usage: bench_far_seeks [--program PATH] [--runs N] [VIDEO]
//   --program  the quillon-video to time (default: the one of this build)
//   --runs     runs of each player (default 3)
//   VIDEO      a frame-numbered video of 54,000 frames (default: made once with
//              bench/make-bench-video.sh into bench-videos/ of the build folder)

#include "support/frame_code.h"
#include "support/program_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace quillon::testing;
using namespace std::chrono_literals;

constexpr int video_seconds = 3600;
constexpr int video_fps = 15;
constexpr int video_frames = video_seconds * video_fps;
constexpr int repeats_per_run = 3;
constexpr int action_timeout_ms = 15000;
// The notes: one at the start, the next half-way between two keyframes, one far beyond it.
constexpr int next_note_frame = 30150;
constexpr int far_note_frame = 45250;
// Where the slider drag stops, as a fraction of the slider's length, and how far from that
// fraction of the video the frame it stops at may lie: the groove's ends depend on the
// style, so the pixel dropped at is known only roughly (one pixel is about 57 frames).
constexpr double drag_stops = 0.7;
constexpr int drag_tolerance_frames = video_frames / 50;
constexpr int drag_expected_frame = int(drag_stops * (video_frames - 1) + 0.5);

enum class Row { end, drag, insert, link, home };
constexpr Row rows[] = {Row::end, Row::drag, Row::insert, Row::link, Row::home};

const char* row_label(Row row) {
    switch (row) {
    case Row::end:
        return "End (to the last frame)";
    case Row::drag:
        return "slider drag (to 70 %)";
    case Row::insert:
        return "Insert to the next note";
    case Row::link:
        return "link to a far note";
    case Row::home:
        return "Home (a keyframe)";
    }
    return "";
}

// Reads a window's picture and caption straight from the X server, fast enough to poll
// every millisecond.
class WindowReader {
public:
    WindowReader(const QString& display, const QString& window) : window_(window.toULong()) {
        x_ = XOpenDisplay(display.toLatin1().constData());
        if (!x_)
            throw std::runtime_error("cannot open the display " + display.toStdString());
        net_wm_name_ = XInternAtom(x_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(x_, "UTF8_STRING", False);
    }
    ~WindowReader() { XCloseDisplay(x_); }
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    // The frame number drawn into the picture at the window's top-left corner.
    std::optional<int> shown_frame() const {
        XImage* image = XGetImage(x_, window_, 0, 0, 640, 240, AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        std::optional<int> frame;
        if (image->bits_per_pixel == 32) {
            const QImage view(reinterpret_cast<const uchar*>(image->data), image->width,
                              image->height, image->bytes_per_line, QImage::Format_RGB32);
            frame = read_frame_number(view);
        }
        XDestroyImage(image);
        return frame;
    }

    QString caption() const {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        QString text;
        if (XGetWindowProperty(x_, window_, net_wm_name_, 0, 1024, False, utf8_, &type, &format,
                               &items, &left, &data) == Success &&
            data && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
        if (data)
            XFree(data);
        return text;
    }

private:
    Display* x_ = nullptr;
    Window window_;
    Atom net_wm_name_;
    Atom utf8_;
};

// Keys and the mouse, sent to the X server as a keyboard and mouse would send them: no
// process is started while an action is timed.
class Input {
public:
    explicit Input(const QString& display) {
        x_ = XOpenDisplay(display.toLatin1().constData());
        int event = 0, error = 0, major = 0, minor = 0;
        if (!x_ || !XTestQueryExtension(x_, &event, &error, &major, &minor))
            throw std::runtime_error("no XTEST on the display " + display.toStdString());
    }
    ~Input() { XCloseDisplay(x_); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // An X key name: "Home", "Insert", "l".
    void key(const char* name) const {
        const KeyCode code = XKeysymToKeycode(x_, XStringToKeysym(name));
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        XFlush(x_);
    }
    // To a point of a window (given by its id).
    void move(const QString& window, QPoint at) const {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(x_, window.toULong(), DefaultRootWindow(x_), at.x(), at.y(), &x, &y,
                              &child);
        XTestFakeMotionEvent(x_, DefaultScreen(x_), x, y, CurrentTime);
        XFlush(x_);
    }
    void button(bool down) const {
        XTestFakeButtonEvent(x_, 1, down ? True : False, CurrentTime);
        XFlush(x_);
    }

private:
    Display* x_ = nullptr;
};

struct Timing {
    double picture_ms = -1; // the picture showed the frame
    double done_ms = -1;    // and, for ours, the caption named it
    int frame = -1;
};

// Runs the input, then polls until the picture shows a frame that accept() takes (and, with
// needs_caption, the caption names it). With settle_ms, the frame must then stay for that
// long (a drag stops at a frame known only afterwards): the time is when it first came.
Timing time_action(const std::function<void()>& input, const WindowReader& reader,
                   const std::function<bool(int)>& accept, bool needs_caption, int settle_ms = 0) {
    QElapsedTimer clock;
    clock.start();
    input();
    Timing timing;
    while (clock.elapsed() < action_timeout_ms) {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const std::optional<int> shown = reader.shown_frame();
        if (shown && accept(*shown)) {
            if (timing.frame != *shown) {
                timing = {now, -1, *shown};
            }
            if (timing.done_ms < 0 &&
                (!needs_caption || paused_frame_in_caption(reader.caption()) == *shown))
                timing.done_ms = now;
        } else if (shown && timing.frame >= 0) {
            timing = {};
        }
        if (timing.done_ms >= 0 && now - timing.done_ms >= settle_ms)
            return timing;
        QThread::usleep(500);
    }
    return {};
}

struct Samples {
    std::map<Row, std::vector<double>> done;
    std::map<Row, std::vector<double>> picture;
    int failures = 0;
};

void record(Samples& samples, Row row, const Timing& timing, const char* player) {
    if (timing.done_ms < 0) {
        ++samples.failures;
        std::fprintf(stderr, "%s: %s did not reach its frame\n", player, row_label(row));
        return;
    }
    samples.done[row].push_back(timing.done_ms);
    samples.picture[row].push_back(timing.picture_ms);
}

// One player's actions, timed the same way for both players: until the picture shows the
// frame and, for ours, the caption names it too.
struct Actor {
    const Input& input;
    const WindowReader& reader;
    bool needs_caption;
    const char* player;
    Samples& samples;

    std::function<void()> key(const char* name) const {
        return [this, name] {
            input.key(name);
        };
    }
    void time(Row row, const std::function<void()>& act, int frame) const {
        const auto exactly = [frame](int shown) {
            return shown == frame;
        };
        record(samples, row, time_action(act, reader, exactly, needs_caption), player);
    }
    static void settle() { QThread::msleep(300); }
    void home() const {
        settle();
        time(Row::home, key("Home"), 0);
        settle();
    }
};

ToolResult xdotool(const XvfbDisplay& display, const QStringList& arguments) {
    return display.run(QStringLiteral("xdotool"), arguments);
}

// The first visible window of a process, or empty.
QString window_of(const XvfbDisplay& display, qint64 pid, const QString& not_this = {}) {
    const ToolResult found =
        xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid)});
    for (const QByteArray& line : found.output.split('\n')) {
        const QString id = QString::fromLatin1(line.trimmed());
        if (!id.isEmpty() && id != not_this)
            return id;
    }
    return {};
}

QByteArray notes_page() {
    // Each note is a heading and a long link that fills the notes window below it, so that
    // a click below the heading lands on the link whichever note the notes stand at.
    const struct {
        QByteArray name;
        QByteArray link;
    } notes[] = {{"00000_0", "#45250_b"}, {"30150_a", "#00000_0"}, {"45250_b", "#00000_0"}};
    QByteArray html = "<html><head><title>Far seeks</title></head><body>\n";
    for (const auto& note : notes) {
        html += "<h3><a name=\"" + note.name + "\">Note " + note.name + "</a></h3>\n<p><a href=\"" +
                note.link + "\">";
        for (int word = 0; word < 300; ++word)
            html += "go far ";
        html += "</a></p>\n";
    }
    return html + "</body></html>\n";
}

struct Setup {
    QString video;
    QString program; // empty: the build's own
};

QSize settled_window_size(const RunningProgram& program) {
    QSize size = program.window_size();
    for (int same = 0; same < 5;) {
        QThread::msleep(100);
        const QSize now = program.window_size();
        same = now == size ? same + 1 : 0;
        size = now;
    }
    return size;
}

// One run of our player: every action repeated, each from frame 0 (Home from where the
// action before it went). Returns the frame the slider drag last stopped at (-1 if it never
// did).
int run_ours(const XvfbDisplay& display, const Setup& setup, Samples& samples) {
    ProgramFolder folder;
    if (setup.program.isEmpty())
        folder.add_program();
    if (!QFile::copy(setup.video, folder.path() + "video_video.avi"))
        throw std::runtime_error("cannot copy the video");
    folder.write_file("video_notes.htm", notes_page());
    QFile::copy(QStringLiteral(QUILLON_SOURCE_DIR "/demo/video_no_codec.htm"),
                folder.path() + "video_no_codec.htm");
    RunningProgram program(display, folder, {},
                           setup.program.isEmpty() ? QStringList{} : QStringList{folder.path()},
                           setup.program);
    if (!program.wait_for_window(60s) || !program.wait_for_paused_frame(0, 60s))
        throw std::runtime_error("our player did not open the video:\n" +
                                 program.log().toStdString());
    program.focus();
    const QString player = program.window_id();
    const WindowReader reader(display.name(), player);
    // The window grows to show the whole picture once the picture's size is known, which can
    // come after the first frame is named: the controls are found on the settled window.
    const PlayerLayout layout(settled_window_size(program));

    const Input input(display.name());
    const Actor ours{input, reader, true, "ours", samples};
    int drag_frame = -1;
    for (int repeat = 0; repeat < repeats_per_run; ++repeat) {
        ours.time(Row::insert, ours.key("Insert"), next_note_frame);
        ours.home();
        ours.time(Row::end, ours.key("End"), video_frames - 1);
        ours.home();
        // The link is clicked where the notes window (304 pixels wide, at the right of the
        // player window) shows note 00000_0's link, below its heading.
        input.move(player, {program.window_size().width() - 170, 120});
        QThread::msleep(100);
        const auto click_link = [&] {
            input.button(true);
            input.button(false);
        };
        ours.time(Row::link, click_link, far_note_frame);
        ours.home();
        // The slider: pressed on its thumb at the start, moved to where it stops and
        // released; timed from that move.
        input.move(player, layout.slider_at(0.0));
        QThread::msleep(50);
        input.button(true);
        QThread::msleep(50);
        const Timing dragged = time_action(
            [&] {
                input.move(player, layout.slider_at(drag_stops));
                input.button(false);
            },
            reader,
            [&](int shown) {
                return std::abs(shown - drag_expected_frame) < drag_tolerance_frames;
            },
            true, 500);
        record(samples, Row::drag, dragged, "ours");
        if (dragged.frame >= 0)
            drag_frame = dragged.frame;
        ours.home();
    }
    return drag_frame;
}

QString seek_binding(const char* key, int frame) {
    // Our player's own target time for a frame: a quarter frame before it (frame 0: 0).
    const double seconds = frame > 0 ? (frame - 0.25) / video_fps : 0.0;
    return QStringLiteral("%1 seek %2 absolute+exact\n")
        .arg(QString::fromLatin1(key))
        .arg(seconds, 0, 'f', 6);
}

// One run of mpv with the same actions bound to keys of its own.
void run_mpv(const XvfbDisplay& display, const Setup& setup, int drag_frame, Samples& samples) {
    QTemporaryDir work;
    const QString bindings = work.filePath(QStringLiteral("input.conf"));
    QFile file(bindings);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write mpv's key bindings");
    file.write((seek_binding("HOME", 0) + seek_binding("END", video_frames - 1) +
                seek_binding("INS", next_note_frame) + seek_binding("l", far_note_frame) +
                seek_binding("d", drag_frame))
                   .toUtf8());
    file.close();
    QProcess mpv;
    mpv.setProcessEnvironment(display.environment());
    mpv.setStandardOutputFile(QProcess::nullDevice());
    mpv.setStandardErrorFile(QProcess::nullDevice());
    mpv.start(QStringLiteral("mpv"),
              {QStringLiteral("--no-config"), QStringLiteral("--vo=x11"),
               QStringLiteral("--ao=null"), QStringLiteral("--pause"),
               QStringLiteral("--keep-open=yes"), QStringLiteral("--geometry=0:0"),
               QStringLiteral("--input-conf=") + bindings, setup.video});
    if (!mpv.waitForStarted(5000))
        throw std::runtime_error("cannot start mpv");
    struct Ender {
        QProcess& process;
        ~Ender() {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    } ender{mpv};
    QString window;
    QElapsedTimer waited;
    waited.start();
    while (window.isEmpty() && waited.elapsed() < 30000) {
        window = window_of(display, mpv.processId());
        QThread::msleep(50);
    }
    if (window.isEmpty())
        throw std::runtime_error("mpv showed no window");
    xdotool(display, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    const WindowReader reader(display.name(), window);
    if (time_action([] {}, reader, [](int shown) { return shown == 0; }, false).done_ms < 0)
        throw std::runtime_error("mpv did not show frame 0");
    QThread::msleep(500);

    const Input input(display.name());
    const Actor mpv_player{input, reader, false, "mpv", samples};
    for (int repeat = 0; repeat < repeats_per_run; ++repeat) {
        mpv_player.time(Row::insert, mpv_player.key("Insert"), next_note_frame);
        mpv_player.home();
        mpv_player.time(Row::end, mpv_player.key("End"), video_frames - 1);
        mpv_player.home();
        mpv_player.time(Row::link, mpv_player.key("l"), far_note_frame);
        mpv_player.home();
        mpv_player.time(Row::drag, mpv_player.key("d"), drag_frame);
        mpv_player.home();
    }
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool run_script(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("bash"), QStringList{script} + arguments);
    return process.waitForFinished(1800000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString make_video() {
    const QString folder = QCoreApplication::applicationDirPath() + "/../bench-videos";
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).absoluteFilePath(QStringLiteral("far-seeks-screen-720p-1h.avi"));
    if (!run_script(QStringLiteral(QUILLON_SOURCE_DIR "/bench/make-bench-video.sh"),
                    {QStringLiteral("screen-720p"), path, QString::number(video_seconds),
                     QStringLiteral("numbered")}))
        return {};
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    Setup setup;
    int runs = 3;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--program" && i + 1 < arguments.size())
            setup.program = QFileInfo(arguments[++i]).absoluteFilePath();
        else if (arguments[i] == "--runs" && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else
            setup.video = QFileInfo(arguments[i]).absoluteFilePath();
    }
    if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
        std::fprintf(stderr, "bench_far_seeks: mpv is missing (bench/compare-with-mpv.sh "
                             "--install-only installs it)\n");
        return 1;
    }
    if (setup.video.isEmpty())
        setup.video = make_video();
    if (setup.video.isEmpty()) {
        std::fprintf(stderr, "could not make the video\n");
        return 1;
    }
    try {
        XvfbDisplay display;
        Samples ours;
        Samples mpv;
        int drag_frame = -1;
        for (int run = 0; run < runs; ++run) {
            const int dragged_to = run_ours(display, setup, ours);
            if (dragged_to >= 0)
                drag_frame = dragged_to;
            // mpv seeks where our drag stopped, or where it should have when it never did.
            run_mpv(display, setup, drag_frame >= 0 ? drag_frame : drag_expected_frame, mpv);
        }
        std::printf("far seeks on an hour of 1280x720 15 fps screen recording (keyframe every 300 "
                    "frames): input to the target frame shown, ms, medians of %d runs x %d\n",
                    runs, repeats_per_run);
        std::printf("(the slider drag stopped at frame %d)\n", drag_frame);
        std::printf("%-26s %8s %10s %8s %9s\n", "action", "ours", "(picture)", "mpv", "ours/mpv");
        for (Row row : rows) {
            const double a = median(ours.done[row]);
            const double b = median(mpv.done[row]);
            std::printf("%-26s %8.0f %10.0f %8.0f %9.2f\n", row_label(row), a,
                        median(ours.picture[row]), b, b > 0 ? a / b : 0.0);
        }
        std::fflush(stdout);
        return ours.failures == 0 && mpv.failures == 0 ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_far_seeks: %s\n", failure.what());
        return 1;
    }
}
