// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_driver.h"
#include "support/private_desktop.h"
#include "support/test_temp.h"

#include "support/frame_code.h"
#include "support/x11_close.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace quillon::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Every wait here is a poll, not a notification. wait_for_window also hands this value to
// find_window as its time limit, so its loop gets back to its own checks between short searches.
constexpr auto poll_interval = 50ms;
// Display numbers tried, starting at a place that depends on the process id, so that test
// programs started together mostly try different numbers first.
constexpr int first_display = 100;
// With first_display at 100, the numbers tried are 100 to 499.
constexpr int display_numbers = 400;

// The count is cast to unsigned, so a negative time would become a huge one; the callers here pass
// 30 to 100 ms.
void pause_for(std::chrono::milliseconds time) {
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

// QFile::copy refuses to overwrite, so an old target goes first. The result of remove is ignored
// because a missing target is the usual case; a target that cannot be removed shows as a failed
// copy. from and to must differ, or the source is deleted before it is read.
void copy_file(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString());
}

// Latin-1 bytes agree with windows-1252 for the accented letters, so names must stay within
// Latin-1. They go into the markup unescaped: a quote or an angle bracket in a name would break
// the anchor. No anchors give a valid page with an empty body.
QByteArray notes_document(const std::vector<QString>& anchors) {
    QByteArray html = "<html><head><meta http-equiv=\"Content-Type\" "
                      "content=\"text/html; charset=windows-1252\"></head><body>\n";
    for (const QString& name : anchors) {
        html += "<h3><a name=\"" + name.toLatin1() + "\">Note " + name.toLatin1() + "</a></h3>\n";
        for (int line = 0; line < 6; ++line)
            html += "<p>Text of note " + name.toLatin1() + ", line " + QByteArray::number(line) +
                    ".</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

} // namespace

// --- XvfbDisplay -----------------------------------------------------------------------------

XvfbDisplay::XvfbDisplay(QSize screen_size) : screen_size_(screen_size) {
    // Process 12345 starts at 12345 % 400 = 345, so it tries display 445 first, goes on to 499,
    // then wraps to 100 and ends at 444. No number is tried twice. Only a false from try_display
    // moves the search on; an exception from it ends the search at once.
    const int start = static_cast<int>(getpid()) % display_numbers;
    for (int i = 0; i < display_numbers; ++i) {
        if (try_display(first_display + (start + i) % display_numbers))
            return;
    }
    throw std::runtime_error("no free display for Xvfb");
}

// Returns false when this number cannot be had and the next is worth a try, and throws when Xvfb
// does not start at all, since no other number would help then. server_ and name_ are left set
// only on success.
bool XvfbDisplay::try_display(int number) {
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    // This only skips numbers visibly in use and reserves nothing: another server can still take
    // the number before ours does, which is why the lock file's process id is compared further
    // down. A lock left behind by a dead server also makes the number be skipped.
    if (QFileInfo::exists(lock) || QFileInfo::exists(socket))
        return false;

    // A local owner until the server has answered: each early exit destroys the QProcess, and with
    // it a server still running.
    auto server = std::make_unique<QProcess>();
    end_with_parent(*server);
    server->setStandardOutputFile(QProcess::nullDevice());
    server->setStandardErrorFile(QProcess::nullDevice());
    // For display 445 and the default size this runs "Xvfb :445 -screen 0 1280x1024x24 -nolisten
    // tcp": one screen, 24 bits deep, reached through the local socket and not over TCP.
    server->start(QStringLiteral("Xvfb"),
                  {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen_size_.width()).arg(screen_size_.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server->waitForStarted(5000))
        throw std::runtime_error("Xvfb cannot be started (is it installed?)");

    // The server is ours once the lock file names its process and it answers.
    const QByteArray pid = QByteArray::number(server->processId());
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
        if (server->state() == QProcess::NotRunning)
            return false; // someone else took the number first
        QFile lock_file(lock);
        // X servers pad the process id in the lock file with blanks and end it with a newline, so
        // it is trimmed before the comparison. An id other than ours means the socket belongs to
        // another server.
        if (QFileInfo::exists(socket) && lock_file.open(QIODevice::ReadOnly) &&
            lock_file.readAll().trimmed() == pid) {
            // Set before the probe, because run() takes DISPLAY from name_ through environment().
            // A failed probe clears it again, and the next round starts afresh.
            name_ = QStringLiteral(":%1").arg(number);
            if (run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}).exit_code ==
                0) {
                server_ = std::move(server);
                return true;
            }
            name_.clear();
        }
        pause_for(poll_interval);
    }
    // Ten seconds without an answer: this server is given up and the constructor goes on to the
    // next number.
    end_process(*server);
    return false;
}

