#include "platform/folder_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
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

bool lies_inside(const QString& root, const QString& real) {
    if (real == root)
        return true;
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return real.startsWith(prefix);
}

} // namespace

std::optional<QString> real_path_inside(const QString& folder, const QString& path) {
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString real = QFileInfo(QDir::cleanPath(path)).canonicalFilePath();
    if (root.isEmpty() || real.isEmpty() || !lies_inside(root, real))
        return std::nullopt;
    return real;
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
