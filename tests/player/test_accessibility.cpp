// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive tools see of the two windows through Qt's accessibility interface: every
// control has a name and a description, the bullet buttons say what they do, the slider says
// its frame, the notes viewer exposes its text, and the captions and the status line are
// the names by which their changes are announced.

#include "app/flow.h"
#include "notes/notes_window.h"
#include "platform/html_viewer.h"
#include "platform/messages.h"
#include "player/player_window.h"
#include "player/transport_button.h"
#include "support/scripted_video.h"
#include "support/tutorial_folder.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <gtest/gtest.h>
#include <memory>

using namespace quillon;
using quillon::testing::ScriptedVideo;
using quillon::testing::TemporaryTutorial;

namespace {

// Builds the whole program flow on a scripted video and a temporary tutorial, then asks Qt's
// accessibility layer what it would tell an assistive tool. Setup leaves the video open and paused
// at frame 0, and each test starts from there. Tests that need another state script a position or
// start playing, then tick the video so that the change reaches the windows before they read the
// names and descriptions again.
class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        // Both pages are written before the flow is built on this folder.
        folder.write("video_no_codec.htm", "<html><body><p>Opening the video...</p></body></html>");
        folder.write("video_notes.htm",
                     "<html><body><h2><a name=\"00000_0\">Start here</a></h2>"
                     "<p>Open the <a href=\"#00150_a\">spreadsheet</a>.</p>"
                     "<h2><a name=\"00150_a\">Type a formula</a></h2></body></html>");
        // A video of 1000 frames numbers them 0 to 999, hence the "of 999" the slider test
        // expects.
        video.will_open(1000);
        // Messages now end in functions that do nothing, and the one that has to answer returns
        // false, so no test waits for a person.
        set_message_hooks({[](const QString&) {}, [](const QString&) { return false; },
                           [](const QString&) {
                           }});
        // As the program does, before any window exists.
        QAccessible::installFactory(accessible_player_window);
        // release() below gives up ownership, so the fixture must not delete the widget itself.
        auto picture = std::make_unique<QWidget>();
        flow = std::make_unique<Flow>(video, picture.release(), folder.path(), nullptr);
        form = &flow->player_window();
        notes = &flow->notes_window();
        form->show();
        QApplication::processEvents();
        // Showing the window may already have brought the windows to the ready state while events
        // were processed. Activation is called by hand only when it has not, so startup is not run
        // a second time.
        if (!flow->state().windows_ready)
            form->FormActivate();
        video.tick();
    }
    void TearDown() override {
        // The windows go first, while the factory, the hooks, the video and the folder still
        // exist. Factory and hooks are global to the process and would otherwise carry over into
        // later tests.
        flow.reset();
        QAccessible::removeFactory(accessible_player_window);
        set_default_message_hooks_for_tests();
    }

    TemporaryTutorial folder;
    ScriptedVideo video;
    std::unique_ptr<Flow> flow;
    // Both pointers borrow windows that belong to the flow and dangle once it is reset.
    PlayerWindow* form = nullptr;
    NotesWindow* notes = nullptr;
};

QString text_of(QWidget& widget, QAccessible::Text kind) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
    // Without an interface the text is empty, so a comparison with the expected name fails instead
    // of crashing.
    return interface ? interface->text(kind) : QString();
}

// Every widget in the tree of the window that assistive tools can reach, with its role.
void collect(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& found) {
    // Walks depth first and adds a parent before its children; the node it starts from is not
    // added. The interfaces belong to Qt, so nobody deletes them here.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        found.push_back(child);
        collect(child, found);
    }
}

