// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/new_tutorial.h"

#include "app/interrupt_signals.h"
#include "platform/video_probe.h"
#include "platform/video_unavailable.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace quillon {

namespace {

using namespace std::chrono_literals;

const QString video_name = companion::video.toString();
const QString notes_name = companion::notes.toString();
// Stands for the sample note's frame, in five digits, in the starter notes page.
const QString sample_frame_placeholder = QStringLiteral("@SAMPLE_FRAME@");
// Both failures that come down to a missing FFmpeg end with this text: a recording that cannot be
// probed and is no AVI file, and one that needs converting.
const QString ffmpeg_advice =
    QStringLiteral("install FFmpeg (on Debian and Ubuntu the package ffmpeg: sudo apt install "
                   "ffmpeg)");

constexpr std::chrono::milliseconds probe_timeout = 60s;
constexpr std::chrono::milliseconds frame_count_timeout = 60s;
// A caught signal is looked for between chunks, so this size also bounds how much is still copied
// after one.
constexpr qint64 copy_chunk_bytes = 4 << 20;
constexpr qint64 max_starter_page_bytes = 1 << 20;
// In run_tool this limits two things: the output kept for the caller and a line that has not ended
// yet.
constexpr qint64 max_tool_output_bytes = 1 << 20;
constexpr qint64 kept_error_bytes = 2000;
// Frame rates a tutorial is made at; a recording's rate outside them is not taken over.
constexpr double lowest_rate = 1;
constexpr double highest_rate = 120;
// Taken when neither rate of a recording is usable. Its value, 10, is the same number the callers
// of rate_value fall back to.
const QString fallback_rate = QStringLiteral("10/1");

// Why the tutorial could not be made, in words for its author.
struct Failure {
    // Printed after "cannot make the tutorial <folder>: ", so it is worded as the rest of that
    // sentence.
    QString reason;
};
// A signal asked the work to stop.
struct Interrupted {};

// The hidden folder beside the new tutorial where everything is made; it goes with
// everything in it unless it was moved into place.
class StagingFolder {
public:
    // The folder is made in the target's own parent so that the later rename stays on one file
    // system. For a target /home/a/lesson the name looks like /home/a/.lesson.part-1x7k2, the end
    // being a random number in base 36.
    explicit StagingFolder(const QString& target) {
        const QFileInfo info(target);
        for (int attempt = 0; attempt < 100 && path_.isEmpty(); ++attempt) {
            const QString candidate =
                QStringLiteral("%1/.%2.part-%3")
                    .arg(info.absolutePath(), info.fileName(),
                         QString::number(QRandomGenerator::system()->generate(), 36));
            // mkdir fails on a name that exists, so a folder left or used by another run is never
            // taken over; the next attempt draws a new number.
            if (QDir().mkdir(candidate))
                path_ = candidate;
        }
        // No constructed object has an empty path_. The destructor relies on this, because QDir
        // takes an empty path for the current directory.
        if (path_.isEmpty())
            throw Failure{QStringLiteral("cannot make a folder in '%1'").arg(info.absolutePath())};
    }
    ~StagingFolder() {
        if (!moved_)
            QDir(path_).removeRecursively();
    }
    // A copy would remove the same folder a second time, perhaps while the other object still
    // fills it.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    QString file(const QString& name) const { return path_ + u'/' + name; }

