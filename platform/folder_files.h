// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files named by pages and links of a tutorial folder, which may come from a stranger: a name
// is opened first and judged on what was really opened (where it lies, what kind of file it
// is), never checked by name and opened again, so that no change to the folder in between
// leads anywhere else. Regular files are read only up to a bound.

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace quillon {

// A file descriptor, closed with its owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// What a name led to when it was opened.
enum class FileKind { missing, outside, regular, folder, named_pipe, device, socket };

// "a folder", "a named pipe", "a device", "a socket"; "a file" for a regular one, "nothing"
// for a missing one and "a file outside the folder" for one outside.
QString file_kind_text(FileKind kind);

// A file or folder as it was opened: the descriptor holds the very file the name led to
// (opened for no access yet, so that opening a device or named pipe does nothing), and
// everything known of it comes from that descriptor. Renaming or replacing names along the
// path afterwards changes nothing of it.
class OpenedFile {
public:
    FileKind kind() const { return kind_; }
    // What kind of file was opened, wherever it lies (missing, regular, folder, ...).
    FileKind type() const { return type_; }
    bool is_regular() const { return kind_ == FileKind::regular; }
    // Where the opened file really lies, with every symbolic link followed; empty when it is
    // missing.
    const QString& real_path() const { return real_path_; }
    // The same, as the system's bytes (a name need not be valid text).
    const QByteArray& real_bytes() const { return real_bytes_; }
    qint64 size() const { return qint64(status_.st_size); }
    // The whole content of a regular file of at most max_bytes; nullopt for anything else (a
    // file outside the folder, a folder, a device, a named pipe or socket, a larger file).
    std::optional<QByteArray> read_all(qint64 max_bytes) const;
    // A descriptor open for reading on this very file (not found again by its name); invalid
    // unless the file is a regular one inside the folder and may be read.
    FileDescriptor open_for_reading() const;

private:
    friend OpenedFile open_judged(const QByteArray& path, const std::optional<QByteArray>& root);
    FileDescriptor file_; // opened with O_PATH
    FileKind kind_ = FileKind::missing;
    FileKind type_ = FileKind::missing;
    QString real_path_;
    QByteArray real_bytes_;
    struct stat status_ {};
};

// The one place where a name is opened and judged: path (the system's bytes, taken as they
// are) is opened with every symbolic link followed, and the opened file is outside unless its
// real path lies inside root (a real path) or is root itself; without a root it may lie
// anywhere. An empty root holds nothing.
OpenedFile open_judged(const QByteArray& path, const std::optional<QByteArray>& root);
// The real path of a folder, every symbolic link followed; empty when there is none.
QByteArray real_folder(const QByteArray& folder);

// Opens what path names ("." and ".." and doubled separators taken out first, then symbolic
// links followed) and judges it: outside unless it really lies inside folder or is folder
// itself. An empty folder holds nothing.
OpenedFile open_file_inside(const QString& folder, const QString& path);
// The same without a folder: a file anywhere.
OpenedFile open_file(const QString& path);

// The path of an existing file or folder inside folder (or folder itself): folder as named,
// then the real rest; judged on
// what was opened as open_file_inside does; nullopt when it is missing or leads anywhere
// else. This path is what goes to other programs.
std::optional<QString> real_path_inside(const QString& folder, const QString& path);

// The whole content of a regular file of at most max_bytes; nullopt for anything else (a
// missing or unreadable file, a folder, a device, a named pipe or socket, a larger file).
// Never blocks on a named pipe.
std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes);

} // namespace quillon
