// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The video log against real libmpv: a file that cannot be opened is logged with libmpv's
// own error text once the quillon.video category is switched on, nothing is logged while
// the categories keep their defaults, and each kind of fault an event reports has its line.

#include "platform/mpv_log.h"
#include "platform/mpv_video.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/test_temp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <mpv/client.h>
#include <random>
#include <sys/stat.h>

namespace quillon {
namespace {

using testing::wait_until;

using testing::LogCapture;

// Switches the video log on for the test's lifetime.
class VideoLogOn : public testing::ScopedLogRules {
public:
    VideoLogOn() : ScopedLogRules(QStringLiteral("quillon.video=true")) {}
};

QByteArray garbage_bytes() {
    std::mt19937 random(7);
    QByteArray bytes(200000, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

struct BadFile {
    const char* name;
    QByteArray content; // null: the file does not exist
    int error;          // what libmpv says of it at the end of the file
};

// Opens the file in a fresh component and waits until mpv has given it up and had time to
// say why.
void open_and_fail(const BadFile& bad) {
    const QString dir = testing::test_tmp_root() + QStringLiteral("/mpv_logging");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + QLatin1String(bad.name);
    QFile::remove(path);
    if (!bad.content.isNull()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bad.content);
    }
    MpvVideo video;
    bool closed = false;
    video.set_events(
        {[&](OpenState, OpenState new_state) { closed = new_state == OpenState::closed; },
         {},
         {},
         {}});
    video.set_file_name(path.toStdString());
    video.open();
    ASSERT_TRUE(wait_until([&] { return closed; })) << "the file did not fail to open";
    wait_until([] { return false; }, 300);
}

class VideoLog : public ::testing::TestWithParam<BadFile> {};

TEST_P(VideoLog, NamesLibmpvsErrorWhenAskedAndIsQuietByDefault) {
    {
        LogCapture quiet;
        open_and_fail(GetParam());
        EXPECT_TRUE(quiet.lines().isEmpty()) << quiet.all();
    }
    VideoLogOn on;
    LogCapture log;
    open_and_fail(GetParam());
    const QString error = QString::fromUtf8(mpv_error_string(GetParam().error));
    EXPECT_TRUE(log.contains(QStringLiteral("quillon.video: libmpv: playlist entry")) &&
                log.contains(QStringLiteral("ended in an error: ") + error))
        << log.all();
    // libmpv's own messages come through too, marked with their level.
    EXPECT_TRUE(log.contains(QStringLiteral("quillon.video: libmpv error [")) ||
                log.contains(QStringLiteral("quillon.video: libmpv warn [")))
        << log.all();
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, VideoLog,
    ::testing::Values(BadFile{"empty.avi", QByteArray(""), MPV_ERROR_UNKNOWN_FORMAT},
                      BadFile{"garbage.avi", garbage_bytes(), MPV_ERROR_UNKNOWN_FORMAT}),
    [](const auto& info) {
        return std::string(QFileInfo(QLatin1String(info.param.name)).baseName().toStdString());
    });

// A file the folder rule refuses never reaches libmpv; the log names it and says why.
TEST(VideoLog, NamesAVideoTheFolderRuleRefusesAndWhy) {
    const QString dir = testing::test_tmp_root() + QStringLiteral("/mpv_logging");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/pipe.avi");
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VideoLogOn on;
    LogCapture log;
    MpvVideo video;
    bool closed = false;
    video.set_events(
        {[&](OpenState, OpenState new_state) { closed = new_state == OpenState::closed; },
         {},
         {},
         {}});
    video.set_file_name(QFile::encodeName(path).toStdString());
    video.open();
    ASSERT_TRUE(wait_until([&] { return closed; })) << "the pipe did not fail to open";
    EXPECT_TRUE(log.contains(QStringLiteral("quillon.video: not opening ") + path) &&
                log.contains(QStringLiteral("not a regular file")))
        << log.all();
    EXPECT_FALSE(log.contains(QStringLiteral("libmpv: playlist entry"))) << log.all();
}

// Events built by hand for the faults a running component rarely meets.
TEST(VideoLogEvents, EachFaultHasItsLineAndOrdinaryEventsNone) {
    VideoLogOn on;
    mpv_event_property duration{"duration", MPV_FORMAT_NONE, nullptr};
    mpv_event_end_file eof{MPV_END_FILE_REASON_EOF, 0, 3, 0, 0};
    mpv_event_end_file failed{MPV_END_FILE_REASON_ERROR, MPV_ERROR_NOTHING_TO_PLAY, 4, 0, 0};
    mpv_event_log_message message{"ffmpeg/demuxer", "error", "avi: broken index\n",
                                  MPV_LOG_LEVEL_ERROR};
    struct Case {
        mpv_event event;
        const char* request;
        QString expected; // empty: nothing is logged
    };
    const Case cases[] = {
        {{MPV_EVENT_COMMAND_REPLY, MPV_ERROR_COMMAND, 4, nullptr},
         "seek",
         QStringLiteral("libmpv: seek failed: ") + mpv_error_string(MPV_ERROR_COMMAND)},
        {{MPV_EVENT_SET_PROPERTY_REPLY, MPV_ERROR_PROPERTY_UNAVAILABLE, 1, nullptr},
         "setting pause",
         QStringLiteral("libmpv: setting pause failed: ") +
             mpv_error_string(MPV_ERROR_PROPERTY_UNAVAILABLE)},
        {{MPV_EVENT_GET_PROPERTY_REPLY, MPV_ERROR_PROPERTY_UNAVAILABLE, 0, &duration},
         "",
         QStringLiteral("libmpv: reading the property duration failed: ") +
             mpv_error_string(MPV_ERROR_PROPERTY_UNAVAILABLE)},
        {{MPV_EVENT_END_FILE, 0, 0, &failed},
         "",
         QStringLiteral("libmpv: playlist entry 4 ended in an error: ") +
             mpv_error_string(MPV_ERROR_NOTHING_TO_PLAY)},
        {{MPV_EVENT_LOG_MESSAGE, 0, 0, &message},
         "",
         QStringLiteral("libmpv error [ffmpeg/demuxer]: avi: broken index")},
        {{MPV_EVENT_SHUTDOWN, 0, 0, nullptr}, "", QStringLiteral("libmpv shut down")},
        {{MPV_EVENT_COMMAND_REPLY, 0, 4, nullptr}, "seek", QString()},
        {{MPV_EVENT_END_FILE, 0, 0, &eof}, "", QString()},
        {{MPV_EVENT_PLAYBACK_RESTART, 0, 0, nullptr}, "", QString()},
    };
    for (const Case& c : cases) {
        LogCapture log;
        log_mpv_event(c.event, c.request);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty()) << log.all();
        } else {
            ASSERT_EQ(log.lines().size(), 1) << c.expected.toStdString() << "\n" << log.all();
            EXPECT_TRUE(
                log.lines().front().startsWith(QStringLiteral("quillon.video: ") + c.expected))
                << log.all();
        }
    }
}

} // namespace
} // namespace quillon
