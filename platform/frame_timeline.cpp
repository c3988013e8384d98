// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/frame_timeline.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace quillon {

namespace {

// Times closer than this to a picture's own count as that picture's (mpv reports a shown
// picture's time as the container gives it, give or take rounding).
constexpr double time_tolerance = 0.0005;
// A share of the gap to the picture before. It must stay between 0 and 1: at 1 the seek target
// would reach that earlier picture.
constexpr double seek_lead_in = 0.25;
// A larger gap between decoding and showing is taken for a damaged time stamp.
constexpr double max_reorder_delay = 5.0;
constexpr int io_buffer_size = 64 * 1024;
// Containers whose packets carry presentation times. Anything else is left to the
// header's rate.
constexpr const char* scanned_formats = "avi,matroska,webm,mov,mp4,flv,asf,mpegts,mpeg,ogg,nut";

} // namespace

FrameTimeline::FrameTimeline(std::vector<double> picture_times) : times_(std::move(picture_times)) {
    // NaN has no place in an order, so such times go before the sort; the binary search in
    // frame_at depends on the order too.
    times_.erase(std::remove_if(times_.begin(), times_.end(),
                                [](double time) { return !std::isfinite(time); }),
                 times_.end());
    std::sort(times_.begin(), times_.end());
    // std::unique compares neighbours only and so needs the sorted list. Only exactly equal times
    // merge; pictures a hair apart keep separate numbers.
    times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
}

std::uint32_t FrameTimeline::frame_at(double seconds) const {
    // With pictures at 0, 0.04 and 0.08, a reported 0.0397 becomes 0.0402: the first later picture
    // is number 2, so the answer is 1. Without the tolerance it would be 0.
    const auto after = std::upper_bound(times_.begin(), times_.end(), seconds + time_tolerance);
    if (after == times_.begin())
        return 0;
    return std::uint32_t(after - times_.begin() - 1);
}

double FrameTimeline::picture_time(std::uint32_t frame) const {
    if (times_.empty())
        return 0.0;
    return times_[std::min<std::size_t>(frame, times_.size() - 1)];
}

double FrameTimeline::seek_time(std::uint32_t frame) const {
    if (times_.empty())
        return 0.0;
    const std::size_t index = std::min<std::size_t>(frame, times_.size() - 1);
    if (index == 0)
        return times_[0];
    // The gap is the local one, so variable rates work: with pictures at 0, 0.04 and 0.08, frame 2
    // gives 0.08 - 0.25 * 0.04 = 0.07. The first picture has no gap before it and gives its own
    // time.
    return times_[index] - seek_lead_in * (times_[index] - times_[index - 1]);
}

std::vector<std::uint32_t> FrameTimeline::slots_at_rate(double rate) const {
    std::vector<std::uint32_t> slots;
    slots.reserve(times_.size());
    for (double time : times_) {
        const double slot = std::round(time * rate);
        // The range is checked before the cast, which is undefined for a double that does not fit;
        // a NaN fails here as well. Pictures rounding to one slot give one entry, and empty slots
        // stay out: at rate 25, times 0, 0.04 and 0.12 give 0, 1 and 3.
        if (slot >= 0.0 && slot < 4294967295.0 && (slots.empty() || slots.back() != slot))
            slots.push_back(std::uint32_t(slot));
    }
    return slots;
}