    // Replaces a missing or empty target folder in one step.
    void move_to(const QString& target) {
        // The overload with an error code is used because make_new_tutorial catches only Failure
        // and Interrupted, not the exceptions of std::filesystem. The rename replaces an empty
        // folder but fails on one that has gained content.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(path_).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error)
            throw Failure{QStringLiteral("cannot put the folder in place: %1")
                              .arg(QString::fromStdString(error.message()))};
        // Set only after the rename worked, so that after a failed one the destructor still
        // removes the folder.
        moved_ = true;
    }

private:
    QString path_;
    bool moved_ = false;
};

// The result of one run_tool call. With started false nothing ran and the other fields keep their
// defaults; exit_code is also -1 when the program crashed.
struct ToolRun {
    bool started = false;
    int exit_code = -1;
    QByteArray output;
    QByteArray errors; // the end of the standard error
};

// Runs a program with its arguments (never through a shell), each line of its standard
// output to on_line. A caught signal ends it and throws Interrupted.
ToolRun run_tool(const QString& program, const QStringList& arguments, InterruptSignals& interrupts,
                 std::chrono::milliseconds timeout,
                 const std::function<void(const QByteArray&)>& on_line = {}) {
    // Gives up in three ways: a program that is missing or does not start is returned with started
    // false, a timeout throws Failure, and a signal throws Interrupted. A nonzero exit status is
    // not an error here; the callers judge it.
    ToolRun run;
    if (program.isEmpty())
        return run;
    // Declared before the loop and so destroyed after it. The handlers below are tied to the loop,
    // so they are disconnected before the process is killed by its destructor and cannot touch
    // locals that are gone.
    QProcess process;
    // Runs in the child process between the fork and the start of the program.
    process.setChildProcessModifier(&InterruptSignals::unblock_in_child);
    // With an empty input the tool cannot wait for keys or take them from the user's terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QByteArray pending;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray bytes = process.readAllStandardOutput();
        // The size is tested before the append, so the output may pass the limit by one read; what
        // comes later is still split into lines for on_line.
        if (run.output.size() < max_tool_output_bytes)
            run.output += bytes;
        pending += bytes;
        qsizetype end;
        // A read can end in the middle of a line. With "a=1\nb=" the handler gets "a=1", and "b="
        // waits in pending for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            if (on_line)
                on_line(pending.left(end));
            pending.remove(0, end + 1);
        }
        // A tool that never ends its line would otherwise fill the memory; the part collected so
        // far is dropped.
        if (pending.size() > max_tool_output_bytes)
            pending.clear();
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        run.errors = (run.errors + process.readAllStandardError()).right(kept_error_bytes);
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    std::optional<QSocketNotifier> signal_watch;
    if (interrupts.descriptor() >= 0) {
        // The descriptor wakes the event loop when a signal arrives. Without one, a signal is
        // noticed only before the loop starts and after it ends.
        signal_watch.emplace(interrupts.descriptor(), QSocketNotifier::Read);
        QObject::connect(&*signal_watch, &QSocketNotifier::activated, &loop, [&] {
            if (interrupts.caught())
                loop.quit();
        });
    }
    bool timed_out = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        loop.quit();
    });
    process.start(program, arguments);
    // Starting has its own limit of 10 seconds; the caller's timeout begins only after it.
    if (!process.waitForStarted(10000))
        return run;
    run.started = true;
    timer.start(timeout);
    // The process may have finished, or a signal may have come, while the start was awaited. A
    // quit before exec has no effect, so entering the loop then would wait for the timeout.
    if (process.state() != QProcess::NotRunning && !interrupts.caught())
        loop.exec();
    // Tested before the timeout and the result, so an interruption wins even when the program
    // ended at the same moment.
    if (interrupts.caught())
        throw Interrupted{}; // the process ends with its owner
    if (timed_out)
        throw Failure{QStringLiteral("%1 did not finish within %2 seconds")
                          .arg(QFileInfo(program).fileName())
                          .arg(timeout.count() / 1000)};
    // Collects what the process wrote just before it ended and no handler has read yet.
    process.waitForFinished(1000);
    run.output += process.readAllStandardOutput();
    run.errors = (run.errors + process.readAllStandardError()).right(kept_error_bytes);
    // The exit code means nothing after a crash, so -1 makes the callers' test for 0 fail.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// A rate "N/D" as ffprobe writes it; nothing for "0/0" and anything outside the rates a
