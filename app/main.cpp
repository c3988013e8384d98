// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Quillon video: a player for one tutorial video with synchronised HTML notes. It plays
// video_video.avi with the notes video_notes.htm of the tutorial folder: the folder named on
// the command line (or the folder of a file named there), else the program's own folder.
// With --check it checks the tutorial's notes pages instead of playing it; --new makes a
// tutorial from a recording; --author adds the tools for writing the notes to the player.

#include "app/author_mode.h"
#include "app/flow.h"
#include "app/interrupt_signals.h"
#include "app/new_tutorial.h"
#include "notes/notes_checker.h"
#include "platform/launcher.h"
#include "platform/messages.h"
#include "platform/mpv_video.h"
#include "platform/native_paths.h"
#include "platform/playback_stats.h"
#include "platform/print_file_chooser.h"
#include "platform/tutorial_folder.h"
#include "platform/video_probe.h"
#include "player/command_line.h"
#include "version.h"

#include <QAccessible>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const char* const not_installed_message =
    "The video library libmpv is not installed on this computer, or it cannot be loaded. "
    "Install the Debian package libmpv2 (sudo apt install libmpv2), then start Quillon video "
    "again.";

constexpr std::chrono::seconds check_video_timeout{60};

// Names are bytes: one that is no valid text reaches the program as the handle of its folder.
QStringList arguments_after_program_name(int argc, char** argv, quillon::HeldFolders& held) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << quillon::usable_path(QByteArray(argv[i]), held);
    return arguments;
}

void write_to(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

void set_application_facts() {
    // libmpv needs the C numeric locale, set after Qt has set up its own.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Quillon video player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLON_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillon Software"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillon-video"));
}

QString own_folder(quillon::HeldFolders& held) {
    const QString folder = quillon::program_folder_path(held);
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : folder;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_SANITIZED_BUILD
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUILLON_SANITIZED_BUILD)
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif

// The process's real standard error while the checker screens it (-1: not screened).
std::atomic<int>& screened_standard_error() {
    static std::atomic<int> descriptor{-1};
    return descriptor;
}

void write_all(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(descriptor, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

void forward_to_standard_error(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
    const int descriptor = screened_standard_error().load();
    if (descriptor >= 0)
        write_all(descriptor, (qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit());
}

// The checker's standard error holds its own failures and nothing else. The libraries below
// Qt write to the process's standard error directly (libpng about a broken picture, the sound
// libraries about a session without a sound server): while the check runs it goes to
// /dev/null, and the checker's failures and the messages of Qt's logging go to the real one.
// Of those, Qt's own warnings (a session without a runtime folder, the platform, a picture's
// decoder) say nothing of the tutorial and are off unless QT_LOGGING_RULES asks for them.
// Builds under the sanitizers keep the standard error for their reports.
class ScreenedStandardError {
public:
    ScreenedStandardError() {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\n"
                                                        "default.info=false\n"
                                                        "default.warning=false\n"
                                                        "qt.*.info=false\n"
                                                        "qt.*.warning=false"));
        real_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (real_ < 0 || sanitized_build)
            return;
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere < 0)
            return;
        std::fflush(stderr);
        screened_ = ::dup2(nowhere, STDERR_FILENO) >= 0;
        ::close(nowhere);
        if (!screened_)
            return;
        screened_standard_error().store(real_);
        previous_handler_ = qInstallMessageHandler(&forward_to_standard_error);
    }
    ~ScreenedStandardError() {
        if (screened_) {
            qInstallMessageHandler(previous_handler_);
            screened_standard_error().store(-1);
            std::fflush(stderr);
            ::dup2(real_, STDERR_FILENO);
        }
        if (real_ >= 0)
            ::close(real_);
    }
    ScreenedStandardError(const ScreenedStandardError&) = delete;
    ScreenedStandardError& operator=(const ScreenedStandardError&) = delete;

    // The real standard error, for the checker's own failures.
    int descriptor() const { return real_ >= 0 ? real_ : STDERR_FILENO; }

private:
    int real_ = -1;
    bool screened_ = false;
    QtMessageHandler previous_handler_ = nullptr;
};

// The checker shows no window: it runs on the offscreen platform, also without a display.
int run_check(char* program_path, const QString& folder_argument, quillon::HeldFolders& held) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const ScreenedStandardError screened;
    int qt_argc = 1;
    char* qt_argv[] = {program_path, nullptr};
    quillon::QuillonApplication app(qt_argc, qt_argv);
    set_application_facts();
    const QString folder = folder_argument.isEmpty() ? own_folder(held) : folder_argument;
    QTextStream out(stdout);
    QFile standard_error;
    standard_error.open(screened.descriptor(), QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::DontCloseHandle);
    QTextStream err(&standard_error);
    try {
        return quillon::run_notes_check(
            folder,
            [](const QString& video_path) {
                quillon::VideoProbe probe =
                    quillon::probe_video(quillon::native_path(video_path), check_video_timeout);
                return quillon::VideoOpening{probe.frame_count, std::move(probe.failure)};
            },
            out, err);
    } catch (const quillon::VideoUnavailable& failure) {
        err << "quillon-video: the video player library cannot be started: " << failure.what()
            << Qt::endl;
        return 2;
    }
}