XvfbDisplay::~XvfbDisplay() {
    if (server_)
        end_process(*server_);
}

bool XvfbDisplay::running() const {
    return server_ && server_->state() == QProcess::Running;
}

// Built anew on each call, so a variable set later reaches the programs started after it and
// leaves running ones as they are.
QProcessEnvironment XvfbDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // DISPLAY alone would not keep a toolkit that prefers Wayland away from the host's session.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    remove_desktop_look(environment);
    // These come last on purpose: QT_SCALE_FACTOR is one of the variables remove_desktop_look
    // takes away, so one given through set_variable would be lost if it were inserted earlier.
    for (const QString& name : variables_.keys())
        environment.insert(name, variables_.value(name));
    return environment;
}

void XvfbDisplay::set_variable(const QString& name, const QString& value) {
    variables_.insert(name, value);
}

// Never throws for a failing tool. One that cannot be started or runs out of time gives the
// default result: exit code -1 and no output. The time limit covers the wait after the start;
// starting may take up to 5 s more, and ending a stuck tool adds its own waits.
ToolResult XvfbDisplay::run(const QString& tool, const QStringList& arguments,
                            std::chrono::milliseconds timeout) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    // The output must be free of the tool's warnings: screenshot() decodes it as a PNG and the
    // other callers parse it as text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    ToolResult result;
    if (!process.waitForStarted(5000))
        return result;
    // Waiting also drains the tool's output into QProcess's buffer, so a large one, such as a
    // screenshot, cannot block the tool on a full pipe.
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        end_process(process);
        return result;
    }
    // A tool ended by a signal also counts as not finished, though whatever it wrote is still
    // passed on.
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exit_code = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

QString XvfbDisplay::find_window(const QString& name_pattern,
                                 std::chrono::milliseconds timeout) const {
    // The loop tests the time at its end, so at least one search is made even with a timeout of
    // zero. A single search is bounded by run()'s own 10 s, not by this deadline.
    const auto deadline = Clock::now() + timeout;
    do {
        const ToolResult found = run(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), name_pattern});
        // xdotool prints one id per line. Splitting an empty output still gives one empty element,
        // so first() is valid when nothing was found, and the empty id is rejected below.
        const QByteArray first = found.output.split('\n').first().trimmed();
        if (found.exit_code == 0 && !first.isEmpty())
            return QString::fromLatin1(first);
        pause_for(poll_interval);
    } while (Clock::now() < deadline);
    return {};
}

// --- ProgramFolder ----------------------------------------------------------------------------

ProgramFolder::ProgramFolder(const QString& folder_name)
    : root_(test_tmp_root() + QStringLiteral("/program-XXXXXX")) {
    // QTemporaryDir replaces the X's with a unique ending and deletes the directory when it is
    // destroyed. Programs keep their home and log in it, so a ProgramFolder has to outlive the
    // programs started from it.
    if (!root_.isValid())
        throw std::runtime_error("cannot make a temporary directory");
    // The closing slash is relied on wherever a file name is simply appended to path_.
    path_ = root_.path() + '/' + folder_name + '/';
    QDir().mkpath(path_);
    // Without this page the player never goes on to open the video.
    write_file(QStringLiteral("video_no_codec.htm"),
               "<html><body><p>Opening the video ...</p></body></html>\n");
}

