// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell.h"

#include "platform/launcher.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <utility>

namespace quillon {

namespace {

// gio answers within tens of milliseconds (seconds on a busy desktop); xdg-open runs the
// handler in the foreground, so a handler still running after its answer time has been
// started and keeps running on its own.
constexpr int gio_answer_ms = 10000;
constexpr int opener_start_ms = 5000;

enum class TargetKind { program, document, address };

struct ResolvedTarget {
    TargetKind kind;
    QString location; // absolute path for programs and documents, the address otherwise
};

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t';
}

bool is_ascii_letter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// "scheme:" as URLs begin: a letter, then letters, digits, "+", "-" or ".".
bool has_url_scheme(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || !is_ascii_letter(text.front()))
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!is_ascii_letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

std::optional<ResolvedTarget> resolve_local_path(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const TargetKind kind =
        info.isFile() && info.isExecutable() ? TargetKind::program : TargetKind::document;
    return ResolvedTarget{kind, info.absoluteFilePath()};
}

std::optional<ResolvedTarget> resolve_target(const QString& target) {
    if (target.isEmpty())
        return std::nullopt;
    if (target.startsWith(u"file:", Qt::CaseInsensitive)) {
        const QUrl url(target);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        return resolve_local_path(url.toLocalFile());
    }
    // Only a full path names a local file: a relative one would be looked up in whatever
    // folder the program was started from.
    if (QFileInfo(target).isAbsolute())
        return resolve_local_path(target);
    if (has_url_scheme(target))
        return ResolvedTarget{TargetKind::address, target};
    return std::nullopt;
}

bool start_program(const QString& path, const QString& parameters) {
    QProcess process;
    process.setProgram(path);
    process.setArguments(split_command_line(parameters));
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

bool opener_is_gio(const QString& opener) {
    return QFileInfo(opener).fileName() == u"gio";
}

QString exit_description(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit
               ? QStringLiteral("exit status %1").arg(process.exitCode())
               : QStringLiteral("it crashed");
}

// Keeps an opener that is still busy alive until it ends, owned by the application.
void let_opener_finish(QProcess* running) {
    running->disconnect();
    running->setParent(QCoreApplication::instance());
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

// One opening: the program started, or the desktop openers tried in turn, each waited for
// through its signals and timers. It belongs to the application until it has answered, so
// an opener keeps running when the one who asked has gone; it then removes itself.
class Opening : public QObject {
public:
    Opening(const QStringList& openers, ResolvedTarget target, const QString& parameters,
            std::chrono::milliseconds xdg_open_answer, ExecutableFiles executables,
            QObject* receiver, OpeningAnswer answer)
        : QObject(QCoreApplication::instance()), openers_(openers), target_(std::move(target)),
          parameters_(parameters), xdg_open_answer_(xdg_open_answer), executables_(executables),
          receiver_(receiver), has_receiver_(receiver != nullptr), answer_(std::move(answer)) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Opening::opener_out_of_time);
    }

    void begin() {
        // A file with the executable bit that the system cannot start (a page or a Windows
        // program copied from a disk formatted for Windows) is handed on as a document.
        if (target_.kind == TargetKind::program && executables_ == ExecutableFiles::start &&
            start_program(target_.location, parameters_)) {
            finish(true);
            return;
        }
        try_next_opener();
    }

private:
    // gio knows only the desktop's registered applications; xdg-open also tries $BROWSER and
    // the desktop's own tools, so a target that gio cannot place goes on to it.
    void try_next_opener() {
        if (next_opener_ >= openers_.size()) {
            finish(false);
            return;
        }
        const QString opener = openers_[next_opener_++];
        process_ = new QProcess(this);
        process_->setProgram(opener);
        // The location is an absolute path or begins with a scheme, so it never reads as an
        // option; it is one argument whatever blanks, quotes or shell characters it holds.
        process_->setArguments(opener_is_gio(opener)
                                   ? QStringList{QStringLiteral("open"), target_.location}
                                   : QStringList{target_.location});
        process_->setStandardInputFile(QProcess::nullDevice());
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->setStandardErrorFile(QProcess::nullDevice());
        connect(process_, &QProcess::started, this, &Opening::opener_started);
        connect(process_, &QProcess::errorOccurred, this, &Opening::opener_error);
        connect(process_, &QProcess::finished, this, &Opening::opener_finished);
        timer_.start(opener_start_ms);
        process_->start();
    }

    void opener_started() {
        timer_.start(opener_is_gio(process_->program()) ? gio_answer_ms
                                                        : int(xdg_open_answer_.count()));
    }

    void opener_error(QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            opener_not_started();
    }

    void opener_not_started() {
        qCWarning(platform_log).noquote() << QStringLiteral("%1 could not be started: %2")
                                                 .arg(process_->program(), process_->errorString());
        drop_process();
        try_next_opener();
    }

    void opener_finished() {
        timer_.stop();
        if (process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0) {
            drop_process();
            finish(true);
            return;
        }
        qCWarning(platform_log).noquote()
            << QStringLiteral("%1 could not open %2 (%3)")
                   .arg(process_->program(), target_.location, exit_description(*process_));
        drop_process();
        try_next_opener();
    }

    // Not started in time: it failed. Started and still running after its answer time: its
    // handler has been started and keeps running on its own.
    void opener_out_of_time() {
        if (process_->state() != QProcess::Running) {
            opener_not_started();
            return;
        }
        let_opener_finish(std::exchange(process_, nullptr));
        finish(true);
    }

    void drop_process() {
        process_->disconnect(this);
        process_->deleteLater();
        process_ = nullptr;
    }

    void finish(bool opened) {
        timer_.stop();
        if (!has_receiver_ || receiver_)
            answer_(opened);
        deleteLater();
    }

    QStringList openers_;
    ResolvedTarget target_;
    QString parameters_;
    std::chrono::milliseconds xdg_open_answer_;
    ExecutableFiles executables_;
    QPointer<QObject> receiver_;
    bool has_receiver_;
    OpeningAnswer answer_;
    qsizetype next_opener_ = 0;
    QProcess* process_ = nullptr; // the opener being waited for, a child
    QTimer timer_;
};

// Answers from the event loop, never before the asking call has returned.
void answer_later(QObject* receiver, OpeningAnswer answer, bool opened) {
    QObject* context = receiver ? receiver : QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context, [answer = std::move(answer), opened] { answer(opened); }, Qt::QueuedConnection);
}

