// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launcher.h"

#include "platform/confinement.h"
#include "platform/folder_files.h"
#include "platform/logging.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quillon {

namespace {

constexpr char open_request = 'o';
constexpr char choose_request = 'c';
constexpr char print_request = 'p';
// A request holds two texts (a path or address and its parameters), each far below this.
constexpr std::size_t max_request_bytes = 64 * 1024;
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

// --- the sockets -----------------------------------------------------------------------------

void append_text(QByteArray& message, const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    const auto size = std::uint32_t(bytes.size());
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(bytes);
}

std::optional<QString> take_text(const QByteArray& message, qsizetype& at) {
    std::uint32_t size = 0;
    if (message.size() - at < qsizetype(sizeof size))
        return std::nullopt;
    std::memcpy(&size, message.constData() + at, sizeof size);
    at += sizeof size;
    if (message.size() - at < qsizetype(size))
        return std::nullopt;
    const QString text = QFile::decodeName(message.mid(at, size));
    at += size;
    return text;
}

struct Request {
    char kind;
    QString first;
    QString second;
};

std::optional<Request> parse_request(const QByteArray& request) {
    if (request.isEmpty())
        return std::nullopt;
    qsizetype at = 1;
    const auto first = take_text(request, at);
    const auto second = take_text(request, at);
    if (!first || !second || at != request.size())
        return std::nullopt;
    return Request{request[0], *first, *second};
}

void send_reply(int socket, bool done) {
    const char reply = done ? '1' : '0';
    send(socket, &reply, 1, MSG_NOSIGNAL);
}

// The chooser's answer: a kind letter, then the chosen path.
constexpr char chosen_reply = 'c';
constexpr char cancelled_reply = 'n';
constexpr char failed_reply = 'e';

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
        QByteArray request(max_request_bytes + 1, Qt::Uninitialized);
        const ssize_t received = recv(socket_, request.data(), request.size(), MSG_TRUNC);
        if (received == 0 || (received < 0 && errno != EINTR)) {
            QCoreApplication::exit(0);
            return;
        }
        if (received < 0)
            return;
        request.truncate(std::size_t(received) > max_request_bytes ? 0 : received);
        const std::optional<Request> parsed = parse_request(request);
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

