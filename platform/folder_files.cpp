// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_files.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// The path of a descriptor in the process's own table, through which the kernel tells where
// the file it holds really lies and opens that same file again.
QByteArray descriptor_link(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Where the file a descriptor holds lies now; empty when the kernel cannot say.
QByteArray path_of_descriptor(int fd) {
    const QByteArray link = descriptor_link(fd);
    for (qsizetype capacity = PATH_MAX;; capacity *= 2) {
        QByteArray target(capacity, Qt::Uninitialized);
        const ssize_t length = ::readlink(link.constData(), target.data(), size_t(capacity));
        if (length < 0)
            return {};
        if (length < capacity) {
            target.truncate(length);
            // A file that lies nowhere (removed meanwhile, or no file of a folder) has no
            // path that starts at the root.
            return target.startsWith('/') ? target : QByteArray();
        }
    }
}

bool lies_inside(const QByteArray& root, const QByteArray& real) {
    if (real == root)
        return true;
    const QByteArray prefix = root.endsWith('/') ? root : root + '/';
    return real.startsWith(prefix);
}

FileKind kind_of(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::folder;
    if (S_ISFIFO(mode))
        return FileKind::named_pipe;
    if (S_ISSOCK(mode))
        return FileKind::socket;
    return FileKind::device; // character and block devices
}

} // namespace

QByteArray real_folder(const QByteArray& folder) {
    if (folder.isEmpty() || folder.contains('\0'))
        return {};
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

QString file_kind_text(FileKind kind) {
    switch (kind) {
    case FileKind::missing:
        return QStringLiteral("nothing");
    case FileKind::outside:
        return QStringLiteral("a file outside the folder");
    case FileKind::regular:
        return QStringLiteral("a file");
    case FileKind::folder:
        return QStringLiteral("a folder");
    case FileKind::named_pipe:
        return QStringLiteral("a named pipe");
    case FileKind::device:
        return QStringLiteral("a device");
    case FileKind::socket:
        return QStringLiteral("a socket");
    }
    return QString();
}

// Opened with O_PATH: the name is followed to its file without opening that file for any
// access, and the judgement comes from the descriptor alone. A file whose last name was
// removed meanwhile counts as missing.
OpenedFile open_judged(const QByteArray& path, const std::optional<QByteArray>& root) {
    OpenedFile file;
    if (path.isEmpty() || path.contains('\0') || (root && root->isEmpty()))
        return file;
    FileDescriptor opened(::open(path.constData(), O_PATH | O_CLOEXEC));
    struct stat status {};
    if (!opened.valid() || ::fstat(opened.get(), &status) != 0 || status.st_nlink == 0)
        return file;
    const QByteArray real = path_of_descriptor(opened.get());
    if (real.isEmpty())
        return file;
    file.file_ = std::move(opened);
    file.status_ = status;
    file.real_path_ = QFile::decodeName(real);
    file.real_bytes_ = real;
    file.type_ = kind_of(status.st_mode);
    file.kind_ = root && !lies_inside(*root, real) ? FileKind::outside : file.type_;
    return file;
}

namespace {

// "." and ".." and doubled separators taken out of a name, as the system's bytes.
QByteArray clean_name(const QString& path) {
    return path.isEmpty() ? QByteArray() : QFile::encodeName(QDir::cleanPath(path));
}

} // namespace

OpenedFile open_file_inside(const QString& folder, const QString& path) {
    return open_judged(clean_name(path), real_folder(QFile::encodeName(folder)));
}

OpenedFile open_file(const QString& path) {
    return open_judged(clean_name(path), std::nullopt);
}

FileDescriptor OpenedFile::open_for_reading() const {
    if (!is_regular())
        return FileDescriptor();
    // Opening the descriptor's own entry opens the file it holds, whatever its names are now.
    FileDescriptor reading(::open(descriptor_link(file_.get()).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (!reading.valid() || ::fstat(reading.get(), &status) != 0 ||
        status.st_dev != status_.st_dev || status.st_ino != status_.st_ino)
        return FileDescriptor();
    return reading;
}

std::optional<QByteArray> OpenedFile::read_all(qint64 max_bytes) const {
    if (!is_regular() || size() > max_bytes)
        return std::nullopt;
    const FileDescriptor file = open_for_reading();
    if (!file.valid())
        return std::nullopt;
    QByteArray content;
    content.reserve(qsizetype(size()));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0)
            return content;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (content.size() + got > max_bytes) // grew while being read
            return std::nullopt;
        content.append(buffer, qsizetype(got));
    }
}

// Judged on the opened file, compared as the system's bytes, and answered as the folder's own
// name followed by the real rest: a folder whose name is no valid text (named by its handle)
// keeps a usable name.
std::optional<QString> real_path_inside(const QString& folder, const QString& path) {
    const OpenedFile file = open_file_inside(folder, path);
    if (file.kind() == FileKind::missing || file.kind() == FileKind::outside)
        return std::nullopt;
    const QByteArray root = real_folder(QFile::encodeName(folder));
    const QByteArray& real = file.real_bytes();
    const QString root_name = QDir::cleanPath(folder);
    if (real == root)
        return root_name;
    const QByteArray prefix = root.endsWith('/') ? root : root + '/';
    const QByteArray rest = real.mid(prefix.size());
    if (QFile::encodeName(QFile::decodeName(rest)) != rest)
        return std::nullopt;
    return (root_name.endsWith(u'/') ? root_name : root_name + u'/') + QFile::decodeName(rest);
}

std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes) {
    return open_file(path).read_all(max_bytes);
}

} // namespace quillon
