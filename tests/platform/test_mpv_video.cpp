// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The libmpv video component against real libmpv and the numbered test videos: opening,
// exact seeks checked against the picture on the screen, stop, rate, the end of the video,
// the order of events within a tick, and files that cannot be opened.

#include "platform/messages.h"
#include "platform/mpv_video.h"
#include "platform/video_file.h"
#include "support/event_loop.h"
#include "support/frame_code.h"
#include "support/local_listener.h"
#include "support/test_temp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <arpa/inet.h>
#include <cfenv>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using testing::LocalListener;
using testing::run_for;
using testing::test_video;
using testing::wait_until;

using testing::read_frame_number;

QString scratch_dir() {
    const QString dir = quillon::testing::test_tmp_root() + "/mpv_video";
    QDir().mkpath(dir);
    return dir;
}

struct Event {
    enum Kind { position, open_state, play_state } kind;
    int old_value; // a frame, or the number of a state
    int new_value;
    double seconds;
};

template <typename State> int number(State state) {
    return static_cast<int>(state);
}

// A component with every event it raised, and what the picture showed at each position change.
class VideoUnderTest {
public:
    VideoUnderTest() { record_events(); }
    explicit VideoUnderTest(MpvVideo::BackgroundStart start) : video(std::move(start)) {
        record_events();
    }

    void record_events() {
        video.set_events({
            [this](OpenState old_state, OpenState new_state) {
                events.push_back({Event::open_state, number(old_state), number(new_state), 0.0});
            },
            [this](PlayState old_state, PlayState new_state) {
                events.push_back({Event::play_state, number(old_state), number(new_state), 0.0});
            },
            [this](double, double new_seconds, std::uint32_t old_frame, std::uint32_t new_frame) {
                events.push_back({Event::position, int(old_frame), int(new_frame), new_seconds});
                shown_at_position_change = read_frame_number(video.picture());
                if (on_position)
                    on_position();
            },
            [this](int width, int height) { picture_sizes.emplace_back(width, height); },
        });
    }

    // Opens a file and waits for the open-state change to 6.
    void open(const std::string& path) {
        video.set_file_name(path);
        video.open();
        ASSERT_TRUE(wait_until([this] { return last_open_state() == OpenState::open; }))
            << "never opened " << path;
    }

    std::optional<OpenState> last_open_state() const {
        const auto state = last_of(Event::open_state);
        return state ? std::optional(OpenState(*state)) : std::nullopt;
    }
    std::optional<PlayState> last_play_state() const {
        const auto state = last_of(Event::play_state);
        return state ? std::optional(PlayState(*state)) : std::nullopt;
    }
    std::optional<int> last_position_frame() const { return last_of(Event::position); }

    std::size_t count(Event::Kind kind) const {
        std::size_t n = 0;
        for (const Event& event : events)
            n += event.kind == kind;
        return n;
    }

    // Seeks and waits for the position change that reports the seek (the frame reached, when
    // the target lies past the end). A late report of the frame shown before does not count.
    void seek_and_wait(std::uint32_t frame, std::optional<std::uint32_t> reported = {}) {
        const int expected = int(reported.value_or(frame));
        const std::size_t before = count(Event::position);
        video.seek_to_frame(frame);
        ASSERT_TRUE(wait_until([&] {
            return count(Event::position) > before && last_position_frame() == expected;
        })) << "no position change to "
            << expected << " after a seek to " << frame;
    }

    std::optional<int> shown() const { return read_frame_number(video.picture()); }

    MpvVideo video;
    std::vector<Event> events;
    std::optional<int> shown_at_position_change;
    std::function<void()> on_position;
    std::vector<std::pair<int, int>> picture_sizes;

private:
    std::optional<int> last_of(Event::Kind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->kind == kind)
                return it->new_value;
        }
        return std::nullopt;
    }
};

// Calls back at every paint of the object it filters, before the paint.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(std::function<void()> on_paint) : on_paint_(std::move(on_paint)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            on_paint_();
        return false;
    }

private:
    std::function<void()> on_paint_;
};

TEST(FrameAtPosition, RoundsHalvesToEvenWhateverTheRoundingMode) {
    struct Case {
        std::uint32_t frames;
        double position;
        double duration;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {4, 0.25, 2.0, 0}, // 0.5
        {4, 0.75, 2.0, 2}, // 1.5
        {4, 1.25, 2.0, 2}, // 2.5
        {4, 1.75, 2.0, 4}, // 3.5
        {4, 1.26, 2.0, 3},    {300, 29.9, 30.0, 299}, {300, 0.0, 30.0, 0},
        {300, -1.0, 30.0, 0}, {300, 5.0, 0.0, 0},     {0, 5.0, 30.0, 0},
    };
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Case& c : cases) {
            EXPECT_EQ(frame_at_position(c.frames, c.position, c.duration), c.frame)
                << c.frames << " frames, " << c.position << " of " << c.duration
                << " s, rounding mode " << mode;
        }
        EXPECT_EQ(std::fegetround(), mode) << "the caller's rounding mode must be kept";
    }
    std::fesetround(FE_TONEAREST);
}

TEST(MpvVideo, IsClosedBeforeAnyFile) {
    VideoUnderTest v;
    EXPECT_NE(v.video.open_state(), OpenState::open);
    EXPECT_EQ(v.video.size(), QSize(1008, 620));
    // Commands without a file do nothing and raise nothing.
    v.video.play();
    v.video.seek_to_frame(0);
    v.video.stop();
    run_for(200);
    EXPECT_NE(v.video.play_state(), PlayState::playing);
    EXPECT_TRUE(v.events.empty());
}

struct OpenCase {
    const char* file;
    std::uint32_t frames;
};