// tutorial is made at.
std::optional<double> rate_value(const QString& rate) {
    // For example "30000/1001" gives about 29.97, "0/0" fails on its denominator, and "1000/1" is
    // refused as above highest_rate. Both limits themselves are allowed.
    const QStringList parts = rate.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    bool numerator_ok = false;
    bool denominator_ok = false;
    const double numerator = parts[0].toDouble(&numerator_ok);
    const double denominator = parts[1].toDouble(&denominator_ok);
    if (!numerator_ok || !denominator_ok || denominator <= 0)
        return std::nullopt;
    const double value = numerator / denominator;
    if (value < lowest_rate || value > highest_rate)
        return std::nullopt;
    return value;
}

// make_video copies the recording only when avi and constant_rate both hold; otherwise rate and
// duration serve the conversion and its progress line.
struct RecordingFacts {
    bool avi = false;           // the AVI container
    bool constant_rate = false; // its stream's rate and average rate agree
    QString rate;               // the rate to convert at, "N/D"
    double duration = 0;        // seconds; 0 when unknown
};

// What ffprobe tells of the recording; nothing when ffprobe is not installed.
std::optional<RecordingFacts> probe_recording(const QString& recording,
                                              InterruptSignals& interrupts) {
    // The prefix "file:" keeps ffprobe from reading a name with a colon as a protocol. Only the
    // first video stream is asked for, the same one the conversion maps.
    const ToolRun run =
        run_tool(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                 {"-v", "error", "-select_streams", "v:0", "-show_entries",
                  "format=format_name,duration:stream=codec_type,r_frame_rate,avg_frame_rate",
                  "-of", "json", "file:" + recording},
                 interrupts, probe_timeout);
    // A missing ffprobe is no failure yet: make_video can still copy an AVI file.
    if (!run.started)
        return std::nullopt;
    const QJsonObject facts = QJsonDocument::fromJson(run.output).object();
    const QJsonArray streams = facts.value(QStringLiteral("streams")).toArray();
    // Output that is not valid JSON gives an empty object and so no streams, which ends here too.
    if (run.exit_code != 0 || streams.isEmpty())
        throw Failure{
            QStringLiteral("FFmpeg finds no video in '%1'%2")
                .arg(recording, run.errors.isEmpty()
                                    ? QString()
                                    : ": " + QString::fromLocal8Bit(run.errors).trimmed())};
    const QJsonObject stream = streams.first().toObject();
    const QJsonObject format = facts.value(QStringLiteral("format")).toObject();
    RecordingFacts recording_facts;
    // ffprobe may name several formats at once, as in "mov,mp4,m4a,3gp,3g2,mj2", so the list is
    // split and whole names are compared.
    recording_facts.avi = format.value(QStringLiteral("format_name"))
                              .toString()
                              .split(u',')
                              .contains(QStringLiteral("avi"));
    const QString rate = stream.value(QStringLiteral("r_frame_rate")).toString();
    const QString average = stream.value(QStringLiteral("avg_frame_rate")).toString();
    const std::optional<double> rate_number = rate_value(rate);
    const std::optional<double> average_number = rate_value(average);
    // "15/1" twice counts as constant; "30/1" beside "30000/1001" differs by about 0.03 and does
    // not. A rate that rate_value refuses also leads to a conversion.
    recording_facts.constant_rate =
        rate_number && average_number && std::abs(*rate_number - *average_number) < 1e-6;
    // The average comes first because the other rate can be far too high for a recording with
    // uneven frames: with "1000/1" and an average of "12/1" the result is "12/1". The text is kept
    // so that ffmpeg gets the exact fraction.
    recording_facts.rate = average_number ? average : rate_number ? rate : fallback_rate;
    // ffprobe writes the duration as a JSON string. A missing or unreadable one becomes 0, which
    // means unknown.
    recording_facts.duration =
        std::max(0.0, format.value(QStringLiteral("duration")).toString().toDouble());
    return recording_facts;
}

