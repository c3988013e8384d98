// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a tutorial folder whose name holds "#", "%", blanks, quotes and accents: it
// opens the video, and a "_" link of its notes loads another page of the folder into the
// notes window, with an image of the folder on it.

#include "support/program_driver.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QRect>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

using ProgramFolderNames = ProgramTest;

const QColor notes_background(238, 255, 255);
const QColor link_blue(0, 0, 255);
const QColor page_two_magenta(255, 0, 255);

// The bounding box of the pixels of one colour inside an area of a screenshot.
QRect pixels_of(const QImage& shot, const QColor& colour, QRect area = {}) {
    if (area.isNull())
        area = shot.rect();
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

QByteArray notes_with_a_page_link() {
    return "<html><body><h3><a name=\"00000_0\">Note 00000_0</a></h3>\n"
           "<p style=\"font-size: 36pt\"><a href=\"_page two.htm#picture\">GO&nbsp;ON</a></p>\n"
           "<h3><a name=\"00100_0\">Note 00100_0</a></h3><p>More text.</p></body></html>\n";
}

QByteArray magenta_png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(page_two_magenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TEST_F(ProgramFolderNames, OpensTheVideoAndFollowsPageLinks) {
    const auto folder = make_tutorial(intra_video.name, {"00000_0", "00100_0"},
                                      QString::fromUtf8("C# tutorial 100% \"l'été\" 'x'"));
    folder->write_file("video_notes.htm", notes_with_a_page_link());
    folder->write_file("page two.htm",
                       "<html><body><p><a name=\"picture\">Picture</a></p>"
                       "<p><img src=\"pics/magenta square.png\"></p></body></html>");
    ASSERT_TRUE(QDir().mkpath(folder->path() + "pics"));
    folder->write_file("pics/magenta square.png", magenta_png({200, 150}));
    const auto program = start_open(*folder);
    ASSERT_TRUE(program);

    const QImage before = program->screenshot();
    const QRect notes = pixels_of(before, notes_background);
    ASSERT_TRUE(notes.isValid()) << "no notes window in the screenshot";
    const QRect link = pixels_of(before, link_blue, notes);
    ASSERT_TRUE(link.isValid()) << "no link on the notes";
    EXPECT_FALSE(pixels_of(before, page_two_magenta, notes).isValid());

    program->click(link.center());
    QRect picture;
    EXPECT_TRUE(wait_until(
        [&] {
            picture = pixels_of(program->screenshot(), page_two_magenta, notes);
            return picture.width() >= 100 && picture.height() >= 100;
        },
        10s))
        << "the page's picture never showed; program output:\n"
        << program->log().toStdString();
    EXPECT_TRUE(program->running());
}

} // namespace
} // namespace quillon::testing