class MpvVideoOpens : public ::testing::TestWithParam<OpenCase> {};

TEST_P(MpvVideoOpens, AtFrameZeroWithTheFrameCountPositionFirst) {
    VideoUnderTest v;
    v.open(test_video(GetParam().file));
    EXPECT_EQ(v.video.frame_count(), GetParam().frames);
    EXPECT_EQ(v.video.current_frame(), 0u);
    EXPECT_NE(v.video.play_state(), PlayState::playing);
    // The first tick after opening reports position 0 before the open-state change.
    ASSERT_GE(v.events.size(), 2u);
    const Event& position = v.events[v.events.size() - 2];
    EXPECT_EQ(position.kind, Event::position);
    EXPECT_EQ(position.new_value, 0);
    EXPECT_EQ(v.events.back().kind, Event::open_state);
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; })) << "the picture is not frame 0";
    EXPECT_EQ(v.video.picture().size(), QSize(640, 400));
}

INSTANTIATE_TEST_SUITE_P(TestVideos, MpvVideoOpens,
                         ::testing::Values(OpenCase{"intra.avi", 300}, OpenCase{"longgop.avi", 600},
                                           OpenCase{"short.avi", 25}));

// The caption and the frame counter follow the position change: the open's position names
// frame 0 only once the picture of frame 0 has been drawn, also for a large picture and after
// another file.
TEST(MpvVideo, TheOpenIsReportedOnceItsFirstPictureIsDrawn) {
    for (int round = 0; round < 3; ++round) {
        VideoUnderTest v;
        for (const char* file : {"large.avi", "longgop.avi", "intra.avi", "mid.avi"}) {
            v.events.clear();
            v.shown_at_position_change.reset();
            v.open(test_video(file));
            EXPECT_EQ(v.shown_at_position_change, 0)
                << file << " in round " << round << ": the picture at the open's report";
        }
    }
}

TEST(MpvVideo, TheLatestOpenWinsWhileOpeningAndWhileOpen) {
    VideoUnderTest v;
    // Asked again before the first open has finished.
    v.video.set_file_name(test_video("longgop.avi"));
    v.video.open();
    v.open(test_video("intra.avi"));
    EXPECT_EQ(v.video.frame_count(), 300u);
    v.seek_and_wait(120);
    // Another file while one is open: back through opening (raised, or folded into one
    // change 6 -> 6 when the file opened within a tick), position reported afresh at 0.
    v.events.clear();
    v.open(test_video("short.avi"));
    EXPECT_EQ(v.video.frame_count(), 25u);
    ASSERT_GE(v.events.size(), 2u);
    EXPECT_EQ(v.events[v.events.size() - 2].kind, Event::position);
    EXPECT_EQ(v.last_position_frame(), 0);
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; }));
    run_for(300);
    EXPECT_EQ(v.last_open_state(), OpenState::open);
}

// A file loaded ahead of its open (intra.avi) shows nothing and reports nothing until the open;
// then it opens as any file does, at frame 0, and seeks.
void expect_hidden_until_opened_then_opens_as_usual(VideoUnderTest& v, const int& shown_signals) {
    EXPECT_TRUE(v.events.empty());
    EXPECT_NE(v.video.open_state(), OpenState::open);
    EXPECT_EQ(v.video.frame_count(), 0u);
    EXPECT_EQ(v.video.grab().toImage().pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(shown_signals, 0);

    v.open(test_video("intra.avi"));
    EXPECT_EQ(v.video.frame_count(), 300u);
    ASSERT_GE(v.events.size(), 2u);
    EXPECT_EQ(v.events[v.events.size() - 2].kind, Event::position);
    EXPECT_EQ(v.events[v.events.size() - 2].new_value, 0);
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; }));
    EXPECT_EQ(read_frame_number(v.video.grab().toImage()), 0);
    EXPECT_EQ(shown_signals, 1);
    v.seek_and_wait(120);
    EXPECT_EQ(v.shown(), 120);
}

TEST(MpvVideo, APreloadedFileStaysHiddenAndSilentUntilItsOpenThenOpensAsUsual) {
    VideoUnderTest v;
    int shown_signals = 0;
    QObject::connect(&v.video, &MpvVideo::first_picture_shown, [&] { ++shown_signals; });
    v.video.preload(test_video("intra.avi"));
    run_for(500);
    expect_hidden_until_opened_then_opens_as_usual(v, shown_signals);
}

TEST(MpvVideo, AnOpenOfAnotherFileThanThePreloadedOneOpensThatFile) {
    VideoUnderTest v;
    v.video.preload(test_video("longgop.avi"));
    v.open(test_video("short.avi"));
    EXPECT_EQ(v.video.frame_count(), 25u);
    run_for(500);
    EXPECT_EQ(v.last_open_state(), OpenState::open);
    EXPECT_EQ(v.video.frame_count(), 25u);
    // Only the first load of a component is preloaded; the next open loads afresh.
    v.events.clear();
    v.open(test_video("intra.avi"));
    EXPECT_EQ(v.video.frame_count(), 300u);
}

class MpvVideoSeeks : public ::testing::TestWithParam<const char*> {};

TEST_P(MpvVideoSeeks, RandomExactSeeksShowAndReportTheTarget) {
    VideoUnderTest v;
    v.open(test_video(GetParam()));
    const std::uint32_t frames = v.video.frame_count();
    std::mt19937 random(20240517);
    std::uniform_int_distribution<std::uint32_t> any_frame(0, frames - 1);
    std::vector<std::uint32_t> targets = {frames - 1, 1, 0};
    while (targets.size() < 50)
        targets.push_back(any_frame(random));
    for (const std::uint32_t target : targets) {
        if (target == v.video.current_frame() && v.shown() == int(target))
            continue;
        v.seek_and_wait(target);
        EXPECT_EQ(v.last_position_frame(), int(target));
        EXPECT_EQ(v.video.current_frame(), target);
        EXPECT_EQ(v.shown_at_position_change, int(target))
            << "the position change came before the picture of frame " << target;
    }
    EXPECT_NE(v.video.play_state(), PlayState::playing);
}

