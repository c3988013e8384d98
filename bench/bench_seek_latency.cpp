// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Exact-seek latency: from the seek command to the rendered picture showing the target frame,
// for the video component and, in the same run and on the same targets, for a bare libmpv
// client with the same options and the same software render path. Median, 90th percentile
// and maximum over 100 random targets, and the ratio of the medians, on each video: the
// numbered test videos (all keyframes; a keyframe every 300 frames) and the videos of the
// side-by-side comparison with mpv, with the frame number drawn into their top-left corner.
//
// Usage: bench_seek_latency [VIDEO...]
// Every video must carry its frame number as scripts/make-test-video.sh draws it. Without
// paths it makes the test videos with that script in a temporary folder, and the comparison's
// videos with bench/make-bench-video.sh into bench-videos/ of the build folder, where they
// stay for the next run.

#include "platform/mpv_video.h"
#include "support/frame_code.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mpv/client.h>
#include <mpv/render.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using quillon::testing::read_frame_number;

constexpr int seek_count = 100;
constexpr int seek_timeout_ms = 10000;
constexpr std::size_t alignment = 64;
// The comparison's videos are as long as its own (50 s with its defaults).
constexpr int bench_video_seconds = 50;

// A minimal libmpv client: the component's options, callbacks that post to the UI thread,
// the software renderer into a 64-byte aligned buffer, asynchronous exact seeks.
class BareMpv : public QObject {
public:
    explicit BareMpv(const QString& path) {
        handle_ = mpv_create();
        if (!handle_)
            throw std::runtime_error("mpv_create failed");
        const char* options[][2] = {
            {"config", "no"},       {"vo", "libmpv"}, {"hwdec", "no"},    {"keep-open", "yes"},
            {"idle", "yes"},        {"pause", "yes"}, {"hr-seek", "yes"}, {"osd-level", "0"},
            {"load-scripts", "no"}, {"ytdl", "no"},   {"terminal", "no"},
        };
        for (auto& option : options)
            mpv_set_option_string(handle_, option[0], option[1]);
        if (mpv_initialize(handle_) < 0)
            throw std::runtime_error("mpv_initialize failed");
        mpv_observe_property(handle_, 1, "dwidth", MPV_FORMAT_INT64);
        mpv_observe_property(handle_, 2, "dheight", MPV_FORMAT_INT64);
        mpv_set_wakeup_callback(
            handle_,
            [](void* self) {
                auto* bare = static_cast<BareMpv*>(self);
                if (!bare->events_posted_.exchange(true))
                    QMetaObject::invokeMethod(
                        bare, [bare] { bare->drain(); }, Qt::QueuedConnection);
            },
            this);
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&render_, handle_, params) < 0)
            throw std::runtime_error("mpv_render_context_create failed");
        mpv_render_context_set_update_callback(
            render_,
            [](void* self) {
                auto* bare = static_cast<BareMpv*>(self);
                if (!bare->render_posted_.exchange(true))
                    QMetaObject::invokeMethod(
                        bare, [bare] { bare->render(); }, Qt::QueuedConnection);
            },
            this);
        const QByteArray file = path.toUtf8();
        const char* load[] = {"loadfile", file.constData(), nullptr};
        mpv_command_async(handle_, 0, load);
    }

    ~BareMpv() override {
        mpv_render_context_set_update_callback(render_, nullptr, nullptr);
        mpv_set_wakeup_callback(handle_, nullptr, nullptr);
        mpv_render_context_free(render_);
        mpv_terminate_destroy(handle_);
    }

    // The container's frame rate, 0 before the file is loaded.
    double fps() const {
        double fps = 0;
        return mpv_get_property(handle_, "container-fps", MPV_FORMAT_DOUBLE, &fps) < 0 ? 0.0 : fps;
    }

    void seek(int frame, double fps) {
        const QByteArray target =
            QByteArray::number(std::max(0.0, (frame - (frame > 0 ? 0.25 : 0.0)) / fps), 'f', 6);
        const char* command[] = {"seek", target.constData(), "absolute+exact", nullptr};
        mpv_command_async(handle_, 0, command);
    }

    const QImage& picture() const { return picture_; }
    std::function<void()> on_rendered;