TEST_F(Accessibility, EveryControlOfBothWindowsHasANameAndADescription) {
    std::vector<QAccessibleInterface*> nodes;
    collect(QAccessible::queryAccessibleInterface(form), nodes);
    std::vector<QWidget*> seen;
    for (QAccessibleInterface* node : nodes) {
        // The cast also gives null for a node that has no object.
        QWidget* widget = qobject_cast<QWidget*>(node->object());
        if (!widget)
            continue; // scroll bars' parts and the like
        // Noted before containers are skipped, so the list shows what can be reached, whether or
        // not its texts are checked. The notes window is exempt from that skip because it needs a
        // name of its own.
        seen.push_back(widget);
        // Plain containers group controls; they are no control themselves.
        if (node->role() == QAccessible::Client && node->childCount() > 0 && widget != notes)
            continue;
        const std::string what = widget->metaObject()->className() + std::string(" ") +
                                 widget->objectName().toStdString() + " role " +
                                 std::to_string(node->role());
        // Trimmed, because a name made of spaces tells the user nothing.
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << what;
        EXPECT_FALSE(node->text(QAccessible::Description).trimmed().isEmpty()) << what;
    }
    // The loop above checks only what it finds, so a control missing from the tree would pass
    // unnoticed without this list.
    for (QWidget* control : std::initializer_list<QWidget*>{
             &form->play_button(), &form->jump_button(), &form->reset_button(),
             &form->options_button(), &form->notes_button(), &form->help_button(),
             &form->position_trackbar(), &form->dummy_trackbar(), &form->status_bar(),
             &form->active_movie(), notes, &notes->html_view(), &notes->bottom_statusbar()})
        EXPECT_NE(std::find(seen.begin(), seen.end(), control), seen.end())
            << control->metaObject()->className() << " is not in the accessible tree";
}

TEST_F(Accessibility, ThePlayerWindowIsAWindowNamedByItsCaption) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "    Quillon  video  -  paused  at  frame  0");
    // For a widget other than the player window the factory returns null, which lets Qt try its
    // other factories.
    EXPECT_EQ(accessible_player_window("QWidget", &form->status_bar()), nullptr);
}

TEST_F(Accessibility, ButtonsSayWhatTheyDo) {
    struct Case {
        // A reference, since widgets cannot be copied.
        TransportButton& button;
        QString name;
    };
    for (const Case& c : {Case{form->play_button(), "play or pause"},
                          Case{form->jump_button(), "jump to next note"},
                          Case{form->reset_button(), "first or final frame"},
                          Case{form->options_button(), "options"},
                          Case{form->notes_button(), "notes"}, Case{form->help_button(), "help"}})
        EXPECT_EQ(text_of(c.button, QAccessible::Name), c.name);
    // Only the key's name is required; the rest of the description may change freely.
    EXPECT_TRUE(text_of(form->jump_button(), QAccessible::Description).contains("Insert"));
}

TEST_F(Accessibility, TheSliderSaysItsFrame) {
    EXPECT_EQ(text_of(form->position_trackbar(), QAccessible::Name), "position");
    EXPECT_EQ(text_of(form->position_trackbar(), QAccessible::Description), "frame 0 of 999");
    // The scripted position reaches the slider with the next tick, not at once.
    video.script_position(150);
    video.tick();
    EXPECT_EQ(text_of(form->position_trackbar(), QAccessible::Description), "frame 150 of 999");
}

TEST_F(Accessibility, TheNotesViewerExposesItsText) {
    QAccessibleInterface* viewer = QAccessible::queryAccessibleInterface(&notes->html_view());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->text(QAccessible::Name), "notes");
    QAccessibleTextInterface* text = viewer->textInterface();
    ASSERT_TRUE(text);
    // The character count serves as the end offset, so this reads the whole document.
    const QString all = text->text(0, text->characterCount());
    EXPECT_TRUE(all.contains("Start here")) << all.toStdString();
    // The link splits this sentence in the HTML; the tool must still get it in one piece.
    EXPECT_TRUE(all.contains("Open the spreadsheet.")) << all.toStdString();
    EXPECT_TRUE(all.contains("Type a formula")) << all.toStdString();
}

// Qt sends a name change to assistive tools when a name changes; the offscreen platform has
// no accessibility bridge, so the AT-SPI test of the running program watches the events.
TEST_F(Accessibility, CaptionAndStatusLineAreTheNamesTheyAnnounceBy) {
    // Kept from before playing starts, to prove further down that the name really changed.
    const QString paused_status = text_of(form->status_bar(), QAccessible::Name);
    flow->controller().play();
    video.tick();
    // Frame 20 lies between the notes at 0 and 150, so the video is still playing when the
    // captions are read.
    video.script_position(20);
    video.tick();
    EXPECT_EQ(text_of(*form, QAccessible::Name), "    Quillon  video  -  playing");
    EXPECT_EQ(text_of(*notes, QAccessible::Name), " notes");
    EXPECT_EQ(text_of(form->status_bar(), QAccessible::Name), form->status_bar().text());
    EXPECT_NE(text_of(form->status_bar(), QAccessible::Name), paused_status);
    // The space after the number keeps "frame 200" from matching.
    EXPECT_TRUE(text_of(form->status_bar(), QAccessible::Name).startsWith("frame 20 "));
}

} // namespace
