// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The author mode on the whole player, driven through a scripted video component: the
// anchor name of the frame shown, its copy key, going to a frame by number, and notes that
// reload as they are saved (in place or by rename, half written too) at the same frame and
// reading place, with the checker's problems in the authors' log.

#include "app/author_mode.h"
#include "app/flow.h"
#include "notes/notes_window.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/scripted_video.h"
#include "support/tutorial_folder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace quillon;
using quillon::testing::LogCapture;
using quillon::testing::ScriptedVideo;
using quillon::testing::TemporaryTutorial;
using quillon::testing::wait_until;

namespace {

TEST(NewAnchorName, TheFrameInFiveDigitsAndTheFirstFreeSuffix) {
    QStringList a_to_z;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        a_to_z << QStringLiteral("00150_") + QChar(letter);
    struct Case {
        std::int64_t frame;
        QStringList taken;
        QString name;
    };
    const Case cases[] = {
        {0, {}, "00000_0"},
        {0, {"00000_0"}, "00000_a"},
        {150, {"00000_0", "00150_A", "00150_b"}, "00150_c"}, // without regard to case
        {150, a_to_z, "00150_1"},
        {150, a_to_z + QStringList{"00150_1"}, "00150_2"},
        {7, {"00150_a"}, "00007_a"},
        {99999, {}, "99999_a"},
        {100000, {}, ""},
        {-1, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(new_anchor_name(c.frame, c.taken), c.name) << c.frame;
}

const QStringList notes_anchors = {"00000_0", "00150_a", "00150_b", "00400_x"};

class AuthorModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("video_no_codec.htm", "<html><body><p>Opening the video...</p></body></html>");
        folder.write("video_notes.htm", TemporaryTutorial::notes_page(notes_anchors));
        folder.write("video_help.htm", "<html><body>Help</body></html>");
        video.will_open(1000);
        set_message_hooks({[this](const QString& text) { messages << text; },
                           [](const QString&) { return false; },
                           [this](const QString& text) {
                               messages << text;
                           }});
        flow = std::make_unique<Flow>(video, new QWidget, folder.path(), nullptr);
        author = std::make_unique<AuthorMode>(*flow, folder.path());
        PlayerWindow& form = flow->player_window();
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (!flow->state().windows_ready)
            form.FormActivate();
        video.tick();
        ASSERT_TRUE(flow->controller().video_open());
    }

    void TearDown() override {
        author.reset();
        flow.reset();
        set_default_message_hooks_for_tests();
    }

    void show_frame(std::uint32_t frame) {
        video.script_position(frame);
        video.tick();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &flow->player_window(), key, modifiers);
    }

    HtmlViewer& viewer() { return flow->notes_window().html_view(); }

    // Saves the notes as an editor that writes a new file and renames it over the old one.
    void save_by_rename(const QByteArray& content) {
        folder.write("video_notes.htm.new", content);
        ASSERT_TRUE(std::rename(QFile::encodeName(folder.path() + "video_notes.htm.new"),
                                QFile::encodeName(folder.path() + "video_notes.htm")) == 0);
    }

    TemporaryTutorial folder;
    ScriptedVideo video;
    std::unique_ptr<Flow> flow;
    std::unique_ptr<AuthorMode> author;
    QStringList messages;
};

TEST_F(AuthorModeTest, TheCopyKeyPutsTheAnchorOfTheShownFrameOnTheClipboard) {
    EXPECT_EQ(author->anchor_label().text(), "anchor  00000_a");
    show_frame(150);
    EXPECT_EQ(author->anchor_label().text(), "anchor  00150_c");
    QGuiApplication::clipboard()->setText("old");
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "<a name=\"00150_c\"></a>");
    EXPECT_EQ(author->anchor_label().text(), "copied  00150_c");
    show_frame(151);
    EXPECT_EQ(author->anchor_label().text(), "anchor  00151_a");
    // Ctrl+C keeps its meaning: it copies the notes' selection, not an anchor.
    QGuiApplication::clipboard()->setText("old");
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "old");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(AuthorModeTest, GoToFrameAsksForTheNumberAndSeeksThere) {
    show_frame(150);
    bool asked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        asked = true;
        EXPECT_EQ(dialog->intValue(), 150);
        EXPECT_EQ(dialog->intMaximum(), 999);
        dialog->setIntValue(400);
        dialog->accept();
    });
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    ASSERT_FALSE(video.seeks.empty());
    EXPECT_EQ(video.seeks.back(), 400u);
}

