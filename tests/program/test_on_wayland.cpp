// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The program on Wayland, under a headless weston that has no seat and so never activates a
// window: with nobody touching anything, the tutorial opens, the first picture shows and the
// notes show, read from the compositor's own screen.

#include "support/program_driver.h"
#include "support/weston.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quillon::testing {
namespace {

// A block of this colour stands in the notes document, and nowhere else on the screen.
constexpr QRgb notes_mark = qRgb(255, 0, 255);
// The block is 120 pixels wide and a line high (about 20 pixels); most of it must be in view.
constexpr int notes_mark_pixels = 2000;

QByteArray marked_notes() {
    return "<html><head><meta charset=\"utf-8\"></head><body>\n"
           "<h3><a name=\"00000_0\">The first note</a></h3>\n"
           "<table><tr><td bgcolor=\"#ff00ff\" width=\"120\">&nbsp;</td></tr>"
           "</table>\n"
           "<p>Text of the first note.</p>\n"
           "<h3><a name=\"00100_0\">A later note</a></h3>\n"
           "</body></html>\n";
}

class OnWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = std::make_unique<WestonSession>(); }
    static void TearDownTestSuite() { session_.reset(); }
    static const WestonSession& session() { return *session_; }

private:
    static inline std::unique_ptr<WestonSession> session_;
};

TEST_F(OnWayland, TheFirstPictureAndTheNotesShowWithoutAnyInput) {
    ProgramFolder folder;
    folder.add_program();
    folder.add_test_video(QString::fromLatin1(intra_video.name));
    folder.write_file(QStringLiteral("video_notes.htm"), marked_notes());
    const WaylandProgram program(session(), folder);

    std::optional<FoundPicture> picture;
    int marked = 0;
    const bool shown = wait_until(
        [&] {
            const QImage screen = session().screenshot();
            picture = find_numbered_picture(screen);
            marked = count_pixels(screen, notes_mark);
            return !program.running() || (picture && marked >= notes_mark_pixels);
        },
        60s);
    ASSERT_TRUE(program.running()) << program.log().toStdString();
    EXPECT_TRUE(shown) << "picture " << (picture ? "found" : "not found") << ", " << marked
                       << " pixels of the notes' mark; program output:\n"
                       << program.log().toStdString();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame, 0);

    // Where the compositor places windows, the program's own placement gives way without a
    // word: Qt's Wayland platform has nothing to warn about.
    static const QRegularExpression platform_warning(QStringLiteral("qt\\.qpa|Wayland does not"));
    EXPECT_FALSE(program.log().contains(platform_warning)) << program.log().toStdString();
}

} // namespace
} // namespace quillon::testing