    void open(const Request& request) {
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

    // The program itself, outside the confinement, shows the chooser; its standard output
    // holds the choice.
    void choose(const QString& suggested_name, const QString& parent_window) {
        chosen_.reset();
        notifier_.setEnabled(false);
        auto* chooser = new QProcess(&notifier_);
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
    std::optional<QString> chosen_; // where the next print may go, from the chooser alone
    QString last_folder_;           // of the last choice: the chooser opens there next
};

// The launcher's life: answers requests until the program closes its end, then ends.
[[noreturn]] void serve(int socket, const LaunchRules& rules) {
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

std::unique_ptr<Launcher> Launcher::start(const LaunchRules& rules) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    const pid_t child = fork();
    if (child < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return nullptr;
    }
    if (child == 0) {
        ::close(sockets[0]);
        serve(sockets[1], rules);
    }
    ::close(sockets[1]);
    return std::unique_ptr<Launcher>(new Launcher(sockets[0], rules));
}

Launcher::Launcher(int socket, const LaunchRules& rules) : socket_(socket), rules_(rules) {}

Launcher::~Launcher() {
    delete answers_;
    ::close(socket_);
}

void Launcher::open(const QString& target, const QString& parameters, QObject* receiver,
                    std::function<void(bool)> answer) {
    AwaitedAnswer awaited{receiver, receiver != nullptr, std::move(answer)};
    const std::lock_guard lock(asking_);
    if (!send_request(open_request, target, parameters)) {
        pass_on(std::move(awaited), false);
        return;
    }
    awaited_.push_back(std::move(awaited));
    if (!answers_) {
        answers_ =
            new QSocketNotifier(socket_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(answers_, &QSocketNotifier::activated, answers_, [this] {
            const std::lock_guard lock(asking_);
            take_answers();
        });
        // While the chooser is awaited, its wait takes the answers.
        answers_->setEnabled(!choosing_);
    }
}

bool Launcher::deliver_print(const QString& made, const QString& destination) {
    const std::lock_guard lock(asking_);
    if (!send_request(print_request, made, destination))
        return false;
    // The answers to the openings sent before come first.
    while (!awaited_.empty()) {
        const std::optional<bool> opened = receive_answer(true);
        pass_on(std::move(awaited_.front()), opened.value_or(false));
        awaited_.pop_front();
    }
    return receive_answer(true).value_or(false);
}

PrintDestination Launcher::choose_print_destination(const QString& suggested_name,
                                                    const QString& parent_window) {
    std::size_t earlier = 0;
    {
        const std::lock_guard lock(asking_);
        if (!send_request(choose_request, suggested_name, parent_window))
            return {};
        // The answers to the openings sent before come first; the chooser's own after them.
        earlier = awaited_.size();
        choosing_ = true;
        if (answers_)
            answers_->setEnabled(false);
    }
    std::optional<QByteArray> reply;
    while (!reply) {
        wait_for_message();
        const std::lock_guard lock(asking_);
        if (earlier > 0) {
            pass_on_earlier_answer();
            --earlier;
        } else {
            reply = receive_message(true);
        }
    }
    const std::lock_guard lock(asking_);
    choosing_ = false;
    if (answers_ && !reply->isEmpty())
        answers_->setEnabled(true);
    if (reply->isEmpty())
        return {};
    switch (reply->at(0)) {
    case chosen_reply:
        return {PrintDestination::Outcome::chosen, QFile::decodeName(reply->mid(1))};
    case cancelled_reply:
        return {PrintDestination::Outcome::cancelled, {}};
    default:
        return {};
    }
}

// Waits until a message is there (or the launcher has gone): the program's windows paint and
// its timers run meanwhile, but the user's input to them waits.
void Launcher::wait_for_message() {
    const auto ready = [this] {
        pollfd watched{socket_, POLLIN, 0};
        return poll(&watched, 1, 0) != 0;
    };
    if (ready())
        return;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (ready())
            loop.quit();
    });
    check.start(50);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Launcher::pass_on_earlier_answer() {
    const std::optional<bool> opened = receive_answer(true);
    if (!awaited_.empty()) {
        pass_on(std::move(awaited_.front()), opened.value_or(false));
        awaited_.pop_front();
    }
}

bool Launcher::send_request(char kind, const QString& first, const QString& second) {
    QByteArray request(1, kind);
    append_text(request, first);
    append_text(request, second);
    if (std::size_t(request.size()) > max_request_bytes)
        return false;
    return send(socket_, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL) ==
           request.size();
}

// One message of the launcher; nothing when none is there yet (not waiting). A launcher that
// has gone gives an empty message, and its answers are no longer watched for.
std::optional<QByteArray> Launcher::receive_message(bool wait) {
    QByteArray message(max_request_bytes, Qt::Uninitialized);
    ssize_t got;
    do
        got = recv(socket_, message.data(), std::size_t(message.size()), wait ? 0 : MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return std::nullopt;
    if (got <= 0) {
        if (answers_)
            answers_->setEnabled(false);
        return QByteArray();
    }
    message.truncate(got);
    return message;
}

// One answer of the launcher: true or false; nothing when none is there yet (not waiting).
// A launcher that has gone answers false.
std::optional<bool> Launcher::receive_answer(bool wait) {
    const std::optional<QByteArray> message = receive_message(wait);
    if (!message)
        return std::nullopt;
    return *message == "1";
}

// Passes on the answers that have come, oldest opening first; with the launcher gone, every
// opening still awaited fails.
void Launcher::take_answers() {
    while (true) {
        const std::optional<bool> opened = receive_answer(false);
        if (!opened)
            return;
        if (!awaited_.empty()) {
            pass_on(std::move(awaited_.front()), *opened);
            awaited_.pop_front();
        }
        if (answers_ && !answers_->isEnabled()) {
            for (AwaitedAnswer& awaited : awaited_)
                pass_on(std::move(awaited), false);
            awaited_.clear();
            return;
        }
    }
}

// From the event loop, never inside the call that asked, and only while the receiver lives.
void Launcher::pass_on(AwaitedAnswer awaited, bool opened) {
    if (awaited.has_receiver && !awaited.receiver)
        return;
    QObject* context = awaited.has_receiver ? awaited.receiver.data() : answers_.data();
    if (!context)
        context = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context, [answer = std::move(awaited.answer), opened] { answer(opened); },
        Qt::QueuedConnection);
}

namespace {

QString own_executable() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// A folder of the program's own, readable and writable by it alone, for print files.
QString make_print_folder() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QFileInfo(base).isAbsolute() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    QByteArray name = QFile::encodeName(base + QStringLiteral("/quillon-print-XXXXXX"));
    return mkdtemp(name.data()) ? QFile::decodeName(name) : QString();
}

std::string environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

QString program_folder_of_executable() {
    return QFileInfo(own_executable()).absolutePath() + u'/';
}

std::unique_ptr<Launcher> confine_program(const QString& tutorial_folder, bool with_launcher) {
    LaunchRules rules{tutorial_folder, own_executable(), QString()};
    std::unique_ptr<Launcher> launcher;
    if (with_launcher) {
        rules.print_folder = make_print_folder();
        launcher = rules.print_folder.isEmpty() ? nullptr : Launcher::start(rules);
        if (!launcher) {
            QDir(rules.print_folder).removeRecursively();
            qCWarning(platform_log) << "the launcher could not be started: not confined, running "
                                       "with the program's own checks only";
            return nullptr;
        }
    }
    const ConfinementPlan plan = plan_confinement(
        {QFile::encodeName(rules.tutorial_folder).toStdString(),
         QFile::encodeName(rules.program_file).toStdString(),
         QFile::encodeName(rules.print_folder).toStdString(), environment_variable});
    const ConfinementResult result = confine_to(plan);
    const QString description = QString::fromStdString(describe(result, landlock_abi_version()));
    if (result == ConfinementResult::files_and_network)
        qCInfo(platform_log).noquote() << description;
    else
        qCWarning(platform_log).noquote() << description;
    if (result == ConfinementResult::unavailable || result == ConfinementResult::failed)
        return nullptr; // things are started directly, as the program's own checks allow
    return launcher;
}

} // namespace quillon
