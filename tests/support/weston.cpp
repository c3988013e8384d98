// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/weston.h"

#include "support/frame_code.h"
#include "support/private_desktop.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>

namespace quillon::testing {

namespace {

const QString socket_name = QStringLiteral("quillon-test");

// A private folder: the compositor's socket and the screenshots live there, for this user only.
void make_private(const QTemporaryDir& folder) {
    if (!folder.isValid() ||
        !QFile::setPermissions(folder.path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error("cannot make a private folder for weston");
}

// Runs a client of the compositor to its end; whether it ended well in time.
bool run_client(const QProcessEnvironment& environment, const QString& working_folder,
                const QString& client) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(working_folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(client, {});
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(10000)) {
        end_process(process);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

// The socket and the runtime folder stay short (a socket path has room for 107 bytes): they go
// in the system's temporary folder, not in the build tree.
WestonSession::WestonSession()
    : runtime_(QDir::tempPath() + QStringLiteral("/quillon-weston-XXXXXX")),
      shots_(test_temp_template(QStringLiteral("weston-shots"))) {
    make_private(runtime_);
    make_private(shots_);
    server_ = std::make_unique<QProcess>();
    end_with_parent(*server_);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    server_->setProcessEnvironment(environment);
    server_->setStandardOutputFile(QProcess::nullDevice());
    server_->setStandardErrorFile(QProcess::nullDevice());
    // No configuration of the machine's (--no-config), no idle time after which the screen
    // would go dark, and the debug protocol that weston-screenshooter needs.
    server_->start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"),
                    QStringLiteral("--socket=") + socket_name, QStringLiteral("--no-config"),
                    QStringLiteral("--idle-time=0"), QStringLiteral("--use-pixman"),
                    QStringLiteral("--width=1280"), QStringLiteral("--height=1024"),
                    QStringLiteral("--debug"),
                    QStringLiteral("--log=") + runtime_.path() + QStringLiteral("/weston.log")});
    if (!server_->waitForStarted(5000))
        throw std::runtime_error("weston cannot be started (is it installed?)");

    // It answers once its socket is there and a client gets through.
    const bool answered = wait_until(
        [&] {
            return running() && QFileInfo::exists(socket_path()) &&
                   run_client(this->environment(), shots_.path(), QStringLiteral("weston-info"));
        },
        20s);
    if (!answered) {
        const std::string output = log().toStdString();
        end_process(*server_);
        throw std::runtime_error("weston did not answer; its log:\n" + output);
    }
}

WestonSession::~WestonSession() {
    end_process(*server_);
}

bool WestonSession::running() const {
    return server_ && server_->state() == QProcess::Running;
}

QString WestonSession::socket_path() const {
    return runtime_.path() + '/' + socket_name;
}

QProcessEnvironment WestonSession::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment.remove(QStringLiteral("DISPLAY"));
    remove_desktop_look(environment);
    return environment;
}

QImage WestonSession::screenshot() const {
    // weston-screenshooter writes wayland-screenshot-<time>.png into its working folder.
    const QDir folder(shots_.path());
    for (const QString& old : folder.entryList(QDir::Files))
        QFile::remove(folder.filePath(old));
    if (!run_client(environment(), shots_.path(), QStringLiteral("weston-screenshooter")))
        return {};
    const QStringList shots = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
    if (shots.size() != 1)
        return {};
    QImage image(folder.filePath(shots.first()));
    QFile::remove(folder.filePath(shots.first()));
    return image;
}

QString WestonSession::log() const {
    QFile file(runtime_.path() + QStringLiteral("/weston.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

WaylandProgram::WaylandProgram(const WestonSession& session, const ProgramFolder& folder,
                               const QStringList& arguments)
    : process_(std::make_unique<QProcess>()) {
    const QString home = folder.parent_path() + QStringLiteral("/desktop");
    QDir().mkpath(home);
    QProcessEnvironment environment = session.environment();
    apply_to(environment, private_desktop_environment(home, SystemFolders::private_ones));
    // The private desktop has a runtime folder of its own; the socket is named by its path.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), session.socket_path());

    log_path_ = home + QStringLiteral("/program.log");
    start_logged_program(*process_, environment, folder.parent_path(), log_path_,
                         folder.path() + QStringLiteral("quillon-video"), arguments);
}

WaylandProgram::~WaylandProgram() {
    end_process(*process_);
}

bool WaylandProgram::running() const {
    return process_->state() == QProcess::Running;
}

QString WaylandProgram::log() const {
    return read_log(log_path_);
}

std::optional<FoundPicture> find_numbered_picture(const QImage& screenshot) {
    // The reader samples the middle half of each block (40 by 80 pixels): an origin found on
    // this grid lies close enough to the true one for every sample to stay inside its block.
    constexpr int step_x = 8;
    constexpr int step_y = 16;
    for (int y = 0; y < screenshot.height(); y += step_y) {
        for (int x = 0; x < screenshot.width(); x += step_x) {
            if (const std::optional<int> frame = read_frame_number(screenshot, QPoint(x, y)))
                return FoundPicture{QPoint(x, y), *frame};
        }
    }
    return std::nullopt;
}

int count_pixels(const QImage& screenshot, QRgb colour) {
    int count = 0;
    for (int y = 0; y < screenshot.height(); ++y)
        for (int x = 0; x < screenshot.width(); ++x)
            count += (screenshot.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    return count;
}

} // namespace quillon::testing