INSTANTIATE_TEST_SUITE_P(TestVideos, MpvVideoSeeks, ::testing::Values("intra.avi", "longgop.avi"));

TEST(MpvVideo, SeeksBeyondTheFrameCountAreIgnoredAndTheCountItselfShowsTheLastFrame) {
    VideoUnderTest v;
    v.open(test_video("short.avi"));
    v.seek_and_wait(10);
    run_for(400); // whatever the seek to 10 still reports (a slow machine reports late)
    const std::size_t positions = v.count(Event::position);
    v.video.seek_to_frame(26);
    v.video.seek_to_frame(4000000000u);
    run_for(400);
    EXPECT_EQ(v.count(Event::position), positions);
    EXPECT_EQ(v.shown(), 10);
    // Frame 25 is one past the last; the component never seeks past the end.
    v.seek_and_wait(25, 24);
    EXPECT_EQ(v.video.current_frame(), 24u);
    EXPECT_EQ(v.shown_at_position_change, 24);
}

TEST(MpvVideo, PaintsThePictureAtItsOwnSizeTopLeftOnBlack) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    v.seek_and_wait(77);
    const QImage panel = v.video.grab().toImage();
    ASSERT_EQ(panel.size(), QSize(1008, 620));
    EXPECT_EQ(read_frame_number(panel), 77);
    for (const QPoint outside : {QPoint(700, 100), QPoint(100, 450), QPoint(1000, 610)})
        EXPECT_EQ(panel.pixelColor(outside), QColor(Qt::black))
            << outside.x() << "," << outside.y();
}

// Red stays red and blue stays blue, in the picture and on the panel; the picture comes in
// the screen's own 32-bit format, so that painting it converts nothing.
TEST(MpvVideo, KeepsTheColoursOfThePicture) {
    const QString path = scratch_dir() + "/colours.avi";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=0xff0000:size=64x48:rate=10,"
                            "drawbox=x=32:y=0:w=32:h=48:color=0x0000ff:t=fill",
                            "-t", "1", "-c:v", "mjpeg", "-q:v", "2", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().toStdString();
    VideoUnderTest v;
    v.open(path.toStdString());
    ASSERT_TRUE(wait_until([&] { return !v.video.picture().isNull(); }));
    EXPECT_EQ(v.video.picture().format(), QImage::Format_RGB32);
    const QImage panel = v.video.grab().toImage();
    for (const QImage& image : {v.video.picture(), panel}) {
        const QColor red = image.pixelColor(8, 24);
        const QColor blue = image.pixelColor(56, 24);
        EXPECT_TRUE(red.red() > 200 && red.green() < 60 && red.blue() < 60)
            << red.name().toStdString();
        EXPECT_TRUE(blue.blue() > 200 && blue.green() < 60 && blue.red() < 60)
            << blue.name().toStdString();
    }
}

TEST(MpvVideo, ReportsThePictureSizeAndPaintsALargePictureToItsLastPixel) {
    VideoUnderTest v;
    const auto size_is = [&](int width, int height) {
        return !v.picture_sizes.empty() && v.picture_sizes.back() == std::pair(width, height);
    };
    v.open(test_video("large.avi"));
    ASSERT_TRUE(wait_until([&] { return size_is(1280, 720); })) << "no size for 1280x720";
    EXPECT_EQ(v.picture_sizes.size(), 1u);
    v.video.setFixedSize(1280, 720); // as the player window does
    v.seek_and_wait(7);
    ASSERT_TRUE(wait_until([&] { return v.shown() == 7; }));
    const QImage panel = v.video.grab().toImage();
    ASSERT_EQ(panel.size(), QSize(1280, 720));
    // The white corner square ends at the last row and column; around it the picture is dark.
    for (const QPoint white : {QPoint(1279, 719), QPoint(1248, 688), QPoint(1279, 688)})
        EXPECT_GT(qGray(panel.pixel(white)), 200) << white.x() << "," << white.y();
    for (const QPoint dark : {QPoint(1246, 719), QPoint(1279, 686), QPoint(700, 500)})
        EXPECT_LT(qGray(panel.pixel(dark)), 60) << dark.x() << "," << dark.y();

    // Another file: its own size.
    v.open(test_video("short.avi"));
    ASSERT_TRUE(wait_until([&] { return size_is(640, 400); })) << "no size for 640x400";
}

// On the screen, not in a fresh grab: frames repaint only the picture, so a smaller picture
// after a larger one must still leave black where the larger one was.
TEST(MpvVideo, TheScreenShowsBlackWhereALargerPictureWasBefore) {
    VideoUnderTest v;
    v.video.setFixedSize(1280, 720);
    v.video.show();
    const auto on_screen = [&](QPoint point) {
        return v.video.screen()->grabWindow(v.video.winId()).toImage().pixelColor(point).name();
    };
    const QPoint white_corner(1260, 700);
    v.open(test_video("large.avi"));
    v.seek_and_wait(7);
    ASSERT_TRUE(wait_until([&] { return qGray(QColor(on_screen(white_corner)).rgb()) > 200; }))
        << "the large picture never reached the screen";

    v.open(test_video("short.avi"));
    ASSERT_TRUE(wait_until([&] { return v.video.picture().size() == QSize(640, 400); }));
    v.seek_and_wait(3);
    ASSERT_TRUE(wait_until([&] { return read_frame_number(v.video.grab().toImage()) == 3; }));
    run_for(200);
    EXPECT_EQ(on_screen(white_corner).toStdString(), "#000000");
    EXPECT_EQ(on_screen(QPoint(700, 100)).toStdString(), "#000000");
}