void ProgramFolder::add_program() {
    const QString program = path_ + QStringLiteral("quillon-video");
    copy_file(QStringLiteral(QUILLON_BINARY_DIR "/quillon-video"), program);
    // The execute bits are added to the permissions the copy already has, so the program can be
    // started whatever the copying kept.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup |
                                       QFile::ExeOther);
}

// Whatever the source is called, it arrives as video_video.avi, so a second call replaces the
// first video.
void ProgramFolder::add_test_video(const QString& name) {
    copy_file(QStringLiteral(QUILLON_BINARY_DIR "/test-videos/") + name,
              path_ + QStringLiteral("video_video.avi"));
}

// Replaces a file of the same name. Folders are not created: a name with a subfolder in it throws
// unless that subfolder exists.
void ProgramFolder::write_file(const QString& name, const QByteArray& content) {
    QFile file(path_ + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

// Subfolders and hidden files are left out, as QDir::Files alone lists neither. Files of the same
// name are replaced, among them the page the constructor wrote.
void ProgramFolder::copy_files_of(const QString& folder) {
    const QDir source(folder);
    if (!source.exists())
        throw std::runtime_error("no folder " + folder.toStdString());
    for (const QFileInfo& file : source.entryInfoList(QDir::Files))
        copy_file(file.absoluteFilePath(), path_ + file.fileName());
}

void ProgramFolder::write_notes(const std::vector<QString>& anchors) {
    write_file(QStringLiteral("video_notes.htm"), notes_document(anchors));
}

// The condition is tested before the time, so it is tried once even with a zero timeout, and one
// that comes true during the last pause still counts. A slow condition is not interrupted.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        pause_for(poll_interval);
    }
    return true;
}

// --- captions ------------------------------------------------------------------------------

std::optional<int> paused_frame_in_caption(const QString& caption) {
    // The doubled blanks and the four in front are part of the caption and must match exactly. The
    // number has no leading zeros: "frame  0" and "frame  17" match, "frame  017" does not.
    static const QRegularExpression paused(
        QStringLiteral("^    Quillon  video  -  paused  at  frame  (0|[1-9][0-9]*)$"));
    const QRegularExpressionMatch match = paused.match(caption);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Digits alone do not make an int: 99999999999 matches the pattern but overflows, and gives
    // nullopt.
    const int frame = match.captured(1).toInt(&ok);
    return ok ? std::optional<int>(frame) : std::nullopt;
}

// --- RunningProgram --------------------------------------------------------------------------