// Runs an opening in an event loop of its own until it answers.
bool wait_for_answer(const std::function<void(QObject*, OpeningAnswer)>& ask) {
    QEventLoop loop;
    std::optional<bool> opened;
    ask(&loop, [&](bool answer) {
        opened = answer;
        loop.quit();
    });
    if (!opened)
        loop.exec();
    return opened.value_or(false);
}

} // namespace

void shell_open_async(Launcher* launcher, const QString& target, const QString& parameters,
                      QObject* receiver, OpeningAnswer answer) {
    // A confined program cannot start anything outside: the launcher does, judging it anew.
    if (launcher) {
        launcher->open(target, parameters, receiver, std::move(answer));
        return;
    }
    shell_open_with_async(desktop_openers(), target, parameters, receiver, std::move(answer));
}

void shell_open_document_async(const QString& target, QObject* receiver, OpeningAnswer answer) {
    shell_open_with_async(desktop_openers(), target, QString(), receiver, std::move(answer),
                          xdg_open_answer_time, ExecutableFiles::open_as_documents);
}

void shell_open_with_async(const QStringList& openers, const QString& target,
                           const QString& parameters, QObject* receiver, OpeningAnswer answer,
                           std::chrono::milliseconds xdg_open_answer, ExecutableFiles executables) {
    const auto resolved = resolve_target(target);
    if (!resolved) {
        answer_later(receiver, std::move(answer), false);
        return;
    }
    auto* opening = new Opening(openers, *resolved, parameters, xdg_open_answer, executables,
                                receiver, std::move(answer));
    QMetaObject::invokeMethod(opening, &Opening::begin, Qt::QueuedConnection);
}

bool shell_open(const QString& target, const QString& parameters, Launcher* launcher) {
    return wait_for_answer([&](QObject* receiver, OpeningAnswer answer) {
        shell_open_async(launcher, target, parameters, receiver, std::move(answer));
    });
}

bool shell_open_with(const QStringList& openers, const QString& target, const QString& parameters,
                     std::chrono::milliseconds xdg_open_answer, ExecutableFiles executables) {
    return wait_for_answer([&](QObject* receiver, OpeningAnswer answer) {
        shell_open_with_async(openers, target, parameters, receiver, std::move(answer),
                              xdg_open_answer, executables);
    });
}

QStringList desktop_openers() {
    QStringList openers;
    for (const auto* name : {"gio", "xdg-open"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            openers.append(path);
    }
    return openers;
}

QStringList split_command_line(const QString& text) {
    QStringList arguments;
    QString current;
    bool in_argument = false;
    bool in_quotes = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\\') {
            qsizetype count = 0;
            while (i + count < text.size() && text[i + count] == u'\\')
                ++count;
            const bool before_quote = i + count < text.size() && text[i + count] == u'"';
            current += QString(before_quote ? count / 2 : count, u'\\');
            i += count;
            if (before_quote && count % 2 == 1) {
                current += u'"';
                ++i;
            }
            in_argument = true;
        } else if (c == u'"') {
            if (in_quotes && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                i += 2;
            } else {
                in_quotes = !in_quotes;
                ++i;
            }
            in_argument = true;
        } else if (is_blank(c) && !in_quotes) {
            if (in_argument)
                arguments.append(std::exchange(current, QString()));
            in_argument = false;
            ++i;
        } else {
            current += c;
            in_argument = true;
            ++i;
        }
    }
    if (in_argument)
        arguments.append(current);
    return arguments;
}

QString quote_command_line_argument(const QString& argument) {
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            quoted += QString(2 * backslashes + 1, u'\\');
            quoted += u'"';
        } else {
            quoted += QString(backslashes, u'\\');
            quoted += c;
        }
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, u'\\');
    quoted += u'"';
    return quoted;
}

} // namespace quillon