// Another window over part of the picture (as the notes window lies over the panel's right
// side) leaves the part around it to paint: each frame fills all of that part, on the screen,
// and none of the window above it.
TEST(MpvVideo, APictureCoveredInPartIsPaintedAllAroundTheCover) {
    QWidget window; // before the component, which leaves it first
    VideoUnderTest v;
    v.video.setParent(&window);
    QWidget cover(&window);
    cover.setGeometry(200, 60, 160, 100); // in the middle of the frame number's blocks
    cover.setAutoFillBackground(true);
    QPalette green = cover.palette();
    green.setColor(QPalette::Window, Qt::green);
    cover.setPalette(green);
    window.show();
    v.open(test_video("intra.avi"));
    for (const std::uint32_t frame : {77u, 123u, 8u}) {
        v.seek_and_wait(frame);
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const QImage picture = v.video.picture();
        int wrong = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 640; ++x) {
                const QRgb expected =
                    cover.geometry().contains(x, y) ? QColor(Qt::green).rgb() : picture.pixel(x, y);
                wrong += screen.pixel(x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << "pixels wrong on the screen at frame " << frame;
    }
}

TEST(MpvVideo, SeekWhilePlayingGoesOnPlayingFromTheTarget) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() >= 3; }));
    v.video.seek_to_frame(200);
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() >= 200; }));
    EXPECT_LT(v.video.current_frame(), 215u);
    const std::uint32_t after_seek = v.video.current_frame();
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() > after_seek; }));
    EXPECT_EQ(v.video.play_state(), PlayState::playing);
    EXPECT_EQ(v.last_play_state(), PlayState::playing);
}

// While playing, a frame's position is reported as soon as its picture and its position are
// both there, not at the next tick: whoever shows the position (the frame counter, the slider)
// then draws it in the same pass as the picture, and both show the same frame.
TEST(MpvVideo, WhilePlayingEachPictureIsPaintedWithItsPositionReported) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    v.video.show();
    int paints = 0;
    int reported_with_picture = 0;
    PaintWatcher watcher([&] {
        const std::optional<int> shown = v.shown();
        if (v.video.play_state() != PlayState::playing || !shown || *shown == 0)
            return;
        ++paints;
        reported_with_picture += v.last_position_frame() == shown;
    });
    v.video.installEventFilter(&watcher);
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return paints >= 40; }, 10000)) << paints << " paints";
    v.video.pause();
    // The picture and the position come from two of libmpv's threads within a millisecond of
    // each other; now and then a paint falls between them (more often on a busy machine, where
    // a quarter of the paints did). Reported at the tick instead, nearly every paint would.
    EXPECT_GE(reported_with_picture * 2, paints)
        << reported_with_picture << " of " << paints << " paints";
}

// Notes the type of each event the application dispatches, before it is delivered.
class DispatchWatcher : public QObject {
public:
    DispatchWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~DispatchWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    QEvent::Type dispatching = QEvent::None;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        dispatching = event->type();
        return false;
    }
};

// A seek's frame is reported as soon as its picture is there: from libmpv's word that the
// picture or the end of the seek has come (a call posted from libmpv's threads), with the
// picture of the frame, never later at a tick of the component's timer.
TEST(MpvVideo, ASeekIsReportedWhenThePictureOfItsFrameComesNotAtATick) {
    VideoUnderTest v;
    v.open(test_video("longgop.avi"));
    DispatchWatcher watcher;
    int reports = 0;
    int reported_at_a_tick = 0;
    v.on_position = [&] {
        ++reports;
        reported_at_a_tick += watcher.dispatching == QEvent::Timer;
    };
    std::mt19937 random(4711);
    std::uniform_int_distribution<std::uint32_t> any_frame(1, v.video.frame_count() - 1);
    for (int seek = 0; seek < 20; ++seek) {
        const std::uint32_t frame = any_frame(random);
        if (frame == v.video.current_frame())
            continue;
        v.seek_and_wait(frame);
        EXPECT_EQ(v.shown_at_position_change, int(frame));
    }
    ASSERT_GE(reports, 10);
    // One that libmpv answered late may still go at a tick; at the tick, every one would.
    EXPECT_LE(reported_at_a_tick, 2) << reported_at_a_tick << " of " << reports << " reports";
}

// A seek's picture is painted before its position is reported, in a paint of its own: what the
// report changes (the frame counter, the slider, the notes following the frame) is painted
// after it, and the picture never waits for them. Painted with the report instead, every
// report would come before its picture.
TEST(MpvVideo, ASeeksPictureIsPaintedBeforeItsPositionIsReported) {
    VideoUnderTest v;
    v.open(test_video("longgop.avi"));
    v.video.show();
    std::optional<int> painted;
    PaintWatcher watcher([&] { painted = v.shown(); });
    v.video.installEventFilter(&watcher);
    std::optional<int> painted_at_report;
    v.on_position = [&] {
        painted_at_report = painted;
    };
    std::mt19937 random(90210);
    std::uniform_int_distribution<std::uint32_t> any_frame(1, v.video.frame_count() - 1);
    for (int seek = 0; seek < 10; ++seek) {
        const std::uint32_t frame = any_frame(random);
        if (frame == v.video.current_frame())
            continue;
        v.seek_and_wait(frame);
        EXPECT_EQ(painted_at_report, int(frame))
            << "the report of frame " << frame << " came before its picture was painted";
    }
}

