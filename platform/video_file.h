// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tutorial's video, opened for the player: it comes from a stranger's folder, so it is
// opened first and judged on what was opened (a regular file whose real path lies inside the
// folder its name says it is in), never on a name checked earlier. libmpv then reads the
// opened file through its descriptor and never opens a name of its own.

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillon {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Why a video file was not opened.
enum class VideoFileRefusal {
    missing,        // no such file, or its folder cannot be read
    not_regular,    // a folder, named pipe, device or socket
    outside_folder, // it leads (by symbolic links or "..") out of its folder
};

struct OpenedVideoFile {
    UniqueFd file; // open for reading, at its start; invalid when refused
    std::optional<VideoFileRefusal> refusal;
};

// Opens path (bytes, as the system names it) for reading when it is a regular file whose
// real path lies inside the real folder that path names it in. Never blocks on a named pipe
// and never opens a device: the name is first opened as a bare path, judged, and only then
// opened for reading through that very handle.
OpenedVideoFile open_video_file(const QByteArray& path);

// The sentence that tells the user why the video is not played.
QString video_refusal_sentence(VideoFileRefusal refusal);

} // namespace quillon
