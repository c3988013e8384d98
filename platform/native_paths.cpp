// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/native_paths.h"

#include <QFile>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

// Marks a path as going through a held folder: handle_name() builds such paths, and native_path()
// recognises them by this prefix.
const QString handle_prefix = QStringLiteral("/proc/self/fd/");

// Bytes that the file name encoding cannot decode come back changed, so a QString could not name
// that file again.
bool survives_as_text(const QByteArray& native) {
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
QByteArray parent_of(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray link_target(const QByteArray& link) {
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), std::size_t(target.size()));
    // readlink() cuts a long target without an error, so a result that fills the buffer counts as
    // a failure.
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(qsizetype(length));
    return target;
}

QString handle_name(int handle) {
    return handle_prefix + QString::number(handle) + u'/';
}

} // namespace

HeldFolders::~HeldFolders() {
    for (const int handle : handles_)
        ::close(handle);
}

// Not closed on exec: a fresh copy of the program started on the same folder ("restart")
// is given the same handle name and finds the folder under it.
int HeldFolders::hold(const QByteArray& folder) {
    // O_PATH only names the folder, so no read permission on it is needed.
    const int handle = ::open(folder.constData(), O_PATH | O_DIRECTORY);
    if (handle >= 0)
        handles_.push_back(handle);
    return handle;
}

// A handle name works only while held keeps its descriptor open. For a file, the name returned is
// that of its folder, not of the file.
QString usable_path(const QByteArray& native, HeldFolders& held) {
    if (survives_as_text(native))
        return QFile::decodeName(native);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return QFile::decodeName(native);
    const QByteArray folder = S_ISDIR(status.st_mode) ? native : parent_of(native);
    const int handle = held.hold(folder);
    return handle < 0 ? QFile::decodeName(native) : handle_name(handle);
}

QString program_folder_path(HeldFolders& held) {
    const QByteArray program = link_target("/proc/self/exe");
    if (!program.startsWith('/'))
        return {};
    const QByteArray folder = parent_of(program);
    // Both results end in a slash, so a file name can be appended directly; "/" already has its
    // own.
    if (survives_as_text(folder))
        return QFile::decodeName(folder == "/" ? folder : folder + '/');
    const int handle = held.hold(folder);
    return handle < 0 ? QString() : handle_name(handle);
}

QByteArray native_path(const QString& path) {
    if (!path.startsWith(handle_prefix))
        return QFile::encodeName(path);
    const qsizetype digits_end = path.indexOf(u'/', handle_prefix.size());
    const QString number =
        path.mid(handle_prefix.size(), digits_end < 0 ? -1 : digits_end - handle_prefix.size());
    bool is_number = false;
    number.toUInt(&is_number);
    const QByteArray folder =
        is_number ? link_target("/proc/self/fd/" + number.toLatin1()) : QByteArray();
    // A descriptor that is closed or is, say, a pipe gives no absolute target; the path is then
    // encoded as it stands.
    if (!folder.startsWith('/'))
        return QFile::encodeName(path);
    // With descriptor 7 open on "/v", "/proc/self/fd/7/a.mp4" becomes "/v/a.mp4".
    return folder + (digits_end < 0 ? QByteArray() : QFile::encodeName(path.mid(digits_end)));
}

// For display only: undecodable bytes are lost here, so the result may not open the file.
QString shown_path(const QString& path) {
    return QFile::decodeName(native_path(path));
}

} // namespace quillon