void end_with_parent(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Blocks for up to about 6 s: 3 s after SIGTERM, then 3 s after SIGKILL. A process that is not
// running is left alone, so a second call does nothing.
void end_process(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

void start_logged_program(QProcess& process, const QProcessEnvironment& environment,
                          const QString& working_folder, const QString& log_path,
                          const QString& executable, const QStringList& arguments) {
    // This and the settings below take effect at the next start, so all of them must come before
    // it.
    end_with_parent(process);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(working_folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The file is truncated at each start. A second start with the same path therefore leaves only
    // the new run's output, which lost_the_display depends on after a restart. With merged
    // channels the error output lands here too.
    process.setStandardOutputFile(log_path);
    process.start(executable, arguments);
    // This notices an executable that cannot be run, not one that starts and fails soon after.
    if (!process.waitForStarted(5000))
        throw std::runtime_error("cannot start " + executable.toStdString());
}

QString read_log(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

// Returns once the process is started, without waiting for its window. window_ stays empty until
// wait_for_window succeeds, so the methods that address the window must come after that call. The
// display is kept by reference and must outlive this object; the folder is read only here, but its
// directory must remain.
RunningProgram::RunningProgram(const XvfbDisplay& display, const ProgramFolder& folder,
                               const QString& working_folder, const QStringList& arguments,
                               const QString& program)
    : display_(display), process_(std::make_unique<QProcess>()) {
    // A private desktop, so that nothing the program opens can reach a real browser or
    // editor of the machine, and its output kept in a file (a pipe nobody reads fills up).
    const QString home = folder.parent_path() + QStringLiteral("/desktop");
    // private_desktop_environment needs an existing root. mkpath also succeeds when the folder is
    // already there, as on a second start from the same tutorial.
    QDir().mkpath(home);
    QProcessEnvironment environment = display.environment();
    // Applied over the display's environment, which is copied from the test program's and would
    // otherwise bring the host's HOME and XDG folders along.
    apply_to(environment, private_desktop_environment(home, SystemFolders::private_ones));

    log_path_ = home + QStringLiteral("/program.log");
    start_logged_program(
        *process_, environment, working_folder.isEmpty() ? folder.parent_path() : working_folder,
        log_path_, program.isEmpty() ? folder.path() + QStringLiteral("quillon-video") : program,
        arguments);
}

RunningProgram::~RunningProgram() {
    end_process(*process_);
}

bool RunningProgram::running() const {
    return process_->state() == QProcess::Running;
}

qint64 RunningProgram::process_id() const {
    return process_->processId();
}

QString RunningProgram::log() const {
    return read_log(log_path_);
}

ToolResult RunningProgram::xdotool(const QStringList& arguments) const {
    return display_.run(QStringLiteral("xdotool"), arguments);
}

// No pause is needed in the loop, since find_window paces itself. The pattern covers just the
// start of the title, so it matches whether the player is paused or playing. After a failure
// window_ is empty, whatever it held before.
bool RunningProgram::wait_for_window(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && running()) {
        window_ = display_.find_window(QStringLiteral("^    Quillon  video"), poll_interval);
        if (!window_.isEmpty())
            return true;
    }
    return false;
}

QString RunningProgram::caption() const {
    const ToolResult result = xdotool({QStringLiteral("getwindowname"), window_});
    QByteArray name = result.output;
    // Only the newline xdotool adds is removed. Trimming would also take the four leading blanks
    // that paused_frame_in_caption requires. A failed call gives an empty caption.
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

// The caption is read and judged at least once. On failure the last text read comes back, so that
// a test can say what the window showed instead.
std::pair<QString, bool>
RunningProgram::wait_for_caption(const std::function<bool(const QString&)>& accept,
                                 std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    QString last = caption();
    while (!accept(last)) {
        if (Clock::now() >= deadline || !running())
            return {last, false};
        pause_for(poll_interval);
        last = caption();
    }
    return {last, true};
}

std::optional<int> RunningProgram::wait_for_paused_frame(const std::function<bool(int)>& accept,
                                                         std::chrono::milliseconds timeout) const {
    // A caption that is not a paused one counts as not accepted, so the wait goes on while the
    // video plays or is still opening.
    const auto [last, accepted] = wait_for_caption(
        [&](const QString& text) {
            const std::optional<int> frame = paused_frame_in_caption(text);
            return frame && accept(*frame);
        },
        timeout);
    // Parses the very text that was accepted, not a new reading, so the frame returned is the one
    // accept saw even if the player has moved on.
    return accepted ? paused_frame_in_caption(last) : std::nullopt;
}

std::optional<int> RunningProgram::wait_for_paused_frame(int frame,
                                                         std::chrono::milliseconds timeout) const {
    return wait_for_paused_frame([frame](int shown) { return shown == frame; }, timeout);
}

// "Geometry: 612x371" gives 612 by 371. When the window cannot be asked, the result is the default
// QSize, which is invalid (-1 by -1).
QSize RunningProgram::window_size() const {
    const ToolResult result = xdotool({QStringLiteral("getwindowgeometry"), window_});
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const QRegularExpressionMatch match = geometry.match(QString::fromUtf8(result.output));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// import writes the PNG to its standard output ("png:-"), so no temporary file is needed. A
// failure gives a null image.
QImage RunningProgram::screenshot() const {
    const ToolResult shot = display_.run(
        QStringLiteral("import"), {QStringLiteral("-window"), window_, QStringLiteral("png:-")});
    if (shot.exit_code != 0)
        return {};
    return QImage::fromData(shot.output, "PNG");
}

std::optional<int> RunningProgram::shown_frame() const {
    return read_frame_number(screenshot(), QPoint(0, 0));
}

std::optional<int> RunningProgram::wait_for_shown_frame(int frame,
                                                        std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    std::optional<int> shown = shown_frame();
    // An empty optional differs from any number, so an unreadable picture is polled again like a
    // wrong frame.
    while (shown != frame && Clock::now() < deadline) {
        pause_for(poll_interval);
        shown = shown_frame();
    }
    // Unlike wait_for_paused_frame, this returns the last frame read even when it is not the one
    // wanted, so the caller has to compare it.
    return shown;
}

// key() and its relatives send to whatever window has the focus. --sync makes the call wait until
// the focus has arrived, so keys sent next do not go astray.
void RunningProgram::focus() const {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_});
}

bool RunningProgram::has_keyboard_focus() const {
    const ToolResult result = xdotool({QStringLiteral("getwindowfocus")});
    // The ids are compared as text, which works because both come from xdotool in decimal.
    return result.exit_code == 0 && QString::fromLatin1(result.output.trimmed()) == window_;
}

// No --window here: xdotool would then send synthetic events, which programs can tell from real
// typing. Without it the key goes through the X server to the focused window, hence focus() first.
void RunningProgram::key(const QString& keys) const {
    xdotool({QStringLiteral("key"), keys});
}

// The key stays down on the X server until key_up, for whatever else uses the display as well.
void RunningProgram::key_down(const QString& keys) const {
    xdotool({QStringLiteral("keydown"), keys});
}

void RunningProgram::key_up(const QString& keys) const {
    xdotool({QStringLiteral("keyup"), keys});
}

void RunningProgram::move_pointer(QPoint at) const {
    // No --sync: it waits without end when the pointer is already there.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window_,
             QString::number(at.x()), QString::number(at.y())});
}

// The button goes to whichever window lies under the pointer, so a popup covering that point gets
// the click instead of the player.
void RunningProgram::click(QPoint at, int button) const {
    move_pointer(at);
    xdotool({QStringLiteral("click"), QString::number(button)});
}

void RunningProgram::press(QPoint at, int button) const {
    move_pointer(at);
    xdotool({QStringLiteral("mousedown"), QString::number(button)});
}

// The button is still down during the move, so releasing away from the pressed point looks like a
// drag to the program.
void RunningProgram::release(QPoint at, int button) const {
    move_pointer(at);
    xdotool({QStringLiteral("mouseup"), QString::number(button)});
}

void RunningProgram::tap(QPoint at) const {
    move_pointer(at);
    pause_for(100ms);
    // Both actions go into one xdotool call; two calls would put the start of a process between
    // press and release.
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"),
             QStringLiteral("1")});
}

