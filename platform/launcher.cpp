// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launcher.h"

#include "platform/user_input_block.h"

#include "platform/confinement.h"
#include "platform/launch_protocol.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace quillon {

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
        serve_launch_requests(sockets[1], rules);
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
// its timers run meanwhile, but take no input (it would otherwise come through afterwards).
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
    const UserInputBlock no_input;
    loop.exec();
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