// Making a tutorial shows no window either. An interruption (Ctrl+C) ends the conversion
// and removes what was half made before the program ends as the signal asks.
int run_new_tutorial(char* program_path, const quillon::CommandLine& command_line,
                     quillon::HeldFolders& held) {
    quillon::InterruptSignals interrupts; // before any thread starts
    int status = 1;
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int qt_argc = 1;
        char* qt_argv[] = {program_path, nullptr};
        quillon::QuillonApplication app(qt_argc, qt_argv);
        set_application_facts();
        QTextStream out(stdout);
        QTextStream err(stderr);
        status = quillon::make_new_tutorial(
            {command_line.new_folder, command_line.recording, own_folder(held)}, interrupts, out,
            err);
    }
    interrupts.end_by_caught_signal();
    return status;
}

// The launcher's chooser of where a print file goes, outside the confinement: it shows the
// user's folders to choose from and writes nothing but the choice to standard output.
int run_print_file_chooser(char* program_path, const QString& suggested,
                           const QString& parent_window) {
    int qt_argc = 1;
    char* qt_argv[] = {program_path, nullptr};
    quillon::QuillonApplication app(qt_argc, qt_argv);
    set_application_facts();
    return quillon::run_print_file_chooser(suggested, parent_window);
}

// Without libmpv the program says so in a box of its own (and ends with status 1), and tells
// on stderr what the loader said.
void show_not_installed(const QString& reason) {
    write_to(stderr,
             QStringLiteral("quillon-video: the video library libmpv cannot be loaded (Debian "
                            "package libmpv2): %1\n")
                 .arg(reason));
    quillon::show_untitled_message(QString::fromLatin1(not_installed_message));
}

// The launcher, when there is one, is the program's way out of its confinement.
int run_player(char* program_path, const QString& folder_argument, bool author,
               quillon::HeldFolders& held, quillon::Launcher* launcher) {
    // Qt sees no arguments of ours: a folder name could pass for one of its options.
    int qt_argc = 1;
    char* qt_argv[] = {program_path, nullptr};
    quillon::QuillonApplication app(qt_argc, qt_argv);
    set_application_facts();
    QAccessible::installFactory(quillon::accessible_player_window);
    // A thread cannot start while another thread is inside dlopen (the C library's loader
    // lock): the accessibility bridge, which the first window would bring up, starts its
    // D-Bus thread now, before libmpv begins to load.
    QAccessible::isActive();

    const quillon::TutorialFolder tutorial_folder(folder_argument.isEmpty() ? own_folder(held)
                                                                            : folder_argument);
    // libmpv loads on a worker thread and reads the video there while the windows come up;
    // the window's activation opens it.
    auto video = std::make_unique<quillon::MpvVideo>(quillon::MpvVideo::BackgroundStart{
        quillon::native_path(tutorial_folder.video_path()).toStdString()});
    quillon::MpvVideo& video_component = *video;
    if (quillon::PlaybackStats::requested())
        new quillon::PlaybackStats(video_component); // owned by the video component
    // The player window takes the picture widget as its child.
    auto flow = std::make_unique<quillon::Flow>(video_component, video.release(),
                                                tutorial_folder.path(), launcher);
    std::unique_ptr<quillon::AuthorMode> author_mode;
    if (author)
        author_mode = std::make_unique<quillon::AuthorMode>(*flow, tutorial_folder.path());

    // Without libmpv the player's windows never show, or go before the box says so: gone,
    // not hidden, so that nothing (a late activation) can bring them back behind the box.
    bool video_unavailable = video_component.found_unavailable();
    if (!video_unavailable) {
        QObject::connect(&video_component, &quillon::MpvVideo::unavailable, &app, [&] {
            video_unavailable = true;
            QCoreApplication::exit(1);
        });
        quillon::PlayerWindow& player_window = flow->player_window();
        player_window.show();
        // Without a window manager nobody else activates the window.
        player_window.raise();
        player_window.activateWindow();
        const int status = app.exec();
        if (!video_unavailable)
            return status;
    }
    author_mode.reset();
    const QString reason = video_component.unavailable_reason();
    flow.reset();
    show_not_installed(reason);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    quillon::HeldFolders held_folders;
    const quillon::CommandLine command_line =
        quillon::parse_command_line(arguments_after_program_name(argc, argv, held_folders));
    switch (command_line.action) {
    case quillon::CommandLine::Action::help:
        write_to(stdout, quillon::usage_text());
        return 0;
    case quillon::CommandLine::Action::version:
        write_to(stdout, quillon::version_text());
        return 0;
    case quillon::CommandLine::Action::usage_error:
        write_to(stderr, quillon::usage_error_text(command_line.error));
        return 2;
    case quillon::CommandLine::Action::new_tutorial:
        // Made from the author's own recording, by the author's own ffmpeg: not confined.
        return run_new_tutorial(argv[0], command_line, held_folders);
    case quillon::CommandLine::Action::choose_print_file:
        return run_print_file_chooser(argv[0], command_line.print_file, command_line.parent_window);
    case quillon::CommandLine::Action::check:
    case quillon::CommandLine::Action::play:
        break;
    }
    // Confined before Qt starts a thread: a hostile video or page that took hold of the
    // program still reads nothing of the user's but the tutorial and connects nowhere.
    QString tutorial_folder = command_line.folder;
    if (tutorial_folder.isEmpty())
        tutorial_folder = quillon::program_folder_path(held_folders);
    if (tutorial_folder.isEmpty())
        tutorial_folder = quillon::program_folder_of_executable();
    const bool checking = command_line.action == quillon::CommandLine::Action::check;
    const std::unique_ptr<quillon::Launcher> launcher =
        quillon::confine_program(tutorial_folder, !checking);
    if (checking)
        return run_check(argv[0], command_line.folder, held_folders);
    return run_player(argv[0], command_line.folder, command_line.author, held_folders,
                      launcher.get());
}
