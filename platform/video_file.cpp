// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// The real folder that path names its file in.
QByteArray real_folder_of(const QByteArray& path) {
    // "a.avi" gives ".", "/a.avi" gives "/" (cutting at the slash would leave nothing), and
    // "/v/a.avi" gives "/v".
    const qsizetype slash = path.lastIndexOf('/');
    return real_folder(slash < 0    ? QByteArray(".")
                       : slash == 0 ? QByteArray("/")
                                    : path.left(slash));
}

OpenedVideoFile refused(VideoFileRefusal refusal) {
    return {UniqueFd(), refusal};
}

} // namespace

OpenedVideoFile open_video_file(const QByteArray& path) {
    const OpenedFile opened = open_judged(path, real_folder_of(path));
    if (opened.type() == FileKind::missing)
        return refused(VideoFileRefusal::missing);
    // The type is tested before the place, so a folder that also lies outside is refused as
    // not_regular; only a regular file gets outside_folder.
    if (opened.type() != FileKind::regular)
        return refused(VideoFileRefusal::not_regular);
    if (opened.kind() == FileKind::outside)
        return refused(VideoFileRefusal::outside_folder);
    // Reopened for reading through the judged handle: the same file, whatever its name now
    // leads to.
    UniqueFd file = opened.open_for_reading();
    // A regular file can still fail to open here, for want of read permission for instance; it
    // shares the refusal whose sentence says "missing or cannot be read".
    if (!file.valid())
        return refused(VideoFileRefusal::missing);
    // Reads then wait for data as usual. The other status flags are kept, and a failure of either
    // call does not refuse the video.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    return {std::move(file), std::nullopt};
}

QString video_refusal_sentence(VideoFileRefusal refusal) {
    switch (refusal) {
    case VideoFileRefusal::missing:
        return QStringLiteral("The video is missing or cannot be read.");
    case VideoFileRefusal::not_regular:
        return QStringLiteral(
            "The video is not a regular file (a folder, a named pipe or a device); it is "
            "not played.");
    case VideoFileRefusal::outside_folder:
        return QStringLiteral("The video leads outside the tutorial folder; it is not played.");
    }
    return {};
}

VideoFileWatch::VideoFileWatch(int fd) {
    // The duplicate is closed on exec, so programs started later do not inherit it.
    UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    struct stat status {};
    // Returning here closes the duplicate and leaves file_ invalid, which is what makes watching()
    // false.
    if (!copy.valid() || ::fstat(copy.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    file_ = std::move(copy);
    size_ = static_cast<long long>(status.st_size);
}

bool VideoFileWatch::cut_short() const {
    struct stat status {};
    // Compares with the first size only: from 1000 bytes, 999 counts as cut, 1000 or 1200 does
    // not. A failed fstat counts as not cut.
    return file_.valid() && ::fstat(file_.get(), &status) == 0 &&
           static_cast<long long>(status.st_size) < size_;
}

QString video_cut_short_sentence() {
    return QStringLiteral(
        "The video file was cut short while it was open: the pictures after the cut are gone "
        "and it is no longer played. Start the tutorial again to play what is left of it.");
}

} // namespace quillon
