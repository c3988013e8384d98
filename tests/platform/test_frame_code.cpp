// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading frame numbers from test-video pictures, on frames that FFmpeg decodes from the
// generated videos: plain, inside a larger screenshot, after lossy compression, blended
// with the next frame, and cut off.

#include "support/frame_code.h"
#include "support/test_temp.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

namespace quillon::testing {
namespace {

QString test_video(const char* name) {
    return QString(QUILLON_BINARY_DIR) + "/test-videos/" + name;
}

// One frame of a test video as FFmpeg decodes it, independently of mpv.
QImage decoded_frame(const char* video, int frame) {
    const QString dir = quillon::testing::test_tmp_root() + "/frame_code";
    QDir().mkpath(dir);
    const QString png = QString("%1/%2-%3.png").arg(dir, QString(video)).arg(frame);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", test_video(video), "-vf",
                            QString("select=eq(n\\,%1)").arg(frame), "-frames:v", "1", png});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(png);
}

QImage embedded(const QImage& picture, QPoint at) {
    QImage shot(picture.width() + 200, picture.height() + 150, QImage::Format_RGB32);
    shot.fill(QColor(128, 128, 128));
    QPainter painter(&shot);
    painter.drawImage(at, picture);
    return shot;
}

QImage jpeg_round_trip(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

QImage blended(const QImage& first, const QImage& second) {
    QImage mix = first.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&mix);
    painter.setOpacity(0.5);
    painter.drawImage(0, 0, second);
    return mix;
}

struct FrameCase {
    const char* video;
    int frame;
};

class FrameCodeReads : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCodeReads, TheNumberPlainEmbeddedAndAfterJpeg) {
    const QImage picture = decoded_frame(GetParam().video, GetParam().frame);
    ASSERT_FALSE(picture.isNull()) << "ffmpeg could not decode the frame";
    EXPECT_EQ(read_frame_number(picture), GetParam().frame);
    const QPoint origin(37, 53);
    const QImage shot = embedded(picture, origin);
    EXPECT_EQ(read_frame_number(shot, origin), GetParam().frame);
    EXPECT_EQ(read_frame_number(jpeg_round_trip(shot, 20), origin), GetParam().frame);
    // Looking in the wrong place finds no picture rather than a wrong number.
    EXPECT_EQ(read_frame_number(shot), std::nullopt);
    EXPECT_EQ(read_frame_number(shot, origin + QPoint(40, 0)), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(TestVideos, FrameCodeReads,
                         ::testing::Values(FrameCase{"intra.avi", 0}, FrameCase{"intra.avi", 170},
                                           FrameCase{"intra.avi", 299},
                                           FrameCase{"longgop.avi", 301},
                                           FrameCase{"longgop.avi", 599}));

TEST(FrameCode, BlendedOrCutOffPicturesReadAsNothingSlightlyMisplacedOnesRead) {
    const QImage frame_123 = decoded_frame("intra.avi", 123);
    const QImage frame_124 = decoded_frame("intra.avi", 124);
    ASSERT_FALSE(frame_123.isNull() || frame_124.isNull());
    ASSERT_EQ(read_frame_number(frame_123), 123);
    ASSERT_EQ(read_frame_number(frame_124), 124);
    EXPECT_EQ(read_frame_number(blended(frame_123, frame_124)), std::nullopt);
    EXPECT_EQ(read_frame_number(frame_123.copy(0, 0, 640, 200)), std::nullopt);
    EXPECT_EQ(read_frame_number(frame_123.copy(0, 0, 600, 400)), std::nullopt);
    // A picture a few pixels off the given corner still reads: only block middles count.
    EXPECT_EQ(read_frame_number(frame_123, {-6, 5}), 123);
    EXPECT_EQ(read_frame_number(QImage()), std::nullopt);
}

} // namespace
} // namespace quillon::testing