TEST(MpvVideo, StopRewindsToFrameZeroAndIsNotPlaying) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() >= 5; }));
    EXPECT_EQ(v.last_play_state(), PlayState::playing);
    v.video.stop();
    EXPECT_EQ(v.video.play_state(), PlayState::stopped);
    ASSERT_TRUE(wait_until(
        [&] { return v.last_play_state() == PlayState::stopped && v.last_position_frame() == 0; }));
    EXPECT_EQ(v.video.current_frame(), 0u);
    EXPECT_EQ(v.shown_at_position_change, 0);
    run_for(300);
    EXPECT_EQ(v.video.current_frame(), 0u) << "the video went on after stop";
    // Pause is its own state.
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    v.video.pause();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::paused; }));
}

// Paused, stopped or at the end, the component does no work until a command or mpv wakes it;
// whatever it was woken for is still reported.
TEST(MpvVideo, RestsWhileNothingChangesAndWakesForCommandsAndTheEnd) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    EXPECT_TRUE(wait_until([&] { return !v.video.polling(); }, 3000)) << "polls while paused";
    v.seek_and_wait(50);
    EXPECT_EQ(v.shown_at_position_change, 50);
    ASSERT_TRUE(wait_until([&] { return !v.video.polling(); }, 3000));

    v.video.play();
    EXPECT_TRUE(v.video.polling());
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() >= 55; }));
    const MpvVideo::FrameCounters counters = v.video.frame_counters();
    EXPECT_GE(counters.dropped, 0);
    EXPECT_GE(counters.decoder_dropped, 0);
    EXPECT_GE(counters.delayed, 0);
    v.video.pause();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::paused; }));
    ASSERT_TRUE(wait_until([&] { return !v.video.polling(); }, 3000));
    const std::uint32_t paused_at = v.video.current_frame();
    run_for(300);
    EXPECT_EQ(v.video.current_frame(), paused_at);
    EXPECT_EQ(v.shown(), int(paused_at));

    // Playing to the end: the last frame and the end of playing are reported, then it rests.
    v.seek_and_wait(295);
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    ASSERT_TRUE(wait_until([&] {
        return v.last_play_state() != PlayState::playing && v.video.current_frame() == 299;
    }));
    EXPECT_TRUE(wait_until([&] { return !v.video.polling(); }, 3000));
}

// Seconds of video per second of wall time while the video plays for a while.
double measured_speed(VideoUnderTest& v) {
    EXPECT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    std::size_t first = v.events.size();
    EXPECT_TRUE(
        wait_until([&] { return v.count(Event::position) > 0 && v.events.size() > first; }));
    const double start_seconds = v.video.current_frame() / 10.0;
    QElapsedTimer wall;
    wall.start();
    run_for(1200);
    const double played = v.video.current_frame() / 10.0 - start_seconds;
    return played / (wall.elapsed() / 1000.0);
}

TEST(MpvVideo, RateStaysInForceAcrossPauseStopAndSeek) {
    VideoUnderTest v;
    v.open(test_video("longgop.avi"));
    v.video.set_rate(4.0);
    v.video.play();
    EXPECT_GT(measured_speed(v), 2.5);
    v.video.pause();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::paused; }));
    v.video.play();
    EXPECT_GT(measured_speed(v), 2.5) << "after pause";
    v.video.stop();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::stopped; }));
    v.seek_and_wait(100);
    v.video.play();
    EXPECT_GT(measured_speed(v), 2.5) << "after stop and seek";
    EXPECT_EQ(v.video.rate(), 4.0);
    v.video.set_rate(1.0);
    EXPECT_LT(measured_speed(v), 2.0) << "back to normal speed";
}

TEST(MpvVideo, PlaysToTheEndStaysOnTheLastFrameAndPlayStartsAgain) {
    VideoUnderTest v;
    v.open(test_video("short.avi"));
    v.seek_and_wait(18);
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() != PlayState::playing; }))
        << "playback did not stop at the end";
    EXPECT_NE(v.video.play_state(), PlayState::playing);
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() == 24; }));
    run_for(400);
    EXPECT_EQ(v.video.current_frame(), 24u);
    EXPECT_EQ(v.shown(), 24);
    EXPECT_EQ(v.video.open_state(), OpenState::open);
    // Play at the end starts from the beginning.
    v.video.play();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    ASSERT_TRUE(wait_until([&] { return v.video.current_frame() < 10; }));
    EXPECT_EQ(v.video.play_state(), PlayState::playing);
}

// A file cut short while it plays (or while it stands paused, then a seek goes past the cut)
// is closed with a sentence that says so: nothing stays playing, and no seek lands on a
// frame the file no longer holds.
TEST(MpvVideo, AFileCutShortWhileOpenIsClosedWithASentenceThatSaysSo) {
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "while playing" : "while paused");
        const QString path = scratch_dir() + "/cut-while-open.avi";
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(test_video("intra.avi")), path));
        VideoUnderTest v;
        v.open(path.toStdString());
        if (playing) {
            v.video.play();
            ASSERT_TRUE(wait_until([&] { return v.video.current_frame() >= 5; }));
        }
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 150000), 0);
        if (!playing)
            v.video.seek_to_frame(250);
        ASSERT_TRUE(wait_until([&] { return v.last_open_state() == OpenState::closed; }))
            << "the video stayed open at frame " << v.video.current_frame() << " of "
            << v.video.frame_count();
        EXPECT_EQ(v.video.open_failure(), video_cut_short_sentence().toStdString());
        EXPECT_NE(v.video.play_state(), PlayState::playing);
        if (playing) {
            EXPECT_EQ(v.last_play_state(), PlayState::stopped);
        }
        for (const Event& event : v.events)
            EXPECT_FALSE(event.kind == Event::position && event.new_value >= 20)
                << "a position past the cut was reported: frame " << event.new_value;
        run_for(300);
        EXPECT_EQ(v.video.open_state(), OpenState::closed);
    }
}

