// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows drawn under a light and under dark desktop palettes: every text stands out
// from what is behind it by a contrast of at least 4.5:1, measured on the drawn pixels (the
// colours the program fixes and those it takes from the palette meet only there).

#include "app/flow.h"
#include "notes/notes_window.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "player/player_window.h"
#include "player/transport_button.h"
#include "support/contrast.h"
#include "support/scripted_video.h"
#include "support/tutorial_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>
#include <memory>

using namespace quillon;
using namespace quillon::testing;

namespace {

constexpr double least_contrast = 4.5;

// The lines of a page: bands of rows with anything on them but the page's background.
std::vector<QRect> text_lines(const QImage& image, const QRect& area) {
    const QRgb background = read_text(image, area).background;
    std::vector<QRect> lines;
    int top = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        bool ink = false;
        for (int x = area.left(); y <= area.bottom() && x <= area.right() && !ink; ++x)
            ink = contrast(image.pixel(x, y) | 0xff000000u, background) > 1.1;
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0) {
            lines.emplace_back(area.left(), top, area.width(), y - top);
            top = -1;
        }
    }
    return lines;
}

QPalette palette_of(std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles,
                    const QColor& disabled_text) {
    QPalette palette = QApplication::style()->standardPalette();
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled_text);
    return palette;
}

struct NamedPalette {
    const char* name;
    QPalette palette;
};

// The style's own light palette, the palette Qt's GTK theme takes from Adwaita:dark, and the
// dark Fusion palette that qt6ct and many guides set.
std::vector<NamedPalette> desktop_palettes() {
    return {
        {"light (the style's own)", QApplication::style()->standardPalette()},
        {"Adwaita:dark through GTK",
         palette_of({{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                     {QPalette::WindowText, QColor(0xee, 0xee, 0xec)},
                     {QPalette::Base, QColor(0x2d, 0x2d, 0x2d)},
                     {QPalette::AlternateBase, QColor(0x35, 0x35, 0x35)},
                     {QPalette::Text, QColor(0xee, 0xee, 0xec)},
                     {QPalette::Button, QColor(0x3a, 0x3a, 0x3a)},
                     {QPalette::ButtonText, QColor(0xee, 0xee, 0xec)},
                     {QPalette::Highlight, QColor(0x15, 0x53, 0x9e)},
                     {QPalette::HighlightedText, Qt::white},
                     {QPalette::Link, QColor(0x35, 0x84, 0xe4)},
                     {QPalette::LinkVisited, QColor(0x1b, 0x6a, 0xcb)}},
                    QColor(0x91, 0x91, 0x90))},
        {"dark Fusion (qt6ct)", palette_of({{QPalette::Window, QColor(53, 53, 53)},
                                            {QPalette::WindowText, Qt::white},
                                            {QPalette::Base, QColor(42, 42, 42)},
                                            {QPalette::AlternateBase, QColor(66, 66, 66)},
                                            {QPalette::Text, Qt::white},
                                            {QPalette::Button, QColor(53, 53, 53)},
                                            {QPalette::ButtonText, Qt::white},
                                            {QPalette::Highlight, QColor(42, 130, 218)},
                                            {QPalette::HighlightedText, Qt::white},
                                            {QPalette::Link, QColor(42, 130, 218)},
                                            {QPalette::LinkVisited, QColor(128, 128, 255)}},
                                           QColor(127, 127, 127))},
    };
}

// A note with a heading, plain text and a link, as every notes page has.
QByteArray notes_with_a_link() {
    return "<html><head><meta charset=\"utf-8\"></head><body>\n"
           "<h3><a name=\"00000_0\">The first note</a></h3>\n"
           "<p>Plain text of the first note.</p>\n"
           "<p><a href=\"#00150_a\">A link to the next note</a></p>\n"
           "<h3><a name=\"00150_a\">The next note</a></h3>\n"
           "<p>Its text.</p>\n"
           "</body></html>\n";
}

class WindowContrast : public ::testing::Test {
protected:
    void SetUp() override {
        original_ = QApplication::palette();
        folder.write("video_no_codec.htm", "<html><body><p>Opening the video...</p></body></html>");
        folder.write("video_notes.htm", notes_with_a_link());
    }
    void TearDown() override {
        flow_.reset();
        QApplication::setPalette(original_);
    }

    // Both windows under palette, a video open and paused at its first frame.
    Flow& open_under(const QPalette& palette) {
        flow_.reset();
        QApplication::setPalette(palette);
        video_ = std::make_unique<ScriptedVideo>();
        video_->will_open(1000);
        auto picture = std::make_unique<QWidget>();
        flow_ = std::make_unique<Flow>(*video_, picture.release(), folder.path(), nullptr);
        flow_->player_window().show();
        settle();
        video_->tick();
        settle();
        return *flow_;
    }

    void play() {
        flow_->controller().play();
        video_->tick();
        settle();
    }

    static void settle() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Every text of the player window and of the notes window inside it, as drawn.
    static void expect_every_text_readable(PlayerWindow& form, NotesWindow& notes) {
        const QImage shot = form.grab().toImage();
        const auto area_of = [&](const QWidget& widget, int inset = 0) {
            return QRect(widget.mapTo(&form, QPoint(0, 0)), widget.size())
                .adjusted(inset, inset, -inset, -inset)
                .intersected(shot.rect());
        };
        int texts = 0;
        const auto expect_readable = [&](const QRect& area, const std::string& what) {
            const TextReading reading = read_text(shot, area);
            if (reading.ratio == 1.0)
                return; // nothing written there
            ++texts;
            EXPECT_GE(reading.ratio, least_contrast) << what << ": " << describe(reading);
        };
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                expect_readable(area_of(*label), "label \"" + label->text().toStdString() + "\"");
        // Inside the button's face, clear of its frame.
        for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty())
                expect_readable(area_of(*button, 3),
                                "button \"" + button->text().toStdString() + "\"");
        if (notes.isVisible()) {
            const QRect page = area_of(*notes.html_view().viewport());
            const std::vector<QRect> lines = text_lines(shot, page);
            EXPECT_GE(lines.size(), 5u) << "the notes page shows too few lines";
            for (const QRect& line : lines)
                expect_readable(line, "notes line at y " + std::to_string(line.top()));
        }
        // The six buttons and the status line, and the notes' caption and status line.
        EXPECT_GE(texts, notes.isVisible() ? 9 : 7) << "texts missing from the windows";
    }

    TemporaryTutorial folder;

private:
    QPalette original_;
    std::unique_ptr<ScriptedVideo> video_;
    std::unique_ptr<Flow> flow_;
};