// Whether the file's first bytes are those of an AVI file (the container of a constant
// frame rate).
bool starts_as_avi(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The layout is "RIFF", four bytes of size, then "AVI " with its space. A shorter file is no
    // AVI file.
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "AVI ";
}

// The recording must be a readable ordinary file (a named pipe would never end).
void check_recording(const QString& recording) {
    const QFileInfo info(recording);
    if (!info.exists())
        throw Failure{QStringLiteral("cannot open '%1': no such file").arg(recording)};
    if (!info.isFile())
        throw Failure{QStringLiteral("'%1' is not an ordinary file").arg(recording)};
    // Opened only to find a missing permission now, before any folder is made; it closes again on
    // return.
    QFile file(recording);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read '%1': %2").arg(recording, file.errorString())};
}

// The new folder may not exist yet, or be empty; its parent must exist.
void check_target(const QString& folder) {
    const QFileInfo info(folder);
    if (!QFileInfo(info.absolutePath()).isDir())
        throw Failure{QStringLiteral("the folder '%1' that is to hold it does not exist")
                          .arg(info.absolutePath())};
    // A link that points nowhere counts as not existing for QFileInfo, yet its name is taken, so
    // it must not pass as a free target.
    if (!info.exists() && !info.isSymLink())
        return;
    // A link is refused even when it leads to an empty folder, since a folder cannot be renamed
    // over a link. Hidden entries count as content.
    if (info.isDir() && !info.isSymLink() &&
        QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return;
    // The target is refused in any case from here on; this only picks the clearer message.
    if (QFileInfo::exists(folder + u'/' + notes_name) ||
        QFileInfo::exists(folder + u'/' + video_name))
        throw Failure{
            QStringLiteral("'%1' already holds a tutorial: it is left as it is").arg(folder)};
    throw Failure{QStringLiteral("'%1' already exists: a new tutorial goes into a new or "
                                 "empty folder")
                      .arg(folder)};
}

// Copies the recording in chunks, stopping at a caught signal.
void copy_recording(const QString& recording, const QString& target, InterruptSignals& interrupts) {
    QFile source(recording);
    QFile copy(target);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        throw Failure{
            // An open source means that the copy was the file that failed, so its error is the one
            // to report.
            QStringLiteral("cannot copy '%1': %2")
                .arg(recording, source.isOpen() ? copy.errorString() : source.errorString())};
    while (!source.atEnd()) {
        if (interrupts.caught())
            throw Interrupted{};
        const QByteArray chunk = source.read(copy_chunk_bytes);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw Failure{
                QStringLiteral("cannot read '%1': %2").arg(recording, source.errorString())};
        if (copy.write(chunk) != chunk.size())
            throw Failure{QStringLiteral("cannot write the video: %1").arg(copy.errorString())};
        // An empty read without an error ends the copy, so a source that never reports its end
        // cannot keep the loop turning.
        if (chunk.isEmpty())
            break;
    }
    // QFile buffers its writes, so a full disk may show only here; closing in the destructor would
    // not report it.
    if (!copy.flush())
        throw Failure{QStringLiteral("cannot write the video: %1").arg(copy.errorString())};
}

// The encoders this ffmpeg has, from its list.
QStringList ffmpeg_encoders(const QString& ffmpeg, InterruptSignals& interrupts) {
    // If the listing fails, the list is empty and conversion_arguments takes its fallback
    // encoders.
    const ToolRun run = run_tool(ffmpeg, {"-hide_banner", "-loglevel", "error", "-encoders"},
                                 interrupts, probe_timeout);
    QStringList encoders;
    // Six flag characters, the first for the kind, stand before the name: " V....D libx264 ..."
    // gives "libx264". A legend line such as " V..... = Video" adds "=", which no lookup asks for.
    const QRegularExpression line(QStringLiteral("^\\s*[VAS][.\\w]{5}\\s+(\\S+)"));
    for (const QByteArray& text : run.output.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        if (match.hasMatch())
            encoders << match.captured(1);
    }
    return encoders;
}

// The video at a constant rate, with a key frame at least every second (and no frames that
// depend on later ones), so that every frame is reached quickly and exactly.
QStringList conversion_arguments(const QString& recording, const QString& target,
                                 const QString& rate, const QStringList& encoders) {
    // The rounded rate is the number of frames in one second: 10 for "10/1" and 30 for
    // "30000/1001". At "60/1" the limit of 30 puts a key frame at every half second.
    const int key_frame_distance =
        std::clamp(static_cast<int>(std::lround(rate_value(rate).value_or(10))), 1, 30);
    QStringList video;
    // The pixel format yuv420p needs even sides, so the crop makes 1364x766 of 1365x767. In the
    // other branch each MJPEG frame stands alone, so it needs no settings for key frames.
    if (encoders.contains(QStringLiteral("libx264")))
        video = {"-vf",      "crop=trunc(iw/2)*2:trunc(ih/2)*2",
                 "-c:v",     "libx264",
                 "-preset",  "veryfast",
                 "-crf",     "20",
                 "-g",       QString::number(key_frame_distance),
                 "-bf",      "0",
                 "-pix_fmt", "yuv420p"};
    else
        video = {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"};
    const QStringList audio = encoders.contains(QStringLiteral("libmp3lame"))
                                  ? QStringList{"-c:a", "libmp3lame", "-q:a", "4"}
                                  : QStringList{"-c:a", "pcm_s16le"};
    // The question mark in "0:a:0?" lets a recording without sound pass. The constant rate mode
    // repeats or drops frames to keep to the given rate, and the progress goes to standard output,
    // where run_tool splits it into lines.
    return QStringList{"-nostdin", "-hide_banner",      "-loglevel", "error", "-nostats",
                       "-i",       "file:" + recording, "-map",      "0:v:0", "-map",
                       "0:a:0?",   "-fps_mode",         "cfr",       "-r",    rate} +
           video + audio + QStringList{"-progress", "pipe:1", "-y", "file:" + target};
}

class ProgressLine {
public:
    // The terminal test looks at standard error itself, so err must be the stream that writes
    // there.
    ProgressLine(QTextStream& err, double duration)
        : err_(err), duration_(duration), on_terminal_(isatty(STDERR_FILENO) == 1) {}
    // Ends the rewritten line so that the next message starts on a line of its own, also when the
    // conversion ends by an exception.
    ~ProgressLine() {
        if (shown_)
            err_ << '\n' << Qt::flush;
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // One line of ffmpeg's -progress output.
    void take(const QByteArray& line) {
        if (!on_terminal_ || !line.startsWith("out_time_us="))
            return;
        // The key takes 12 characters and its value is in microseconds: "out_time_us=2500000"
        // gives 2.5 seconds. A value that is no number counts as 0.
        const double seconds = std::max(0.0, line.mid(12).toDouble() / 1e6);
        QString text = QStringLiteral("\rconverting: %1 s").arg(seconds, 0, 'f', 1);
        // An unknown duration must not be divided by. With 10 seconds in all, 2.5 seconds show as
        // 25 %; the share stops at 100 because the converted video can run longer than the stated
        // duration.
        if (duration_ > 0)
            text += QStringLiteral(" of %1 s (%2 %)")
                        .arg(duration_, 0, 'f', 1)
                        .arg(std::min(100, static_cast<int>(100 * seconds / duration_)));
        // The text starts with a carriage return and overwrites the one before; the spaces cover
        // what a longer one left at its end.
        err_ << text << "   " << Qt::flush;
        shown_ = true;
    }

private:
    QTextStream& err_;
    double duration_;
    bool on_terminal_;
    bool shown_ = false;
};

void convert_recording(const QString& recording, const QString& target, const RecordingFacts& facts,
                       InterruptSignals& interrupts, QTextStream& err) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        throw Failure{
            QStringLiteral("converting '%1' needs ffmpeg: %2").arg(recording, ffmpeg_advice)};
    const QStringList arguments =
        conversion_arguments(recording, target, facts.rate, ffmpeg_encoders(ffmpeg, interrupts));
    err << "quillon-video: converting the recording to a constant "
        << QString::number(rate_value(facts.rate).value_or(10), 'g', 6)
        << " frames a second with ffmpeg" << Qt::endl;
    // Declared outside the block because the result is needed after the progress line has been
    // ended, so that a failure message does not run into it.
    ToolRun run;
    {
        ProgressLine progress(err, facts.duration);
        run = run_tool(ffmpeg, arguments, interrupts, std::chrono::hours(24),
                       [&](const QByteArray& line) { progress.take(line); });
    }
    if (!run.started || run.exit_code != 0)
        throw Failure{
            QStringLiteral("ffmpeg could not convert '%1'%2")
                .arg(recording, run.errors.isEmpty()
                                    ? QString()
                                    : ": " + QString::fromLocal8Bit(run.errors).trimmed())};
}

QByteArray read_starter_page(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > max_starter_page_bytes)
        throw Failure{QStringLiteral("cannot read the starter page '%1'").arg(path)};
    return file.readAll();
}

void write_page(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        throw Failure{QStringLiteral("cannot write '%1': %2").arg(path, file.errorString())};
}

// The rate is filled only for a converted video, and report_made reads it only then.
struct MadeVideo {
    bool converted = false;
    QString rate;
    int frame_count = 0;
};

// Chooses between copying and converting, then opens the result with the player's component, so
// the frame count is that of the finished file and not an estimate from the recording.
MadeVideo make_video(const QString& recording, const QString& target, InterruptSignals& interrupts,
                     QTextStream& err) {
    MadeVideo made;
    const std::optional<RecordingFacts> facts = probe_recording(recording, interrupts);
    if (!facts) {
        // Without FFmpeg only an AVI recording, whose frames come at a constant rate, will do.
        if (!starts_as_avi(recording))
            throw Failure{QStringLiteral("'%1' is not an AVI video: converting it to one needs "
                                         "ffmpeg: %2")
                              .arg(recording, ffmpeg_advice)};
        copy_recording(recording, target, interrupts);
    } else if (facts->avi && facts->constant_rate) {
        copy_recording(recording, target, interrupts);
    } else {
        convert_recording(recording, target, *facts, interrupts, err);
        made.converted = true;
        made.rate = facts->rate;
    }
    std::optional<std::uint32_t> frames;
    try {
        frames = probe_video(QFile::encodeName(target), frame_count_timeout).frame_count;
    } catch (const VideoUnavailable& failure) {
        throw Failure{QStringLiteral("the video player library cannot be started: %1")
                          .arg(QString::fromLocal8Bit(failure.what()))};
    }
    // Tested before the count, so that a probe cut short by a signal is not reported as a video
    // that cannot be opened.
    if (interrupts.caught())
        throw Interrupted{};
    if (!frames || *frames == 0)
        throw Failure{
            QStringLiteral("the player cannot open the video made from '%1'").arg(recording)};
    made.frame_count = static_cast<int>(std::min<std::uint32_t>(*frames, INT32_MAX));
    return made;
}

// Copies the starter pages into the staging folder. Only the notes page is changed: frame 30
// replaces the placeholder as "00030".
void write_pages(const QString& starter_folder, const StagingFolder& staging, int sample_frame) {
    for (const QString& name : starter_page_names) {
        QByteArray content = read_starter_page(starter_folder + u'/' + name);
        if (name == notes_name)
            content.replace(sample_frame_placeholder.toLatin1(),
                            QStringLiteral("%1").arg(sample_frame, 5, 10, QChar(u'0')).toLatin1());
        write_page(staging.file(name), content);
    }
}

void report_made(const NewTutorial& request, const MadeVideo& video, int sample_frame,
                 QTextStream& out) {
    out << "quillon-video: made the tutorial " << request.folder << '\n';
    out << "  " << video_name << "     ";
    if (video.converted)
        out << "converted to a constant "
            << QString::number(rate_value(video.rate).value_or(10), 'g', 6) << " frames a second, ";
    else
        out << "copied, ";
    // Frames are numbered from 0, so 300 frames are reported as 0 to 299; make_video has already
    // refused a video without frames.
    out << video.frame_count << " frames (0 to " << video.frame_count - 1 << ")\n";
    out << "  " << notes_name << "     the start anchor " << QString::fromLatin1(start_anchor)
        << " and a sample note at frame " << sample_frame << '\n';
    out << "  " << companion::no_codec_page << ", " << companion::help_page << "   starter pages\n";
    out << "Write the notes with the player open:  quillon-video --author '" << request.folder
        << "'\n";
    out << "Check the tutorial:                    quillon-video --check '" << request.folder << "'"
        << Qt::endl;
}

} // namespace