void RunningProgram::wheel(QPoint at, int notches, const QString& modifier) const {
    move_pointer(at);
    if (!modifier.isEmpty())
        key_down(modifier);
    // X11 reports the wheel as button clicks, one for each notch: -3 notches are three clicks of
    // button 4.
    const QString button = notches > 0 ? QStringLiteral("5") : QStringLiteral("4");
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(std::abs(notches)), QStringLiteral("--delay"), QStringLiteral("30"),
             button});
    if (!modifier.isEmpty())
        key_up(modifier);
}

void RunningProgram::drag(QPoint from, QPoint to, int button) const {
    press(from, button);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        pause_for(30ms);
        // Multiplying before dividing keeps rounding errors from adding up. For a drag of 10
        // pixels, step 1 is at 10 / 8, rounded to 1, step 3 at 30 / 8, rounded to 4, and step 8
        // exactly at 10.
        move_pointer(from + (to - from) * step / steps);
    }
    pause_for(30ms);
    release(to, button);
}

// Lists the root window's direct children, then asks about each one separately. A window that
// vanishes in between yields no matching text and is left out. The ids are hexadecimal as xwininfo
// prints them, while window_id() is decimal, so the two cannot be compared as strings.
QStringList RunningProgram::popup_windows() const {
    const ToolResult tree = display_.run(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-root"), QStringLiteral("-children")});
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-fA-F]+) "),
                                          QRegularExpression::MultilineOption);
    QStringList popups;
    auto children = child.globalMatch(QString::fromUtf8(tree.output));
    while (children.hasNext()) {
        const QString id = children.next().captured(1);
        const QString info = QString::fromUtf8(
            display_.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).output);
        if (info.contains(QStringLiteral("Map State: IsViewable")) &&
            info.contains(QStringLiteral("Override Redirect State: yes")))
            popups << id;
    }
    return popups;
}

