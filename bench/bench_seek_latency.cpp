// Exact-seek latency: from the seek command to the rendered picture showing the target frame,
// for the video component and, in the same run and on the same targets, for a bare libmpv
// client with the same options and the same software render path. Median and maximum over
// 100 random targets on an all-keyframe video and on one with a keyframe every 300 frames.
//
// Usage: bench_seek_latency [INTRA.avi LONGGOP.avi]
// Without paths it makes the numbered test videos with scripts/make-test-video.sh in a
// temporary folder.

#include "platform/mpv_video.h"
#include "support/frame_code.h"

#include <QApplication>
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
constexpr double test_video_fps = 10.0;

// A minimal libmpv client: the component's options, callbacks that post to the UI thread,
// the software renderer into a 64-byte aligned buffer, asynchronous exact seeks.
class BareMpv : public QObject {
public:
    explicit BareMpv(const QString& path) {
        handle_ = mpv_create();
        if (!handle_)
            throw std::runtime_error("mpv_create failed");
        const char* options[][2] = {
            {"config", "no"},       {"vo", "libmpv"},         {"hwdec", "no"},
            {"keep-open", "yes"},   {"idle", "yes"},          {"pause", "yes"},
            {"hr-seek", "yes"},     {"vd-lavc-threads", "1"}, {"osd-level", "0"},
            {"load-scripts", "no"}, {"ytdl", "no"},           {"terminal", "no"},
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
    double max = 0;
    int failures = 0;
};

Figures figures_of(std::vector<double> samples, int failures) {
    Figures f;
    f.failures = failures;
    if (samples.empty())
        return f;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    f.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    f.max = samples.back();
    return f;
}

struct Result {
    Figures ours;
    Figures bare;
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
             return ours.open_state() == quillon::open_state_open;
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
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> any_frame(0, frames - 1);
    std::vector<double> ours_ms;
    std::vector<double> bare_ms;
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
                target, [&] { bare.seek(target, test_video_fps); },
                [&] { return read_frame_number(bare.picture()); }, bare.on_rendered);
            ms < 0 ? void(++bare_failures) : bare_ms.push_back(ms);
        };
        if (i % 2 == 0) {
            run_ours();
            run_bare();
        } else {
            run_bare();
            run_ours();
        }
    }
    result.ours = figures_of(ours_ms, ours_failures);
    result.bare = figures_of(bare_ms, bare_failures);
    return true;
}

QString make_video(const QTemporaryDir& dir, const char* name, const char* frames,
                   const char* kind) {
    const QString script =
        QFileInfo(QString(__FILE__)).absolutePath() + "/../scripts/make-test-video.sh";
    const QString out = dir.path() + "/" + name;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start("bash", {script, out, frames, kind});
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return {};
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    QString intra = argc > 2 ? QString(argv[1]) : QString();
    QString longgop = argc > 2 ? QString(argv[2]) : QString();
    if (intra.isEmpty()) {
        intra = make_video(dir, "intra.avi", "300", "intra");
        longgop = make_video(dir, "longgop.avi", "600", "longgop");
        if (intra.isEmpty() || longgop.isEmpty()) {
            std::fprintf(stderr, "could not make the test videos\n");
            return 1;
        }
    }
    std::printf("exact seek, command to correct picture, %d random targets, ms\n", seek_count);
    std::printf("%-28s %-10s %8s %8s %8s %s\n", "video", "client", "median", "max", "failed",
                "median ratio");
    bool ok = true;
    const std::pair<const char*, QString> videos[] = {{"intra (mjpeg)", intra},
                                                      {"long GOP (mpeg4, key/300)", longgop}};
    for (const auto& [label, path] : videos) {
        Result result;
        if (!measure(path, result)) {
            ok = false;
            continue;
        }
        const double ratio = result.bare.median > 0 ? result.ours.median / result.bare.median : 0;
        std::printf("%-28s %-10s %8.1f %8.1f %8d %.2f %s\n", label, "component", result.ours.median,
                    result.ours.max, result.ours.failures, ratio,
                    ratio <= 1.1 ? "(target 1.1: met)" : "(target 1.1: MISSED)");
        std::printf("%-28s %-10s %8.1f %8.1f %8d\n", "", "bare mpv", result.bare.median,
                    result.bare.max, result.bare.failures);
        ok = ok && result.ours.failures == 0 && result.bare.failures == 0;
    }
    return ok ? 0 : 1;
}
