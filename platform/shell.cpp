// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell.h"

#include "platform/launcher.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>

namespace quillon {

namespace {

// gio answers within tens of milliseconds; xdg-open runs the handler in the foreground, so
// a handler still running after its answer time has been started and keeps running on its own.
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

// Keeps an opener that is still busy alive until it ends, owned by the application.
void let_opener_finish(std::unique_ptr<QProcess> process) {
    QObject* owner = QCoreApplication::instance();
    if (!owner)
        return; // no event loop to see it end: the process is ended with its object
    QProcess* running = process.release();
    running->setParent(owner);
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

bool run_desktop_opener(const QString& opener, const QString& location,
                        std::chrono::milliseconds xdg_open_answer) {
    auto process = std::make_unique<QProcess>();
    process->setProgram(opener);
    // The location is an absolute path or begins with a scheme, so it never reads as an
    // option; it is one argument whatever blanks, quotes or shell characters it holds.
    process->setArguments(opener_is_gio(opener) ? QStringList{QStringLiteral("open"), location}
                                                : QStringList{location});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(opener_start_ms)) {
        qCWarning(platform_log).noquote()
            << QStringLiteral("%1 could not be started: %2").arg(opener, process->errorString());
        return false;
    }
    if (!process->waitForFinished(opener_is_gio(opener) ? gio_answer_ms
                                                        : int(xdg_open_answer.count()))) {
        let_opener_finish(std::move(process));
        return true;
    }
    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        return true;
    qCWarning(platform_log).noquote()
        << QStringLiteral("%1 could not open %2 (%3)")
               .arg(opener, location,
                    process->exitStatus() == QProcess::NormalExit
                        ? QStringLiteral("exit status %1").arg(process->exitCode())
                        : QStringLiteral("it crashed"));
    return false;
}

} // namespace

bool shell_open(const QString& target, const QString& parameters) {
    // A confined program cannot start anything outside: the launcher does, judging it anew.
    if (Launcher* launcher = Launcher::installed())
        return launcher->open(target, parameters);
    return shell_open_with(desktop_openers(), target, parameters);
}

bool shell_open_document(const QString& target) {
    return shell_open_with(desktop_openers(), target, QString(), xdg_open_answer_time,
                           ExecutableFiles::open_as_documents);
}

bool shell_open_with(const QStringList& openers, const QString& target, const QString& parameters,
                     std::chrono::milliseconds xdg_open_answer, ExecutableFiles executables) {
    const auto resolved = resolve_target(target);
    if (!resolved)
        return false;
    // A file with the executable bit that the system cannot start (a page or a Windows
    // program copied from a disk formatted for Windows) is handed on as a document.
    if (resolved->kind == TargetKind::program && executables == ExecutableFiles::start &&
        start_program(resolved->location, parameters))
        return true;
    // gio knows only the desktop's registered applications; xdg-open also tries $BROWSER
    // and the desktop's own tools, so a target that gio cannot place goes on to it.
    for (const QString& opener : openers) {
        if (run_desktop_opener(opener, resolved->location, xdg_open_answer))
            return true;
    }
    return false;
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