private:
    void drain() {
        events_posted_ = false;
        for (;;) {
            mpv_event* event = mpv_wait_event(handle_, 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
                continue;
            auto* property = static_cast<mpv_event_property*>(event->data);
            if (property->format != MPV_FORMAT_INT64)
                continue;
            const int value = int(*static_cast<std::int64_t*>(property->data));
            (event->reply_userdata == 1 ? width_ : height_) = value;
            // The size can come after the first frame, which is then drawn again.
            if (width_ > 0 && height_ > 0)
                draw();
        }
    }

    void render() {
        render_posted_ = false;
        if (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)
            draw();
    }

    void draw() {
        int block = 0;
        if (width_ <= 0 || height_ <= 0) {
            int skip = 1;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            mpv_render_context_render(render_, params);
            return;
        }
        if (picture_.width() != width_ || picture_.height() != height_) {
            stride_ = (std::size_t(width_) * 4 + alignment - 1) / alignment * alignment;
            buffer_.reset(static_cast<unsigned char*>(
                std::aligned_alloc(alignment, stride_ * std::size_t(height_))));
            picture_ =
                QImage(buffer_.get(), width_, height_, qsizetype(stride_), QImage::Format_RGBX8888);
        }
        int size[] = {width_, height_};
        char format[] = "rgb0";
        mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                     {MPV_RENDER_PARAM_SW_FORMAT, format},
                                     {MPV_RENDER_PARAM_SW_STRIDE, &stride_},
                                     {MPV_RENDER_PARAM_SW_POINTER, buffer_.get()},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_render(render_, params) >= 0 && on_rendered)
            on_rendered();
    }

    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    mpv_handle* handle_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> events_posted_{false};
    std::atomic<bool> render_posted_{false};
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::unique_ptr<unsigned char[], Free> buffer_;
    QImage picture_;
};

// Runs the event loop until `shows(frame)` holds after a render; the milliseconds it took,
// or -1 on a timeout.
template <typename Seek, typename Shown>
double time_until_shown(int frame, Seek seek, Shown shown, std::function<void()>& on_rendered) {
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    on_rendered = [&] {
        if (shown() == frame)
            loop.exit(0);
    };
    QElapsedTimer elapsed;
    elapsed.start();
    seek();
    timeout.start(seek_timeout_ms);
    const int result = loop.exec();
    const double ms = elapsed.nsecsElapsed() / 1e6;
    on_rendered = nullptr;
    return result == 0 ? ms : -1.0;
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition() && elapsed.elapsed() < timeout_ms) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

struct Figures {
    double median = 0;
    double p90 = 0;
    double max = 0;
    int failures = 0;
};

// The value below which the share q of the sorted samples lies, interpolated between ranks.
double quantile(const std::vector<double>& sorted, double q) {
    const double rank = q * double(sorted.size() - 1);
    const std::size_t below = std::size_t(rank);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (rank - double(below));
}

Figures figures_of(std::vector<double> samples, int failures) {
    Figures f;
    f.failures = failures;
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    f.median = quantile(samples, 0.5);
    f.p90 = quantile(samples, 0.9);
    f.max = samples.back();
    return f;
}

struct Result {
    Figures ours;
    Figures bare;
    // The median over the targets that both reached of ours / bare on the same target: far
    // less spread by the distance to the keyframe than a ratio of the medians.
    double paired_ratio = 0;
};

// Both clients hold the file open; each target is sought by one and then the other, the
// order alternating, so that neither gains from warm caches or a quieter machine.
bool measure(const QString& path, Result& result) {
    quillon::MpvVideo ours;
    std::function<void()> ours_rendered;
    QObject::connect(&ours, &quillon::MpvVideo::picture_rendered, [&] {
        if (ours_rendered)
            ours_rendered();
    });
    ours.set_file_name(path.toStdString());
    ours.open();
    BareMpv bare(path);
    const std::pair<const char*, std::function<bool()>> ready[] = {
        {"the component did not open",
         [&] {
             return ours.open_state() == quillon::OpenState::open;
         }},
        {"the component did not show frame 0",
         [&] {
             return read_frame_number(ours.picture()) == 0;
         }},
        {"bare mpv did not show frame 0",
         [&] {
             return read_frame_number(bare.picture()) == 0;
         }},
    };
    for (const auto& [failure, condition] : ready) {
        if (!wait_for(condition, 20000)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), failure);
            return false;
        }
    }
    const int frames = int(ours.frame_count());
    const double fps = bare.fps();
    if (frames < 2 || !(fps > 0)) {
        std::fprintf(stderr, "%s: %d frames at %g fps, nothing to seek in\n", qPrintable(path),
                     frames, fps);
        return false;
    }
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> any_frame(0, frames - 1);
    std::vector<double> ours_ms;
    std::vector<double> bare_ms;
    std::vector<double> ratios;
    int ours_failures = 0;
    int bare_failures = 0;
    int previous = 0;
    for (int i = 0; i < seek_count; ++i) {
        int target = any_frame(random);
        if (target == previous)
            target = (target + 1) % frames;
        previous = target;
        auto run_ours = [&] {
            const double ms = time_until_shown(
                target, [&] { ours.seek_to_frame(std::uint32_t(target)); },
                [&] { return read_frame_number(ours.picture()); }, ours_rendered);
            ms < 0 ? void(++ours_failures) : ours_ms.push_back(ms);
        };
        auto run_bare = [&] {
            const double ms = time_until_shown(
                target, [&] { bare.seek(target, fps); },
                [&] { return read_frame_number(bare.picture()); }, bare.on_rendered);
            ms < 0 ? void(++bare_failures) : bare_ms.push_back(ms);
        };
        const std::size_t ours_before = ours_ms.size();
        const std::size_t bare_before = bare_ms.size();
        if (i % 2 == 0) {
            run_ours();
            run_bare();
        } else {
            run_bare();
            run_ours();
        }
        if (ours_ms.size() > ours_before && bare_ms.size() > bare_before && bare_ms.back() > 0)
            ratios.push_back(ours_ms.back() / bare_ms.back());
    }
    result.ours = figures_of(ours_ms, ours_failures);
    result.bare = figures_of(bare_ms, bare_failures);
    result.paired_ratio = figures_of(ratios, 0).median;
    return true;
}

