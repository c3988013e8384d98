// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's side: the process forked at the start, outside the confinement, that judges
// each request of the program again and carries it out.
#include "platform/launch_protocol.h"
#include "platform/launcher.h"

#include "platform/folder_files.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon {

namespace {

constexpr qint64 max_print_file_bytes = qint64(4) * 1024 * 1024 * 1024;

// --- judging ---------------------------------------------------------------------------------

bool is_web_address(const QString& target) {
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

std::optional<QString> local_path_of(const QString& target) {
    if (target.startsWith(u"file:", Qt::CaseInsensitive)) {
        const QUrl url(target);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        return url.toLocalFile();
    }
    if (QFileInfo(target).isAbsolute())
        return target;
    return std::nullopt;
}

QString real_path(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

// The program itself, asked to play the same tutorial folder: "-- <folder>".
bool is_restart_of_program(const LaunchRules& rules, const QString& real,
                           const QString& parameters) {
    const QString program = real_path(rules.program_file);
    if (program.isEmpty() || real != program)
        return false;
    const QStringList arguments = split_command_line(parameters);
    return arguments.size() == 2 && arguments[0] == u"--" && !real_path(arguments[1]).isEmpty() &&
           real_path(arguments[1]) == real_path(rules.tutorial_folder);
}

void send_reply(int socket, bool done) {
    const char reply = done ? '1' : '0';
    send(socket, &reply, 1, MSG_NOSIGNAL);
}

void send_text_reply(int socket, char kind, const QString& path = {}) {
    QByteArray reply(1, kind);
    reply += QFile::encodeName(path);
    send(socket, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL);
}

// A native window id in decimal digits, as the chooser's command line takes it.
bool is_window_number(const QString& text) {
    return !text.isEmpty() && text.size() <= 20 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The folder the chooser opens in first: the one of the last choice, else the user's
// documents, else home.
QString first_print_folder(const QString& last_folder) {
    if (!last_folder.isEmpty() && QFileInfo(last_folder).isDir())
        return last_folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// The launcher's side: judges and carries out the program's requests, one at a time. While
// a desktop opener or the print file chooser runs, the next request waits in the socket.
class LauncherService {
public:
    LauncherService(int socket, const LaunchRules& rules)
        : socket_(socket), rules_(rules), notifier_(socket, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_,
                         [this] { take_request(); });
    }

private:
    void take_request() {
        if (chooser_ != nullptr) {
            watch_while_choosing();
            return;
        }
        QByteArray request(max_request_bytes + 1, Qt::Uninitialized);
        const ssize_t received = recv(socket_, request.data(), request.size(), MSG_TRUNC);
        if (received == 0 || (received < 0 && errno != EINTR)) {
            QCoreApplication::exit(0);
            return;
        }
        if (received < 0)
            return;
        request.truncate(std::size_t(received) > max_request_bytes ? 0 : received);
        const std::optional<LaunchRequest> parsed = parse_request(request);
        if (!parsed) {
            send_reply(socket_, false);
        } else if (parsed->kind == open_request) {
            open(*parsed);
        } else if (parsed->kind == choose_request) {
            choose(parsed->first, parsed->second);
        } else if (parsed->kind == print_request) {
            // Only to the destination the chooser gave, and once.
            const std::optional<QString> chosen = std::exchange(chosen_, std::nullopt);
            send_reply(socket_, chosen && *chosen == parsed->second &&
                                    deliver_print_file(rules_, parsed->first, parsed->second));
        } else {
            send_reply(socket_, false);
        }
    }

    void open(const LaunchRequest& request) {
        const QString judged = judge_launch(rules_, request.first, request.second);
        if (judged.isEmpty()) {
            send_reply(socket_, false);
            return;
        }
        notifier_.setEnabled(false);
        shell_open_with_async(desktop_openers(), judged, request.second, &notifier_,
                              [this](bool opened) {
                                  send_reply(socket_, opened);
                                  notifier_.setEnabled(true);
                              });
    }

    // While the chooser is up, the program waits for its answer and sends nothing: the socket
    // turning readable then means that the program has gone, and its chooser goes too. A
    // request that does come waits for the answer.
    void watch_while_choosing() {
        char byte = 0;
        const ssize_t peeked = recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        notifier_.setEnabled(false); // until the chooser has answered
        if (peeked <= 0)
            chooser_->kill();
    }

    // The program itself, outside the confinement, shows the chooser; its standard output
    // holds the choice.
    void choose(const QString& suggested_name, const QString& parent_window) {
        chosen_.reset();
        auto* chooser = new QProcess(&notifier_);
        chooser_ = chooser;
        chooser->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        chooser->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(chooser, &QProcess::readyReadStandardOutput, chooser, [chooser] {
            if (chooser->bytesAvailable() > qint64(max_request_bytes))
                chooser->kill(); // no path is that long
        });
        QObject::connect(chooser, &QProcess::finished, chooser,
                         [this, chooser](int status, QProcess::ExitStatus how) {
                             const QByteArray output = chooser->readAllStandardOutput();
                             chooser->deleteLater();
                             chooser_ = nullptr;
                             if (how != QProcess::NormalExit || status > 1)
                                 answer_choice(failed_reply);
                             else if (status == 1)
                                 answer_choice(cancelled_reply);
                             else
                                 answer_choice(chosen_reply, QFile::decodeName(output));
                         });
        QObject::connect(chooser, &QProcess::errorOccurred, chooser,
                         [this, chooser](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return; // a crash also ends in finished()
                             chooser->deleteLater();
                             chooser_ = nullptr;
                             answer_choice(failed_reply);
                         });
        QStringList arguments{
            QStringLiteral("--choose-print-file"),
            print_file_suggestion(first_print_folder(last_folder_), suggested_name)};
        if (is_window_number(parent_window))
            arguments << parent_window;
        chooser->start(rules_.program_file, arguments);
    }

    void answer_choice(char kind, const QString& path = {}) {
        if (kind == chosen_reply && (path.isEmpty() || !QFileInfo(path).isAbsolute() ||
                                     std::size_t(path.size()) > max_request_bytes / 4))
            kind = failed_reply;
        if (kind == chosen_reply) {
            chosen_ = path;
            last_folder_ = QFileInfo(path).absolutePath();
        }
        send_text_reply(socket_, kind, kind == chosen_reply ? path : QString());
        notifier_.setEnabled(true);
    }

    int socket_;
    const LaunchRules& rules_;
    QSocketNotifier notifier_;
    QProcess* chooser_ = nullptr;   // the chooser while it is up (a child of notifier_)
    std::optional<QString> chosen_; // where the next print may go, from the chooser alone
    QString last_folder_;           // of the last choice: the chooser opens there next
};

} // namespace

// The launcher's life: answers requests until the program closes its end, then ends.
[[noreturn]] void serve_launch_requests(int socket, const LaunchRules& rules) {
    int argc = 1;
    char name[] = "quillon-video-launcher";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    {
        const LauncherService service(socket, rules);
        app.exec();
    }
    QDir(rules.print_folder).removeRecursively();
    // Openers still handing a target on go on by themselves: no destructors, no exit handlers.
    std::_Exit(0);
}

namespace {

// Copies the whole of one descriptor to another; false when a read or write failed.
bool copy_all(int from, int to) {
    char buffer[64 * 1024];
    while (true) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            done += put;
        }
    }
}

bool is_print_file(int fd) {
    char start[5] = {};
    const ssize_t got = pread(fd, start, sizeof start, 0);
    return (got == 5 && std::memcmp(start, "%PDF-", 5) == 0) ||
           (got >= 4 && std::memcmp(start, "%!PS", 4) == 0);
}

bool copy_print_file(int source, const QString& destination) {
    const QByteArray name = QFile::encodeName(destination);
    const FileDescriptor target(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    struct stat status {};
    if (target.get() < 0 || fstat(target.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (ftruncate(target.get(), 0) == 0 && copy_all(source, target.get()) &&
        fsync(target.get()) == 0)
        return true;
    ::unlink(name.constData());
    return false;
}

} // namespace

QString judge_launch(const LaunchRules& rules, const QString& target, const QString& parameters) {
    const std::optional<QString> local = local_path_of(target);
    if (!local)
        return is_web_address(target) ? target : QString();
    if (const std::optional<QString> inside = real_path_inside(rules.tutorial_folder, *local))
        return *inside;
    const QString real = real_path(*local);
    return is_restart_of_program(rules, real, parameters) ? real : QString();
}

QString print_file_suggestion(const QString& folder, const QString& suggested_name) {
    constexpr qsizetype longest_name = 120;
    QString name;
    for (const QChar c : suggested_name) {
        if (name.size() == longest_name)
            break;
        name += c == u'/' ? u'_' : c.category() == QChar::Other_Control ? u' ' : c;
    }
    name = name.simplified();
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(QStringLiteral("notes"));
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

bool deliver_print_file(const LaunchRules& rules, const QString& made, const QString& destination) {
    const QFileInfo made_info(made);
    if (rules.print_folder.isEmpty() || real_path(made_info.absolutePath()).isEmpty() ||
        real_path(made_info.absolutePath()) != real_path(rules.print_folder) ||
        !QFileInfo(destination).isAbsolute())
        return false;
    const QByteArray made_name = QFile::encodeName(made);
    const FileDescriptor source(::open(made_name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    const bool copied = source.get() >= 0 && fstat(source.get(), &status) == 0 &&
                        S_ISREG(status.st_mode) && status.st_size <= max_print_file_bytes &&
                        is_print_file(source.get()) && copy_print_file(source.get(), destination);
    ::unlink(made_name.constData());
    return copied;
}

} // namespace quillon