TEST_F(AuthorModeTest, SavedNotesReloadAtTheSameFrameAndReadingPlaceAndRebuildTheStops) {
    show_frame(150);
    viewer().set_scroll_offset(200);
    const int offset = viewer().scroll_offset();
    ASSERT_GT(offset, 0);
    const std::size_t seeks = video.seeks.size();
    LogCapture log;

    // In place, as an editor that rewrites the file.
    QByteArray page = TemporaryTutorial::notes_page(notes_anchors + QStringList{"00300_a"});
    page.replace("</body>", "<p>REWRITTEN <a href=\"#00777_z\">nowhere</a></p></body>");
    folder.write("video_notes.htm", page);
    ASSERT_TRUE(wait_until([&] { return viewer().toPlainText().contains("REWRITTEN"); }, 5000));
    EXPECT_EQ(viewer().scroll_offset(), offset);
    EXPECT_EQ(flow->controller().current_frame(), 150);
    EXPECT_EQ(video.seeks.size(), seeks);
    EXPECT_EQ(flow->note_index().size(), 5);
    EXPECT_TRUE(log.contains(folder.path() + "video_notes.htm:")) << log.all();
    EXPECT_TRUE(log.contains("00777_z")) << log.all();

    // Half written: what arrived so far is read, nothing breaks, and the rest follows.
    folder.write("video_notes.htm", page.left(page.size() / 3));
    ASSERT_TRUE(wait_until([&] { return !viewer().toPlainText().contains("REWRITTEN"); }, 5000));
    // By rename, as most editors save.
    save_by_rename(TemporaryTutorial::notes_page(notes_anchors + QStringList{"00300_a", "00500_a"})
                       .replace("</body>", "<p>RENAMED</p></body>"));
    ASSERT_TRUE(wait_until([&] { return viewer().toPlainText().contains("RENAMED"); }, 5000));
    EXPECT_EQ(viewer().scroll_offset(), offset);
    EXPECT_EQ(flow->note_index().size(), 6);
    EXPECT_EQ(video.seeks.size(), seeks);
    // The new stops work at once: past frame 150's second note, the next is the new one
    // at 300.
    flow->controller().jump_to_next_note();
    EXPECT_EQ(video.seeks.size(), seeks);
    flow->controller().jump_to_next_note();
    ASSERT_FALSE(video.seeks.empty());
    EXPECT_EQ(video.seeks.back(), 300u);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(AuthorModeTest, AnotherPageShownReloadsInPlaceAndTheStopsFollowTheNotes) {
    folder.write("page.htm", "<html><body><p>FIRST</p></body></html>");
    flow->notes_window().load_notes_page("page.htm");
    QTest::qWait(100);
    folder.write("page.htm", "<html><body><p>SECOND</p></body></html>");
    ASSERT_TRUE(wait_until([&] { return viewer().toPlainText().contains("SECOND"); }, 5000));

    // The notes change while another page is shown: the page stays, the stops follow.
    save_by_rename(TemporaryTutorial::notes_page(notes_anchors + QStringList{"00300_a"}));
    ASSERT_TRUE(wait_until([&] { return flow->note_index().size() == 5; }, 5000));
    EXPECT_TRUE(viewer().toPlainText().contains("SECOND"));
    // A page that goes away leaves the page shown as it was, without a box.
    folder.remove("page.htm");
    QTest::qWait(2 * NotesReloader::settle_time.count());
    EXPECT_TRUE(viewer().toPlainText().contains("SECOND"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
