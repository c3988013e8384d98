#include "platform/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

namespace {

std::optional<QByteArray> real_bytes(const QString& path) {
    std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(QFile::encodeName(path).constData(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return QByteArray(real.get());
}

} // namespace

// Compared as the system's bytes, and answered as folder's own name followed by the real
// rest: a folder whose name is no valid text (named by its handle) keeps a usable name.
std::optional<QString> real_path_inside(const QString& folder, const QString& path) {
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> root = real_bytes(folder);
    const std::optional<QByteArray> real = real_bytes(QDir::cleanPath(path));
    if (!root || !real)
        return std::nullopt;
    const QString root_name = QDir::cleanPath(folder);
    if (*real == *root)
        return root_name;
    const QByteArray prefix = root->endsWith('/') ? *root : *root + '/';
    if (!real->startsWith(prefix))
        return std::nullopt;
    const QByteArray rest = real->mid(prefix.size());
    if (QFile::encodeName(QFile::decodeName(rest)) != rest)
        return std::nullopt;
    return (root_name.endsWith(u'/') ? root_name : root_name + u'/') + QFile::decodeName(rest);
}

std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes) {
    if (path.isEmpty())
        return std::nullopt;
    // Opening without waiting: a named pipe would otherwise block until someone writes.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > max_bytes)
        return std::nullopt;
    QByteArray content;
    content.reserve(qsizetype(status.st_size));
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

} // namespace quillon
