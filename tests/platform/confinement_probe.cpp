// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// A program confined as quillon-video confines itself, which then tries what a hostile
// tutorial would make it try and prints one line per attempt:
//   confinement_probe FOLDER read PATH      "read" or "refused"
//   confinement_probe FOLDER write PATH     "written" or "refused"
//   confinement_probe FOLDER connect PORT   "connected" or "refused" (to 127.0.0.1)
//   confinement_probe FOLDER open TARGET    "opened" or "refused" (through the launcher)
//   confinement_probe FOLDER print PATH     the launcher's chooser asked where the print goes,
//                                           then a PDF made in the private folder handed to
//                                           PATH twice: "delivered once", "delivered twice",
//                                           "refused", "cancelled" or "no chooser"
//   confinement_probe FOLDER deliver PATH   the same without asking: "delivered" or "refused"
//   confinement_probe FOLDER play FILE      "video WxH" or "no video" (libmpv, no rules of
//                                           the program's own: only the kernel's)
// The first line says what the confinement came to: "confined", "files only" or "not confined".
//
// The launcher's chooser is the program itself started with --choose-print-file FILE: here it
// answers the path in QUILLON_PROBE_CHOICE, or cancels where that is not set. With
// QUILLON_PROBE_CHOOSER_PID set, it writes its process id to that file and waits a minute
// before it answers, as a user would who leaves the chooser open.

#include "platform/confinement.h"
#include "platform/launcher.h"
#include "platform/mpv_library.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* read_file(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    char byte;
    const bool ok = fd >= 0 && read(fd, &byte, 1) >= 0;
    if (fd >= 0)
        close(fd);
    return ok ? "read" : "refused";
}

const char* write_file(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool ok = fd >= 0 && write(fd, "x", 1) == 1;
    if (fd >= 0)
        close(fd);
    return ok ? "written" : "refused";
}

const char* connect_to(const char* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(std::atoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok =
        fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return ok ? "connected" : "refused";
}

// libmpv as a bare client, with none of the program's options: what it shows of a file is
// bounded by the kernel alone.
std::string play(const char* file) {
    const quillon::MpvFunctions& mpv = quillon::mpv_library();
    mpv_handle* handle = mpv.create();
    for (const auto& [name, value] :
         {std::pair{"vo", "null"}, {"ao", "null"}, {"ytdl", "no"}, {"config", "no"}})
        mpv.set_option_string(handle, name, value);
    mpv.initialize(handle);
    const char* command[] = {"loadfile", file, nullptr};
    mpv.command_async(handle, 0, command);
    std::string result = "no video";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const mpv_event* event = mpv.wait_event(handle, 1.0);
        // A playlist ends in a redirect to its entries, which follow.
        if (event->event_id == MPV_EVENT_END_FILE &&
            static_cast<const mpv_event_end_file*>(event->data)->reason ==
                MPV_END_FILE_REASON_REDIRECT)
            continue;
        if (event->event_id == MPV_EVENT_END_FILE || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        if (event->event_id == MPV_EVENT_FILE_LOADED) {
            std::int64_t width = 0;
            std::int64_t height = 0;
            if (mpv.get_property(handle, "width", MPV_FORMAT_INT64, &width) == 0 &&
                mpv.get_property(handle, "height", MPV_FORMAT_INT64, &height) == 0 && width > 0)
                result = "video " + std::to_string(width) + "x" + std::to_string(height);
            break;
        }
    }
    mpv.terminate_destroy(handle);
    return result;
}

// What printing to a file does when confined: the PDF is made in the private folder, and the
// launcher writes it where the user chose.
bool deliver_to(quillon::Launcher& launcher, const char* destination) {
    const QString made = launcher.rules().print_folder + QStringLiteral("/print.pdf");
    QFile file(made);
    if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4 probe\n") < 0)
        return false;
    file.close();
    return launcher.deliver_print(made, QFile::decodeName(destination));
}

const char* print_to(quillon::Launcher* launcher, const char* destination) {
    if (!launcher)
        return "refused";
    const quillon::PrintDestination chosen =
        launcher->choose_print_destination(QStringLiteral("notes.pdf"));
    if (chosen.outcome == quillon::PrintDestination::Outcome::cancelled)
        return "cancelled";
    if (chosen.outcome == quillon::PrintDestination::Outcome::failed)
        return "no chooser";
    if (!deliver_to(*launcher, destination))
        return "refused";
    return deliver_to(*launcher, destination) ? "delivered twice" : "delivered once";
}

const char* deliver_unasked(quillon::Launcher* launcher, const char* destination) {
    return launcher && deliver_to(*launcher, destination) ? "delivered" : "refused";
}

// The chooser's part, started by the launcher.
int answer_as_chooser() {
    if (const char* pid_file = std::getenv("QUILLON_PROBE_CHOOSER_PID")) {
        QFile file(QFile::decodeName(pid_file));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(getpid())) < 0)
            return 2;
        file.close();
        sleep(60);
    }
    const char* choice = std::getenv("QUILLON_PROBE_CHOICE");
    if (!choice)
        return 1;
    std::fputs(choice, stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--choose-print-file")
        return answer_as_chooser();
    if (argc != 4)
        return 2;
    const QString folder = QFile::decodeName(argv[1]);
    const std::string action = argv[2];
    const char* argument = argv[3];
    // As the program does: the launcher first, then the kernel's confinement.
    const auto launcher = quillon::confine_program(folder, true);
    // The opening waits for the desktop's answer in an event loop.
    QCoreApplication app(argc, argv);
    const int abi = quillon::landlock_abi_version();
    std::printf("%s\n", !launcher ? "not confined" : abi >= 4 ? "confined" : "files only");
    std::string result;
    if (action == "read")
        result = read_file(argument);
    else if (action == "write")
        result = write_file(argument);
    else if (action == "connect")
        result = connect_to(argument);
    else if (action == "open")
        result = quillon::shell_open(QFile::decodeName(argument), QString(), launcher.get())
                     ? "opened"
                     : "refused";
    else if (action == "print")
        result = print_to(launcher.get(), argument);
    else if (action == "deliver")
        result = deliver_unasked(launcher.get(), argument);
    else if (action == "play")
        result = play(argument);
    else
        return 2;
    std::printf("%s\n", result.c_str());
    return 0;
}