QString source_path(const char* relative) {
    return QFileInfo(QString(__FILE__)).absolutePath() + "/../" + relative;
}

bool run_script(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start("bash", QStringList{script} + arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Video {
    QString label;
    QString path;
};

// The numbered test videos, made in dir.
bool make_test_videos(const QTemporaryDir& dir, std::vector<Video>& videos) {
    const QString script = source_path("scripts/make-test-video.sh");
    const struct {
        const char* label;
        const char* file;
        const char* frames;
        const char* kind;
    } made[] = {{"test: intra (mjpeg)", "intra.avi", "300", "intra"},
                {"test: long GOP (mpeg4, key/300)", "longgop.avi", "600", "longgop"}};
    for (const auto& video : made) {
        const QString path = dir.path() + "/" + video.file;
        if (!run_script(script, {path, video.frames, video.kind}))
            return false;
        videos.push_back({video.label, path});
    }
    return true;
}

// The comparison's videos with their frame numbers, kept in the build folder.
bool make_bench_videos(std::vector<Video>& videos) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../bench-videos";
    if (!QDir().mkpath(folder))
        return false;
    const QString script = source_path("bench/make-bench-video.sh");
    const struct {
        const char* label;
        const char* kind;
    } made[] = {{"640x400 10 fps MJPEG", "mjpeg-640x400"},
                {"1920x1080 30 fps H.264", "h264-1080p"},
                {"1280x720 15 fps screen (key/300)", "screen-720p"}};
    for (const auto& video : made) {
        const QString path = QDir(folder).absoluteFilePath(QString("seek-%1.avi").arg(video.kind));
        if (!run_script(script,
                        {video.kind, path, QString::number(bench_video_seconds), "numbered"}))
            return false;
        videos.push_back({video.label, path});
    }
    return true;
}

void print_figures(const char* label, const char* client, const Figures& f) {
    std::printf("%-34s %-10s %8.1f %8.1f %8.1f %7d", label, client, f.median, f.p90, f.max,
                f.failures);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    std::vector<Video> videos;
    for (int i = 1; i < argc; ++i)
        videos.push_back({QFileInfo(QString(argv[i])).fileName(), QString(argv[i])});
    if (videos.empty() && !(make_test_videos(dir, videos) && make_bench_videos(videos))) {
        std::fprintf(stderr, "could not make the videos\n");
        return 1;
    }
    std::printf("exact seek, command to correct picture, %d random targets, ms\n", seek_count);
    std::printf("%-34s %-10s %8s %8s %8s %7s %s\n", "video", "client", "median", "p90", "max",
                "failed", "ratio of medians; paired");
    bool ok = true;
    for (const auto& [label, path] : videos) {
        Result result;
        if (!measure(path, result)) {
            ok = false;
            continue;
        }
        const double ratio = result.bare.median > 0 ? result.ours.median / result.bare.median : 0;
        print_figures(qPrintable(label), "component", result.ours);
        std::printf(" %.2f %s; %.2f\n", ratio,
                    ratio <= 1.1 ? "(target 1.1: met)" : "(target 1.1: MISSED)",
                    result.paired_ratio);
        print_figures("", "bare mpv", result.bare);
        std::printf("\n");
        std::fflush(stdout);
        ok = ok && result.ours.failures == 0 && result.bare.failures == 0;
    }
    return ok ? 0 : 1;
}
