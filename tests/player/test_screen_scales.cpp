// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Moves between screens of other scales (screens.cmake: three offscreen screens of the same
// 1600x1000 logical size at 100 %, 200 % and 150 %): the player window is placed and laid
// out again for the new screen, and the real video component draws the picture again in the
// new screen's own pixels.

#include "app/flow.h"
#include "notes/notes_window.h"
#include "platform/messages.h"
#include "platform/mpv_video.h"
#include "player/player_window.h"
#include "support/event_loop.h"
#include "support/frame_code.h"
#include "support/scripted_video.h"
#include "support/tutorial_folder.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

#include <memory>

using namespace quillon;
using quillon::testing::ScriptedVideo;
using quillon::testing::TemporaryTutorial;
using quillon::testing::wait_until;

namespace {

QScreen* screen_at(double scale) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == scale)
            return screen;
    }
    return nullptr;
}

// The screens as screens.cmake sets them up, or a failure that says what is missing.
::testing::AssertionResult screens_ready() {
    for (double scale : {1.0, 1.5, 2.0}) {
        const QScreen* screen = screen_at(scale);
        if (!screen)
            return ::testing::AssertionFailure() << "no offscreen screen at scale " << scale;
        if (screen->availableGeometry().size() != QSize(1600, 1000))
            return ::testing::AssertionFailure() << "the screen at scale " << scale << " is "
                                                 << screen->availableGeometry().width() << "x"
                                                 << screen->availableGeometry().height();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// On a 200 % screen the window keeps its place and layout in the desktop's own units: 4
// pixels in from the screen's left, as wide as its work area less 8, the designed client
// height, the video box across the window and the notes window at its distance from the
// right edge (not half of each, as the window's old size in device pixels would give), with
// the window manager's frame as it measures on the new screen.
TEST(ScreenScales, PlayerWindowMovedToAScaledScreenIsPlacedAndLaidOutAgain) {
    ASSERT_TRUE(screens_ready());
    TemporaryTutorial folder;
    folder.write("video_no_codec.htm", "<html><body><p>Opening the video...</p></body></html>");
    folder.write("video_notes.htm", TemporaryTutorial::notes_page({"00000_0", "00150_a"}));
    ScriptedVideo video;
    video.will_open(1000);
    QStringList errors;
    set_message_hooks({[](const QString&) {}, [](const QString&) { return false; },
                       [&errors](const QString& text) {
                           errors << text;
                       }});
    auto picture = std::make_unique<QWidget>();
    auto flow = std::make_unique<Flow>(video, picture.release(), folder.path(), nullptr);
    PlayerWindow& form = flow->player_window();
    NotesWindow& notes = flow->notes_window();
    form.setScreen(screen_at(1.0));
    form.show();
    QApplication::processEvents();
    if (!flow->state().windows_ready && errors.isEmpty())
        form.FormActivate();
    video.tick();
    QApplication::processEvents();

    const QRect on_plain = form.frameGeometry();
    const QSize client = form.size();
    const int notes_gap = form.width() - (notes.x() + notes.width());
    const QRect notes_size = notes.geometry();
    ASSERT_EQ(on_plain.width(), 1600 - 8);

    for (double scale : {2.0, 1.5}) {
        SCOPED_TRACE(scale);
        QScreen* target = screen_at(scale);
        const QRect area = target->availableGeometry();
        // The platform gives the window to the screen its centre is on: its top-left corner is
        // still on the screen it comes from.
        form.move(area.left() - form.frameGeometry().width() / 2 + 50, form.y());
        QApplication::processEvents();
        form.windowHandle()->setScreen(target);
        EXPECT_TRUE(wait_until(
            [&] {
                return form.screen() == target && form.frameGeometry().left() == area.left() + 4 &&
                       form.frameGeometry().width() == area.width() - 8;
            },
            2000))
            << "outer geometry " << form.frameGeometry().x() << "," << form.frameGeometry().y()
            << " " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
        EXPECT_EQ(form.height(), client.height());
        EXPECT_EQ(form.movie_scrollbox().width(), form.width());
        EXPECT_EQ(notes.x() + notes.width(), form.width() - notes_gap);
        EXPECT_EQ(notes.size(), notes_size.size());
        EXPECT_DOUBLE_EQ(form.devicePixelRatioF(), scale);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    flow.reset();
    set_default_message_hooks_for_tests();
}

// The real video component, paused on a picture of lines one pixel wide, follows its window
// from screen to screen: at 150 % the picture is drawn again by mpv at the size it takes on
// the screen and lands on the screen pixel for pixel; at 200 % it is drawn at its own size
// and every pixel becomes exactly two by two screen pixels; back at 100 % it is the
// picture's own pixels again.
TEST(ScreenScales, VideoDrawsThePictureAgainForTheScaleOfItsNewScreen) {
    ASSERT_TRUE(screens_ready());
    MpvVideo video;
    video.resize(700, 450);
    video.setScreen(screen_at(1.0));
    video.show();
    video.set_file_name(quillon::testing::test_video("lines.avi"));
    video.open();
    ASSERT_TRUE(wait_until([&] { return video.open_state() == OpenState::open; }))
        << "lines.avi did not open";
    const QSize own(640, 400);
    ASSERT_TRUE(wait_until([&] { return video.picture().size() == own; }));
    // A copy: the component draws into a buffer of its own, which it replaces at other sizes.
    const QImage own_picture = video.picture().convertToFormat(QImage::Format_RGB32).copy();
    ASSERT_EQ(quillon::testing::read_frame_number(own_picture), 0);

    // The widget as it is painted at its screen's scale, in device pixels.
    const auto painted = [&video] {
        QPixmap pixmap = video.grab();
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    };

    struct Step {
        double scale;
        QSize drawn; // the size mpv draws the picture at
    };
    const Step steps[] = {{1.5, {960, 600}}, {2.0, own}, {1.0, own}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scale);
        video.windowHandle()->setScreen(screen_at(step.scale));
        ASSERT_TRUE(wait_until(
            [&] {
                return video.devicePixelRatioF() == step.scale &&
                       video.picture().size() == step.drawn;
            },
            2000))
            << "the picture stays drawn at " << video.picture().width() << "x"
            << video.picture().height();
        const QImage picture = video.picture().convertToFormat(QImage::Format_RGB32).copy();
        EXPECT_EQ(quillon::testing::read_frame_number(picture.scaled(own)), 0);
        const QImage shot = painted();
        ASSERT_EQ(shot.size(), (QSizeF(video.size()) * step.scale).toSize());
        // Every screen pixel of the picture: the drawn pixel it stands on.
        const int repeat = step.drawn == own ? int(step.scale) : 1;
        int wrong = 0;
        for (int y = 0; y < step.drawn.height() * repeat; ++y)
            for (int x = 0; x < step.drawn.width() * repeat; ++x)
                wrong += shot.pixel(x, y) != picture.pixel(x / repeat, y / repeat);
        EXPECT_EQ(wrong, 0) << "screen pixels that are not the drawn picture's";
        // Drawn at its own size again, it is the picture first drawn, pixel for pixel.
        if (step.drawn == own) {
            EXPECT_EQ(picture, own_picture);
        }
    }
}