void press(QWidget& widget, Qt::MouseButton button, QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// The panel reports presses on the picture; what they do is the key map's affair.
TEST(MpvVideo, PressesOnTheShownPictureAreReportedAndChangeNothingByThemselves) {
    VideoUnderTest v;
    std::vector<Qt::MouseButton> presses;
    QObject::connect(&v.video, &MpvVideo::picture_pressed,
                     [&](Qt::MouseButton button) { presses.push_back(button); });
    press(v.video, Qt::LeftButton, {100, 100}); // nothing open: black only
    v.open(test_video("intra.avi"));
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; }));
    press(v.video, Qt::LeftButton, {100, 100});
    press(v.video, Qt::RightButton, {639, 399}); // the picture's last pixel
    press(v.video, Qt::LeftButton, {640, 100});  // the black panel beside the picture
    press(v.video, Qt::LeftButton, {900, 500});
    run_for(200);
    EXPECT_NE(v.video.play_state(), PlayState::playing);
    EXPECT_EQ(presses, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
}

// What an event handler throws ends in the component's own timer and mouse handlers, in the
// error report; the ticks go on raising the events that follow.
TEST(MpvVideo, FailuresOfItsHandlersReachTheErrorReportAndTheTicksGoOn) {
    QStringList reports;
    set_message_hooks({{}, {}, [&](const QString& text) {
                           reports << text;
                       }});
    VideoUnderTest v;
    int opens = 0;
    int positions = 0;
    v.video.set_events({
        [&](OpenState, OpenState new_state) {
            if (new_state == OpenState::open && ++opens == 1)
                throw std::runtime_error("open handler failed");
        },
        [](PlayState, PlayState) {},
        [&](double, double, std::uint32_t, std::uint32_t) { ++positions; },
        {},
    });
    QObject::connect(&v.video, &MpvVideo::picture_pressed,
                     [](Qt::MouseButton) { throw std::runtime_error("press handler failed"); });
    v.video.set_file_name(test_video("intra.avi"));
    v.video.open();
    ASSERT_TRUE(wait_until([&] { return opens == 1; }));
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; }));
    press(v.video, Qt::RightButton, {100, 100});
    const int before = positions;
    v.video.seek_to_frame(100);
    EXPECT_TRUE(wait_until([&] { return positions > before; })); // the ticks go on
    EXPECT_EQ(v.video.current_frame(), 100u);
    set_default_message_hooks_for_tests();
    EXPECT_EQ(reports, QStringList({"open handler failed", "press handler failed"}));
}

TEST(MpvVideo, OneTickRaisesPositionThenOpenStateThenPlayState) {
    VideoUnderTest v;
    // A handler that plays at the first position change: its play-state change comes in the
    // same tick, after the open-state change.
    bool in_first_tick = false;
    std::vector<std::pair<Event::Kind, bool>> seen;
    v.on_position = [&] {
        if (v.count(Event::position) != 1)
            return;
        in_first_tick = true;
        // Tied to the video, so that it cannot fire after the test has ended.
        QTimer::singleShot(0, &v.video, [&] { in_first_tick = false; });
        v.video.play();
    };
    v.video.set_events({
        [&](OpenState, OpenState new_state) {
            v.events.push_back({Event::open_state, 0, number(new_state), 0.0});
            seen.emplace_back(Event::open_state, in_first_tick);
        },
        [&](PlayState old_state, PlayState new_state) {
            v.events.push_back({Event::play_state, number(old_state), number(new_state), 0.0});
            seen.emplace_back(Event::play_state, in_first_tick);
        },
        [&](double, double, std::uint32_t, std::uint32_t frame) {
            v.events.push_back({Event::position, 0, int(frame), 0.0});
            v.on_position();
            seen.emplace_back(Event::position, in_first_tick);
        },
        {},
    });
    v.video.set_file_name(test_video("intra.avi"));
    v.video.open();
    ASSERT_TRUE(wait_until([&] { return v.last_play_state() == PlayState::playing; }));
    // Nothing but an open-state change (to opening, or straight to open when the file opened
    // within one tick) before the tick that raises all three.
    const auto first_position =
        std::find(seen.begin(), seen.end(), std::make_pair(Event::position, true));
    ASSERT_NE(first_position, seen.end());
    for (auto it = seen.begin(); it != first_position; ++it)
        EXPECT_EQ(*it, std::make_pair(Event::open_state, false));
    ASSERT_GE(seen.end() - first_position, 3);
    EXPECT_EQ(first_position[1], std::make_pair(Event::open_state, true));
    EXPECT_EQ(first_position[2], std::make_pair(Event::play_state, true));
    EXPECT_EQ(v.last_open_state(), OpenState::open);
}

TEST(MpvVideo, StateChangesBetweenTicksAreRaisedOnceWithTheFirstOldState) {
    VideoUnderTest v;
    v.open(test_video("intra.avi"));
    const std::size_t before = v.count(Event::play_state);
    // Played and paused again before the next tick: one change, from the state before the
    // first (stopped) to the last (paused).
    v.video.play();
    v.video.pause();
    ASSERT_TRUE(wait_until([&] { return v.count(Event::play_state) > before; }));
    run_for(200);
    ASSERT_EQ(v.count(Event::play_state), before + 1);
    const Event& change =
        v.events.back().kind == Event::play_state ? v.events.back() : v.events[v.events.size() - 2];
    EXPECT_EQ(PlayState(change.old_value), PlayState::stopped);
    EXPECT_EQ(PlayState(change.new_value), PlayState::paused);
}