namespace {

// ---- libavformat on a file descriptor of our own ----

struct FileDescriptor {
    int fd = -1;
    // Pass this by reference or pointer: a copy would close the same descriptor a second time.
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

int read_packet(void* opaque, std::uint8_t* buffer, int size) {
    const int fd = static_cast<FileDescriptor*>(opaque)->fd;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, std::size_t(size));
        if (got > 0)
            return int(got);
        // read reports the end as 0, but libavformat expects AVERROR_EOF from this callback.
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

std::int64_t seek_file(void* opaque, std::int64_t offset, int whence) {
    const int fd = static_cast<FileDescriptor*>(opaque)->fd;
    // AVSEEK_SIZE asks for the file's size and must leave the read position where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? std::int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is a flag of libavformat's own, masked out because lseek would reject it.
    const off_t position = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(errno) : std::int64_t(position);
}

// A demuxer may ask to open further files (references, playlists, segments): none is.
int refuse_other_files(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

int interrupted(void* cancel) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

struct IoContextDeleter {
    void operator()(AVIOContext* context) const {
        if (!context)
            return;
        // avio_context_free leaves the buffer alone, so it is freed first, while the context still
        // holds its address. libavformat may have replaced the buffer, so the pointer from make_io
        // is no substitute.
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};

struct FormatContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using FormatContext = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

// The context keeps the address of file for its callbacks, so file must outlive it and stay in
// place.
std::unique_ptr<AVIOContext, IoContextDeleter> make_io(FileDescriptor& file) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    if (!buffer)
        return nullptr;
    AVIOContext* io =
        avio_alloc_context(buffer, io_buffer_size, 0, &file, read_packet, nullptr, seek_file);
    // Without a context nobody has taken the buffer over, so it is freed here.
    if (!io)
        av_free(buffer);
    return std::unique_ptr<AVIOContext, IoContextDeleter>(io);
}

FormatContext open_container(AVIOContext* io, const std::atomic<bool>& cancel) {
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->pb = io;
    // Marks pb as the caller's: closing the format context leaves io to its own deleter.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->io_open = refuse_other_files;
    context->interrupt_callback.callback = interrupted;
    context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&cancel);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", scanned_formats, 0);
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // On failure avformat_open_input frees the context.
    const int opened = avformat_open_input(&context, nullptr, nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    return FormatContext(context);
}

// The stream mpv shows: the first video stream that is not a cover picture.
int first_video_stream(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream& stream = *context.streams[i];
        if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

struct PictureTimes {
    std::vector<double> times;
    double reorder_delay = 0.0;
};

std::optional<PictureTimes> read_picture_times(AVFormatContext& context, int video,
                                               const std::atomic<bool>& cancel) {
    // Lets the demuxer skip the other streams' data; the stream index is still checked for each
    // packet below.
    for (unsigned i = 0; i < context.nb_streams; ++i)
        context.streams[i]->discard = int(i) == video ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVRational time_base = context.streams[video]->time_base;
    if (time_base.num <= 0 || time_base.den <= 0)
        return std::nullopt;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return std::nullopt;
    PictureTimes pictures;
    std::int64_t reorder = 0;
    for (;;) {
        if (cancel)
            return std::nullopt;
        const int read = av_read_frame(&context, packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            break; // a damaged tail: the pictures read so far are the file's
        const AVPacket& p = *packet;
        // Empty packets (a frame a recorder dropped) and those cut off by an edit list hold
        // no picture that is shown.
        const std::int64_t stamp = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
        if (p.stream_index == video && p.size > 0 && !(p.flags & AV_PKT_FLAG_DISCARD) &&
            stamp != AV_NOPTS_VALUE) {
            // A shortened list would give a wrong frame count, so the whole scan fails. A file
            // with exactly the maximum still passes.
            if (pictures.times.size() >= max_indexed_pictures)
                return std::nullopt;
            // With a time base of 1/90000, a stamp of 3600 is 0.04 seconds.
            pictures.times.push_back(double(stamp) * av_q2d(time_base));
            // The largest lead wins, in time base units: pts 10800 with dts 3600 gives 7200, or
            // 0.08 seconds at 1/90000.
            if (p.pts != AV_NOPTS_VALUE && p.dts != AV_NOPTS_VALUE && p.pts > p.dts)
                reorder = std::max(reorder, p.pts - p.dts);
        }
        // Skipped packets pass here too: each one's data is released before the packet is filled
        // again.
        av_packet_unref(packet.get());
    }
    pictures.reorder_delay = std::min(max_reorder_delay, double(reorder) * av_q2d(time_base));
    return pictures;
}

} // namespace

std::optional<ScannedVideo> scan_video_pictures(const std::string& path,
                                                const std::atomic<bool>& cancel) {
    // The order of file, io and context matters: they are destroyed in reverse, so each outlives
    // what uses it.
    FileDescriptor file;
    // O_NONBLOCK keeps the open from waiting for a writer on a named pipe; fstat then judges the
    // descriptor itself, not the name again.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const auto io = make_io(file);
    if (!io)
        return std::nullopt;
    const FormatContext context = open_container(io.get(), cancel);
    if (!context)
        return std::nullopt;
    const int video = first_video_stream(*context);
    if (video < 0)
        return std::nullopt;
    auto pictures = read_picture_times(*context, video, cancel);
    if (!pictures || pictures->times.empty())
        return std::nullopt;
    ScannedVideo scanned;
    // The name must match as a whole; other demuxers may list several names separated by commas.
    scanned.slot_numbered = std::string_view(context->iformat->name) == "avi";
    scanned.timeline = FrameTimeline(std::move(pictures->times));
    scanned.reorder_delay = pictures->reorder_delay;
    return scanned;
}

} // namespace quillon
