// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The folder rule of the video: the first byte picks what stands under the video's name in a
// tutorial folder (a regular file, a link to a name taken from the input, a folder, a named
// pipe, nothing), the rest is the file's content or the link's target. The rule must accept
// exactly a regular file whose real path lies inside the folder, and what it opened must be
// that file, read from its start.

#include "fuzz_support.h"
#include "platform/video_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quillon::fuzzing::check;

// A folder beside the tutorial and one inside it, made once for the run.
struct Scene {
    QTemporaryDir root;
    QByteArray tutorial;
    QByteArray video;

    Scene() {
        const QByteArray base = QFile::encodeName(root.path());
        tutorial = base + "/tutorial";
        video = tutorial + "/video_video.avi";
        QDir().mkpath(root.path() + "/tutorial/sub");
        QDir().mkpath(root.path() + "/outside");
        write(base + "/outside/secret.avi", "outside");
        write(tutorial + "/sub/take.avi", "inside");
    }
    static void write(const QByteArray& path, const QByteArray& content) {
        QFile file(QFile::decodeName(path));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
};

Scene& scene() {
    static Scene made;
    return made;
}

void clear(const QByteArray& path) {
    if (::unlink(path.constData()) != 0)
        ::rmdir(path.constData());
}

std::optional<QByteArray> real_path(const QByteArray& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                     &std::free);
    return real ? std::optional(QByteArray(real.get())) : std::nullopt;
}

// What the rule should say, worked out independently by name.
bool should_accept(const Scene& s) {
    struct stat status {};
    if (::stat(s.video.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const std::optional<QByteArray> folder = real_path(s.tutorial);
    const std::optional<QByteArray> real = real_path(s.video);
    return folder && real && real->startsWith(*folder + '/');
}

QByteArray read_all(int fd) {
    QByteArray content;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, qsizetype(got));
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    Scene& s = scene();
    clear(s.video);
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray target = QByteArray(rest).replace('\0', '_');
    switch (data[0] % 6) {
    case 0:
        Scene::write(s.video, rest);
        break;
    case 1:
        if (target.isEmpty() || ::symlink(target.constData(), s.video.constData()) != 0)
            return 0;
        break;
    case 2:
        ::mkdir(s.video.constData(), 0700);
        break;
    case 3:
        ::mkfifo(s.video.constData(), 0600);
        break;
    case 4: // a link to a file inside, through a name taken from the input
        ::symlink(("sub/" + target).constData(), s.video.constData());
        break;
    default:
        break; // nothing there
    }
    const bool expected = should_accept(s);
    quillon::OpenedVideoFile opened = quillon::open_video_file(s.video);
    check(opened.file.valid() == !opened.refusal.has_value(), "a descriptor with a refusal");
    check(opened.file.valid() == expected, expected ? "refused a file inside the folder"
                                                    : "accepted what the rule forbids",
          QString::fromLatin1(target.toHex()));
    if (opened.file.valid()) {
        QFile file(QFile::decodeName(s.video));
        const QByteArray by_name = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        check(read_all(opened.file.get()) == by_name, "the descriptor is not the file");
    }
    return 0;
}