struct BadFile {
    const char* name;
    QByteArray content; // empty name: the file does not exist
};

// How the bad file reaches mpv before its open: not at all, by preload(), or by the
// background start's preload.
enum class Ahead { nothing, preloaded, started_in_background };

class MpvVideoRefuses : public ::testing::TestWithParam<std::tuple<BadFile, Ahead>> {};

TEST_P(MpvVideoRefuses, NeverOpensAndStillOpensAGoodFileAfterwards) {
    const auto& [bad_file, ahead] = GetParam();
    const QString path = scratch_dir() + "/" + bad_file.name;
    QFile::remove(path);
    if (!bad_file.content.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad_file.content);
    }
    std::optional<VideoUnderTest> under_test;
    if (ahead == Ahead::started_in_background)
        under_test.emplace(MpvVideo::BackgroundStart{path.toStdString()});
    else
        under_test.emplace();
    VideoUnderTest& v = *under_test;
    v.video.set_file_name(path.toStdString());
    if (ahead == Ahead::preloaded)
        v.video.preload(path.toStdString());
    if (ahead != Ahead::nothing) {
        // A preload of it says nothing until the open asks.
        run_for(500);
        EXPECT_TRUE(v.events.empty());
    }
    v.video.open();
    ASSERT_TRUE(wait_until([&] { return v.last_open_state() == OpenState::closed; }))
        << "no open-state change back to closed";
    run_for(300);
    for (const Event& event : v.events)
        EXPECT_NE(event.kind == Event::open_state ? event.new_value : 0, number(OpenState::open));
    EXPECT_EQ(v.count(Event::position), 0u);
    EXPECT_EQ(v.video.frame_count(), 0u);
    v.video.play();
    EXPECT_NE(v.video.play_state(), PlayState::playing);
    v.open(test_video("short.avi"));
    EXPECT_EQ(v.video.frame_count(), 25u);
}

