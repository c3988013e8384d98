// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/video_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

UniqueFd::~UniqueFd() {
    if (fd_ >= 0)
        ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

namespace {

QByteArray descriptor_link(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// The real path of what an open descriptor refers to, as the kernel knows it.
std::optional<QByteArray> real_path_of(int fd) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(descriptor_link(fd).constData(), target.data(), std::size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return std::nullopt;
    target.truncate(qsizetype(length));
    // A file removed meanwhile is named "... (deleted)": it lies nowhere.
    if (!target.startsWith('/'))
        return std::nullopt;
    return target;
}

std::optional<QByteArray> real_folder_of(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path.left(slash);
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.constData(), nullptr),
                                                     &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

bool lies_inside(const QByteArray& folder, const QByteArray& real) {
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    return real.size() > prefix.size() && real.startsWith(prefix);
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

OpenedVideoFile refused(VideoFileRefusal refusal) {
    return {UniqueFd(), refusal};
}

} // namespace

OpenedVideoFile open_video_file(const QByteArray& path) {
    if (path.isEmpty() || path.contains('\0'))
        return refused(VideoFileRefusal::missing);
    // A bare path opens nothing: no pipe waits for a writer, no device is woken.
    const UniqueFd handle(::open(path.constData(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (!handle.valid() || ::fstat(handle.get(), &status) != 0)
        return refused(VideoFileRefusal::missing);
    if (!S_ISREG(status.st_mode))
        return refused(VideoFileRefusal::not_regular);
    const std::optional<QByteArray> folder = real_folder_of(path);
    const std::optional<QByteArray> real = real_path_of(handle.get());
    if (!folder || !real)
        return refused(VideoFileRefusal::missing);
    if (!lies_inside(*folder, *real))
        return refused(VideoFileRefusal::outside_folder);
    // Reopened for reading through the judged handle: the same file, whatever its name now
    // leads to.
    UniqueFd file(::open(descriptor_link(handle.get()).constData(),
                         O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0)
        return refused(VideoFileRefusal::missing);
    if (!S_ISREG(opened.st_mode) || !same_file(status, opened))
        return refused(VideoFileRefusal::not_regular);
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
    UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    struct stat status {};
    if (!copy.valid() || ::fstat(copy.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    file_ = std::move(copy);
    size_ = static_cast<long long>(status.st_size);
}

bool VideoFileWatch::cut_short() const {
    struct stat status {};
    return file_.valid() && ::fstat(file_.get(), &status) == 0 &&
           static_cast<long long>(status.st_size) < size_;
}

QString video_cut_short_sentence() {
    return QStringLiteral(
        "The video file was cut short while it was open: the pictures after the cut are gone "
        "and it is no longer played. Start the tutorial again to play what is left of it.");
}

} // namespace quillon