bool RunningProgram::close_window() const {
    return request_window_close(display_.name(), window_);
}

std::optional<int> RunningProgram::wait_for_exit(std::chrono::milliseconds timeout) {
    // waitForFinished returns false for a process that has already ended, which would pass for one
    // still running; hence the look at the state first. Running out of time does not end the
    // program, the destructor does.
    if (process_->state() != QProcess::NotRunning &&
        !process_->waitForFinished(static_cast<int>(timeout.count())))
        return std::nullopt;
    if (process_->exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return process_->exitCode();
}

// --- PlayerLayout ----------------------------------------------------------------------------

namespace {
// The designed client area; controls keep their distances to the edges they are tied to.
constexpr int design_width = 612;
constexpr int design_height = 371;
// Positions and sizes from here on are those at the designed size; the methods below shift or
// stretch them by the difference to the real client area.
constexpr int button_top = 324;
constexpr int button_height = 23;
constexpr int slider_left = 40;
constexpr int slider_top = 319;
constexpr int slider_width = 296;
constexpr int slider_height = 30;
// Keep clear of the slider's ends, where the handle sits at the extremes.
constexpr int slider_margin = 6;
} // namespace

// The size is fixed here, so a resized window needs a new PlayerLayout.
PlayerLayout::PlayerLayout(QSize client_size) : client(client_size) {}

namespace {
// The centre of a button tied to the right and bottom edges. The help button (left 536, width 72)
// is at 572, 335 in the designed 612x371; in a client area of 812x471 it moves by 200 and 100 to
// 772, 435.
QPoint right_button(QSize client, int design_left, int width) {
    return {design_left + width / 2 + client.width() - design_width,
            button_top + button_height / 2 + client.height() - design_height};
}
} // namespace

QPoint PlayerLayout::play_button() const {
    // Tied to the left edge: x is 21 at any width, and only y follows the height.
    return {4 + 34 / 2, button_top + button_height / 2 + client.height() - design_height};
}
QPoint PlayerLayout::jump_button() const {
    return right_button(client, 338, 34);
}
QPoint PlayerLayout::reset_button() const {
    return right_button(client, 374, 34);
}
QPoint PlayerLayout::options_button() const {
    return right_button(client, 410, 74);
}
QPoint PlayerLayout::notes_button() const {
    return right_button(client, 486, 48);
}
QPoint PlayerLayout::help_button() const {
    return right_button(client, 536, 72);
}

QPoint PlayerLayout::slider_at(double fraction) const {
    const int width = slider_width + client.width() - design_width;
    // At the designed width 296 - 12 = 284 pixels are usable, so fractions 0, 0.5 and 1 give x =
    // 46, 188 and 330. Extra client width is added to the slider in full. A fraction outside 0 to
    // 1 is not clamped and leaves the groove's usable part.
    const int usable = width - 2 * slider_margin;
    return {slider_left + slider_margin + static_cast<int>(fraction * usable),
            slider_top + slider_height / 2 + client.height() - design_height};
}

// --- ProgramTest ---------------------------------------------------------------------------

void ProgramTest::SetUpTestSuite() {
    if (!display_)
        display_ = std::make_unique<XvfbDisplay>();
}

void ProgramTest::TearDownTestSuite() {
    display_.reset();
}

std::unique_ptr<ProgramFolder> ProgramTest::make_tutorial(const char* video_name,
                                                          const std::vector<QString>& anchors,
                                                          const QString& folder_name) {
    auto folder = std::make_unique<ProgramFolder>(folder_name);
    folder->add_program();
    if (video_name)
        folder->add_test_video(QString::fromLatin1(video_name));
    folder->write_notes(anchors);
    return folder;
}

std::unique_ptr<RunningProgram> ProgramTest::start(const ProgramFolder& folder,
                                                   const QString& working_folder,
                                                   const QStringList& arguments,
                                                   const QString& executable) {
    auto program =
        std::make_unique<RunningProgram>(display(), folder, working_folder, arguments, executable);
    bool shown = program->wait_for_window();
    if (!shown && lost_the_display(*program)) {
        // The test's X server went away (seen on heavily loaded machines): that says nothing
        // of the program, so it is started once more on a new server.
        program.reset();
        // program had to be reset before this: it refers to the old display, which the assignment
        // destroys.
        display_ = std::make_unique<XvfbDisplay>();
        program = std::make_unique<RunningProgram>(display(), folder, working_folder, arguments,
                                                   executable);
        shown = program->wait_for_window();
    }
    if (!shown) {
        // ADD_FAILURE records the failure but does not leave the test, so the caller must check
        // for the null pointer before using the program.
        ADD_FAILURE() << "no player window appeared; program output:\n"
                      << program->log().toStdString();
        return nullptr;
    }
    return program;
}

// Recognised by the message Qt's xcb plugin writes when it cannot reach the X server, so it
// depends on the program's output being in the log.
bool ProgramTest::lost_the_display(const RunningProgram& program) {
    return program.log().contains(QStringLiteral("could not connect to display"));
}

std::unique_ptr<RunningProgram> ProgramTest::start_open(const ProgramFolder& folder,
                                                        const QString& working_folder,
                                                        const QStringList& arguments,
                                                        const QString& executable) {
    auto program = start(folder, working_folder, arguments, executable);
    if (!program)
        return nullptr;
    // Tests whether there is a frame, not its value: an optional holding 0 is true.
    if (!program->wait_for_paused_frame(0, 60s)) {
        ADD_FAILURE() << "the video did not open at frame 0; caption \""
                      << program->caption().toStdString() << "\"; program output:\n"
                      << program->log().toStdString();
        return nullptr;
    }
    program->focus();
    return program;
}

std::unique_ptr<RunningProgram>
OwnScreenTest::start_on_screen(QSize size, const ProgramFolder& folder, const QString& scale) {
    // A second call in the same test replaces the screen, so the program of the first call must be
    // gone by then: it refers to the old one.
    screen_ = std::make_unique<XvfbDisplay>(size);
    if (!scale.isEmpty())
        screen_->set_variable(QStringLiteral("QT_SCALE_FACTOR"), scale);
    // Started only after the scale is set, because the constructor reads the display's
    // environment. It does not go through start(), which uses the suite's shared display.
    auto program = std::make_unique<RunningProgram>(*screen_, folder);
    // The order matters: the caption can only be read once wait_for_window has found the window.
    if (!program->wait_for_window() || !program->wait_for_paused_frame(0, 60s)) {
        ADD_FAILURE() << "the video did not open at frame 0; program output:\n"
                      << program->log().toStdString();
        return nullptr;
    }
    program->focus();
    return program;
}

} // namespace quillon::testing