QByteArray garbage_bytes() {
    std::mt19937 random(7);
    QByteArray bytes(200000, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

QByteArray truncated_avi() {
    QFile file(QString::fromStdString(test_video("intra.avi")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("missing");
    return file.read(300);
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, MpvVideoRefuses,
    ::testing::Combine(
        ::testing::Values(BadFile{"missing.avi", QByteArray()},
                          BadFile{"garbage.avi", garbage_bytes()},
                          BadFile{"empty.avi", QByteArray("")},
                          BadFile{"notes.avi", QByteArray("<html><body>not a video</body></html>")},
                          BadFile{"truncated.avi", truncated_avi()}),
        ::testing::Values(Ahead::nothing, Ahead::preloaded, Ahead::started_in_background)),
    [](const auto& info) {
        const Ahead ahead = std::get<1>(info.param);
        return QFileInfo(std::get<0>(info.param).name).baseName().toStdString() +
               (ahead == Ahead::preloaded               ? "_preloaded"
                : ahead == Ahead::started_in_background ? "_started_in_background"
                                                        : "");
    });

// What stands under the video's name in a hostile tutorial folder.
enum class VideoShape {
    playlist_naming_address,
    playlist_naming_outside_file,
    hls_list_naming_address,
    edl_naming_outside_file,
    edl_naming_address,
    link_to_outside_video,
    link_to_outside_folder,
    named_pipe,
};

struct ShapeCase {
    const char* name;
    VideoShape shape;
    bool content_only; // the file itself names elsewhere (libmpv's options alone refuse it)
};

void PrintTo(const ShapeCase& shape, std::ostream* os) {
    *os << shape.name;
}

const ShapeCase video_shapes[] = {
    {"playlist_naming_address", VideoShape::playlist_naming_address, true},
    {"playlist_naming_outside_file", VideoShape::playlist_naming_outside_file, true},
    {"hls_list_naming_address", VideoShape::hls_list_naming_address, true},
    {"edl_naming_outside_file", VideoShape::edl_naming_outside_file, true},
    {"edl_naming_address", VideoShape::edl_naming_address, true},
    {"link_to_outside_video", VideoShape::link_to_outside_video, false},
    {"link_to_outside_folder", VideoShape::link_to_outside_folder, false},
    {"named_pipe", VideoShape::named_pipe, false},
};

// Writes the shape as folder/video_video.avi; an outside video (short.avi) lies beside the
// folder.
bool make_video_shape(const QString& root, VideoShape shape, const LocalListener& listener) {
    const QString outside = root + "/outside";
    const QString folder = root + "/tutorial";
    QDir().mkpath(outside);
    QDir().mkpath(folder);
    const QString outside_video = outside + "/secret.avi";
    if (!QFile::copy(QString::fromStdString(test_video("short.avi")), outside_video))
        return false;
    const QByteArray video = QFile::encodeName(folder + "/video_video.avi");
    const QByteArray secret = QFile::encodeName(outside_video);
    const auto write = [&](const QByteArray& content) {
        QFile file(QFile::decodeName(video));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    switch (shape) {
    case VideoShape::playlist_naming_address:
        return write("#EXTM3U\n#EXTINF:10,x\n" + listener.address("/x") + "\n");
    case VideoShape::playlist_naming_outside_file:
        return write("#EXTM3U\n" + secret + "\n");
    case VideoShape::hls_list_naming_address:
        return write("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" +
                     listener.address("/segment.ts") + "\n#EXT-X-ENDLIST\n");
    case VideoShape::edl_naming_outside_file:
        return write("# mpv EDL v0\n" + secret + "\n");
    case VideoShape::edl_naming_address:
        return write("# mpv EDL v0\n" + listener.address("/x.avi") + "\n");
    case VideoShape::link_to_outside_video:
        return ::symlink(secret.constData(), video.constData()) == 0;
    case VideoShape::link_to_outside_folder:
        return ::symlink(QFile::encodeName(outside).constData(), video.constData()) == 0;
    case VideoShape::named_pipe:
        return ::mkfifo(video.constData(), 0600) == 0;
    }
    return false;
}

// The rule the component applies, or (content shapes only) libmpv's own options alone.
class MpvVideoKeepsToItsFolder
    : public ::testing::TestWithParam<std::tuple<ShapeCase, VideoFileRule>> {};

TEST_P(MpvVideoKeepsToItsFolder, NeverOpensWhatTheVideoNamesConnectsNowhereAndSaysWhy) {
    const auto& [shape, rule] = GetParam();
    const QString root = scratch_dir() + "/shape-" + shape.name +
                         (rule == VideoFileRule::names_to_libmpv ? "-names" : "");
    QDir(root).removeRecursively();
    LocalListener listener;
    ASSERT_TRUE(make_video_shape(root, shape.shape, listener));

    VideoUnderTest v;
    if (rule == VideoFileRule::names_to_libmpv)
        v.video.turn_off_file_rule_for_tests();
    v.video.set_file_name(QFile::encodeName(root + "/tutorial/video_video.avi").toStdString());
    v.video.open();
    // Fetching a playlist's entry that never answers keeps mpv opening for a while: the
    // connection is the fault, not the wait.
    ASSERT_TRUE(wait_until([&] {
        return v.last_open_state() == OpenState::closed || v.last_open_state() == OpenState::open ||
               listener.connections() > 0;
    })) << "the open never ended";
    run_for(500);
    EXPECT_EQ(listener.connections(), 0) << "libmpv connected to the address the video names";
    EXPECT_EQ(v.video.open_state(), OpenState::closed) << "the video was opened";
    EXPECT_EQ(v.video.frame_count(), 0u);
    EXPECT_FALSE(v.video.open_failure().empty()) << "no reason for the user";
}

// Every shape under the program's rule; the shapes whose content names elsewhere also with
// the rule turned off, where libmpv's options alone must refuse them (where a link or a
// pipe leads only the program's rule judges).
std::vector<std::tuple<ShapeCase, VideoFileRule>> shapes_and_rules() {
    std::vector<std::tuple<ShapeCase, VideoFileRule>> cases;
    for (const ShapeCase& shape : video_shapes) {
        cases.emplace_back(shape, VideoFileRule::judged_descriptor);
        if (shape.content_only)
            cases.emplace_back(shape, VideoFileRule::names_to_libmpv);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HostileVideos, MpvVideoKeepsToItsFolder,
                         ::testing::ValuesIn(shapes_and_rules()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == VideoFileRule::names_to_libmpv
                                         ? "_libmpv_options_alone"
                                         : "");
                         });

TEST(MpvVideo, OpensAVideoOfItsFolderAlsoThroughALinkThatStaysInside) {
    const QString folder = scratch_dir() + "/inside-link";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/recordings");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test_video("short.avi")),
                            folder + "/recordings/take1.avi"));
    ASSERT_EQ(::symlink("recordings/take1.avi",
                        QFile::encodeName(folder + "/video_video.avi").constData()),
              0);
    VideoUnderTest v;
    v.open(QFile::encodeName(folder + "/video_video.avi").toStdString());
    EXPECT_EQ(v.video.frame_count(), 25u);
    EXPECT_TRUE(v.video.open_failure().empty());
}

// Built as the program builds it: libmpv brought up on a worker thread, which then preloads
// the file while the caller goes on.
TEST(MpvVideoBackgroundStart, PreloadsHiddenAndSilentThenOpensLikeAPreload) {
    VideoUnderTest v(MpvVideo::BackgroundStart{test_video("intra.avi")});
    int shown_signals = 0;
    int unavailable_signals = 0;
    QObject::connect(&v.video, &MpvVideo::first_picture_shown, [&] { ++shown_signals; });
    QObject::connect(&v.video, &MpvVideo::unavailable, [&] { ++unavailable_signals; });
    run_for(1000);
    EXPECT_FALSE(v.video.found_unavailable());
    expect_hidden_until_opened_then_opens_as_usual(v, shown_signals);
    EXPECT_EQ(unavailable_signals, 0);
}

// Commands given at once, before the worker can have finished: the rate is kept for the
// playback, the open waits for the player, and the file opened is the one asked for.
TEST(MpvVideoBackgroundStart, CommandsRightAwayWaitForThePlayer) {
    VideoUnderTest v(MpvVideo::BackgroundStart{test_video("intra.avi")});
    v.video.set_rate(4.0);
    v.video.play(); // nothing open: ignored
    v.open(test_video("longgop.avi"));
    EXPECT_EQ(v.video.frame_count(), 600u);
    ASSERT_TRUE(wait_until([&] { return v.shown() == 0; }));
    v.video.play();
    EXPECT_GT(measured_speed(v), 2.5);
    EXPECT_FALSE(v.video.found_unavailable());
}

// Destroyed while the worker is still at work, and after it has finished but before the
// player was taken over (no event loop ran): each ends without a callback into a destroyed
// component, and libmpv serves the next one as usual.
TEST(MpvVideoBackgroundStart, EndsCleanlyWhateverTheWorkerHasGotTo) {
    { MpvVideo video(MpvVideo::BackgroundStart{test_video("intra.avi")}); }
    {
        MpvVideo video(MpvVideo::BackgroundStart{test_video("intra.avi")});
        QThread::msleep(1500);
    }
    VideoUnderTest v(MpvVideo::BackgroundStart{test_video("short.avi")});
    v.open(test_video("short.avi"));
    EXPECT_EQ(v.video.frame_count(), 25u);
}

} // namespace
} // namespace quillon
