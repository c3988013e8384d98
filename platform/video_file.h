// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tutorial's video, opened for the player: it comes from a stranger's folder, so it is
// opened first and judged on what was opened (a regular file whose real path lies inside the
// folder its name says it is in), never on a name checked earlier. libmpv then reads the
// opened file through its descriptor and never opens a name of its own.

#include "platform/folder_files.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillon {

// A file descriptor that closes itself.
using UniqueFd = FileDescriptor;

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
// and never opens a device: the name is first opened as a bare path and judged (open_judged
// of folder_files.h), and only then opened for reading through that very handle.
OpenedVideoFile open_video_file(const QByteArray& path);

// The sentence that tells the user why the video is not played.
QString video_refusal_sentence(VideoFileRefusal refusal);

// An opened video file watched for losing bytes while it is played: a copy written over it,
// an editor that shortens it in place or a full disk leave an index that promises pictures
// the file no longer holds. It keeps a descriptor of its own for the same open file (so
// the player's reads are not disturbed) and the size the file had when it was watched first.
class VideoFileWatch {
public:
    VideoFileWatch() = default;
    // Watches the file open at fd (which stays the caller's); watches nothing when fd cannot
    // be duplicated or is no regular file.
    explicit VideoFileWatch(int fd);

    bool watching() const { return file_.valid(); }
    // Whether the file is now shorter than when the watch began (false when not watching).
    bool cut_short() const;

private:
    UniqueFd file_;
    long long size_ = 0;
};

// The sentence that tells the user that the video was cut short while it was open.
QString video_cut_short_sentence();

} // namespace quillon