// The first folder that holds all the starter pages wins, so an incomplete one is passed over. The
// program folder must end with "/", since the names are joined to it directly.
QString starter_pages_folder(const QString& program_folder) {
    QStringList candidates = {program_folder + QStringLiteral("../share/quillon-video"),
                              program_folder + QStringLiteral("share/quillon-video")};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + QStringLiteral("/quillon-video");
    for (const QString& candidate : candidates) {
        const bool complete = std::all_of(
            starter_page_names.begin(), starter_page_names.end(),
            [&](const QString& name) { return QFileInfo(candidate + u'/' + name).isFile(); });
        if (complete)
            return QDir::cleanPath(candidate);
    }
    return {};
}

int sample_note_frame(int frame_count) {
    // With 54000 frames the result is 30, with 40 it is 19 (half of 39), with 8 it is 6 (half of 7
    // is only 3), and with 1 or none it is 0.
    const int last = std::max(0, frame_count - 1);
    return std::max(std::min(30, last / 2), std::min(6, last));
}

// Checks the request, makes the video and the pages in a staging folder, and renames that folder
// to the target as the last step that can fail. The steps below report trouble by throwing Failure
// or Interrupted, which are turned into a message and status 1 here.
int make_new_tutorial(const NewTutorial& request, InterruptSignals& interrupts, QTextStream& out,
                      QTextStream& err) {
    try {
        check_recording(request.recording);
        check_target(request.folder);
        const QString starter_folder = starter_pages_folder(request.program_folder);
        if (starter_folder.isEmpty())
            throw Failure{QStringLiteral("the starter pages are not installed (share/"
                                         "quillon-video beside the program)")};
        // Lives inside the try block, so a throw removes the folder before the message is printed.
        StagingFolder staging(request.folder);
        const MadeVideo video =
            make_video(request.recording, staging.file(video_name), interrupts, err);
        const int sample_frame = sample_note_frame(video.frame_count);
        write_pages(starter_folder, staging, sample_frame);
        // The last look for a signal: one that comes later no longer stops the tutorial from being
        // put in place.
        if (interrupts.caught())
            throw Interrupted{};
        // A conversion can take hours, and the target may have been filled or replaced since the
        // first check.
        check_target(request.folder);
        staging.move_to(request.folder);
        report_made(request, video, sample_frame, out);
        return 0;
    } catch (const Failure& failure) {
        err << "quillon-video: cannot make the tutorial " << request.folder << ": "
            << failure.reason << Qt::endl;
    } catch (const Interrupted&) {
        err << "quillon-video: interrupted: the tutorial " << request.folder << " was not made"
            << Qt::endl;
    }
    return 1;
}

} // namespace quillon