TEST_F(WindowContrast, EveryTextStandsOutPausedAndPlaying) {
    for (const NamedPalette& desktop : desktop_palettes()) {
        SCOPED_TRACE(desktop.name);
        Flow& flow = open_under(desktop.palette);
        PlayerWindow& form = flow.player_window();
        ASSERT_TRUE(form.play_button().isEnabled()) << "the video did not open";
        expect_every_text_readable(form, flow.notes_window());

        play();
        ASSERT_EQ(form.windowTitle(), "    Quillon  video  -  playing");
        expect_every_text_readable(form, flow.notes_window());
    }
}

// Where the palette is light, the light look stays as it was designed: black on the button
// face, black on yellow while playing, and the notes' blue links and black text on light cyan.
TEST_F(WindowContrast, TheLightLookStaysAsDesigned) {
    const QPalette light = QApplication::style()->standardPalette();
    Flow& flow = open_under(light);
    PlayerWindow& form = flow.player_window();
    const QImage shot = form.grab().toImage();
    const QLabel& status = form.status_bar();
    const TextReading paused =
        read_text(shot, QRect(status.mapTo(&form, QPoint(0, 0)), status.size()));
    EXPECT_EQ(QColor(paused.background), light.color(QPalette::Button)) << describe(paused);
    EXPECT_EQ(QColor(paused.text), QColor(Qt::black)) << describe(paused);

    const QRect page(flow.notes_window().html_view().viewport()->mapTo(&form, QPoint(0, 0)),
                     flow.notes_window().html_view().viewport()->size());
    const std::vector<QRect> lines = text_lines(shot, page);
    ASSERT_GE(lines.size(), 3u);
    const TextReading plain = read_text(shot, lines[1]);
    const TextReading link = read_text(shot, lines[2]);
    EXPECT_EQ(QColor(plain.background), HtmlViewer::default_background()) << describe(plain);
    EXPECT_EQ(QColor(plain.text), QColor(Qt::black)) << describe(plain);
    EXPECT_EQ(QColor(link.text), QColor(Qt::blue)) << describe(link);

    play();
    const QImage playing_shot = form.grab().toImage();
    const TextReading playing =
        read_text(playing_shot, QRect(status.mapTo(&form, QPoint(0, 0)), status.size()));
    EXPECT_EQ(QColor(playing.background), QColor(Qt::yellow)) << describe(playing);
    EXPECT_EQ(QColor(playing.text), QColor(Qt::black)) << describe(playing);
}

} // namespace
