// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/options_menu.h"
#include "platform/errors.h"
#include "platform/messages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

using namespace quillon;
using Log = std::vector<std::string>;

namespace {

// The menu's actions and the playback commands it reaches, recorded in one log.
class RecordingMenuActions : public OptionsMenuActions, public PlaybackCommands {
public:
    // The settings that playback keeps the rate in, as the playback controller does.
    explicit RecordingMenuActions(PlayerSettings& settings) : settings_(settings) {}

    // Calls from both interfaces land here in the order they arrive, so a test can compare a
    // playback command with a menu action. The getters add no line.
    Log log;
    // Holds the full text of the last about box, since the log line for it carries only the call's
    // name.
    QString about;

    void pause() override { log.push_back("pause"); }
    void play() override { log.push_back("play"); }
    // The frame number is dropped, so the log shows that a seek happened but not where it went.
    void seek_to_frame(std::int64_t) override { log.push_back("seek_to_frame"); }
    void rebuild_note_index(std::string_view) override { log.push_back("rebuild_note_index"); }
    void show_help_page() override { log.push_back("show_help_page"); }
    void show_options_menu() override { log.push_back("show_options_menu"); }
    void toggle_notes_window() override { log.push_back("toggle_notes_window"); }
    int notes_scroll_offset() const override { return 0; }
    void set_notes_scroll_offset(int) override { log.push_back("set_notes_scroll_offset"); }
    int notes_scroll_step() const override { return 0; }
    void select_all_notes() override { log.push_back("select_all_notes"); }
    // The two directions get separate names, so an expected log tells showing from hiding without
    // an argument to compare.
    void set_notes_window_visible(bool visible) override {
        log.push_back(visible ? "show_notes_window" : "hide_notes_window");
    }
    // What the player side asks of the notes window; the menu asks none of it.
    QWidget& pane_widget() override { return pane_; }
    void set_notes_caption(const std::string&) override { log.push_back("set_notes_caption"); }
    void load_no_codec_page() override { log.push_back("load_no_codec_page"); }
    std::string load_notes_document() override {
        log.push_back("load_notes_document");
        return {};
    }
    void scroll_notes_to_anchor(const std::string&) override {
        log.push_back("scroll_notes_to_anchor");
    }
    void open_notes_in_browser() override { log.push_back("open_notes_in_browser"); }
    void reload_notes() override { log.push_back("reload_notes"); }
    void print_notes() override { log.push_back("print_notes"); }
    void printer_setup() override { log.push_back("printer_setup"); }
    void copy_selection() override { log.push_back("copy_selection"); }
    void copy_all_text() override { log.push_back("copy_all_text"); }
    void increase_text_size() override { log.push_back("increase_text_size"); }
    void reduce_text_size() override { log.push_back("reduce_text_size"); }
    // The step is part of the line: 32 is logged as "set_scroll_step 32", which lets the tests
    // tell the three scroll entries apart.
    void set_scroll_step(int pixels) override {
        log.push_back("set_scroll_step " + std::to_string(pixels));
    }
    void swap_to_camplayer() override { log.push_back("swap_to_camplayer"); }
    void show_about_text(const QString& text) override {
        log.push_back("show_about_text");
        about = text;
    }
    // std::to_string prints a double with six decimals, so 0.25 is logged as "set_playback_rate
    // 0.250000" and expected logs must be written that way. The rate also goes into the settings
    // object, where the tests read it back after a click.
    void set_playback_rate(double rate) override {
        log.push_back("set_playback_rate " + std::to_string(rate));
        settings_.playback_rate = rate;
    }

private:
    // A reference to the caller's settings, which must outlive this object. Rates written here are
    // therefore visible in the same object that the menu was given.
    PlayerSettings& settings_;
    // A real widget, so a QApplication must exist before this class is constructed.
    QWidget pane_;
};

// The order of the members matters: the recorder keeps a reference to the settings, and the menu
// is built from both, so each comes after what it needs and is destroyed before it. The one
// recorder is passed for both of the menu's first two arguments, which puts playback commands and
// menu actions in a single log.
struct OptionsMenuTest : ::testing::Test {
    PlayerSettings settings;
    RecordingMenuActions actions{settings};
    OptionsMenu menu{actions, actions, settings};

    // Looks an entry up by its object name, not its caption. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value; the message names the entry that
    // was not found.
    QAction* entry(const char* name) {
        QAction* action = menu.entry(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // A click as the menu makes it: Qt flips a checkable entry before the handler runs.
    Log click(const char* name) {
        // Earlier lines are dropped first, so the returned copy holds what this click caused and
        // nothing from clicks before it.
        actions.log.clear();
        entry(name)->trigger();
        return actions.log;
    }
    bool checked(const char* name) { return entry(name)->isChecked(); }
};

// The entries of one menu level in order; "-" for a separator, "[x]"/"[ ]" for check
// marks, "<disabled>" for a label, ">" for a submenu.
std::vector<std::string> describe(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        // A separator has no caption or mark to describe. It must also have no object name, so
        // that no lookup by name can land on one.
        if (action->isSeparator()) {
            EXPECT_TRUE(action->objectName().isEmpty());
            lines.push_back("-");
            continue;
        }
        // A line starts as the name and the quoted caption, and the suffixes follow in a fixed
        // order: submenu, mark, disabled. The gentle scroll entry becomes:
        // scroll_gentle_popup_entry "scroll  gentle" [x]. Expected lists must keep that order.
        std::string line =
            action->objectName().toStdString() + " \"" + action->text().toStdString() + "\"";
        if (action->menu())
            line += " >";
        if (action->isCheckable())
            line += action->isChecked() ? " [x]" : " [ ]";
        if (!action->isEnabled())
            line += " <disabled>";
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Each menu level is compared as one whole list, so an entry that is added, dropped, moved or
// reworded fails the test. The marks come from default-constructed settings, so a changed default
// shows up here too.
TEST_F(OptionsMenuTest, EntriesCaptionsAndDefaults) {
    EXPECT_EQ(menu.objectName(), QStringLiteral("help_popup_menu"));
    // The runs of blanks inside the captions are part of the expected text and are compared
    // exactly.
    const std::vector<std::string> top = {
        "help_popup_entry \"? help                                    F1\"",
        "-",
        "show_notes_popup_entry \"show  notes\"",
        "hide_notes_popup_entry \"hide  notes\"",
        "notes_options_popup_entry \"notes  options\" >",
        "-",
        "synchro_options_popup_entry \"synchronisation  options\" >",
        "spacebar_options_popup_entry \"spacebar  options\" >",
        "playback_speed_popup_entry \"video  playback  speed\" >",
        "-",
        "print_popup_entry \"print  notes\"",
        "printer_setup_popup_entry \"printer  setup ...\"",
        "-",
        "copy_selected_popup_entry \"copy  selected  text          Ctrl-C\"",
        "copy_all_popup_entry \"copy  all  text\"",
        "-",
        "text_size_popup_entry \"text  size ( now  at  100% ) :\" <disabled>",
        "increase_text_size_popup_entry \"    increase  text  size\"",
        "reduce_text_size_popup_entry \"    reduce  text  size\"",
        "-",
        "scroll_slow_popup_entry \"scroll  slow\" [ ]",
        "scroll_gentle_popup_entry \"scroll  gentle\" [x]",
        "scroll_fast_popup_entry \"scroll  fast\" [ ]",
        "-",
        "use_camplayer_menu_entry \"swap  to  basic  video  player\"",
        "-",
        "about_popup_entry \"about  Quillon  video ...\"",
    };
    EXPECT_EQ(describe(menu), top);

    struct Submenu {
        const char* name;
        std::vector<std::string> entries;
    };
    // Each list is keyed by the object name of the parent entry that opens the submenu.
    const Submenu submenus[] = {
        {"notes_options_popup_entry",
         {"stay_showing_while_playing_popup_entry \"stay  showing\" [ ]",
          "show_only_while_paused_popup_entry \"show  only  while  paused\" [x]",
          "stay_hidden_while_paused_popup_entry \"stay  hidden\" [ ]", "-",
          "show_notes_in_browser_popup_entry \"show  notes  in  browser\"", "-",
          "reload_notes_popup_entry \"reload  notes\""}},
        {"synchro_options_popup_entry",
         {"auto_scroll_popup_entry \"auto  scroll  notes\" [x]", "-",
          "pause_video_on_notes_popup_entry \"pause  video  at  each  note\" [x]"}},
        {"spacebar_options_popup_entry",
         {"space_toggle_play_popup_entry \"toggle  play - pause\" [x]",
          "space_hold_play_popup_entry \"hold  down  to  play\" [ ]"}},
        {"playback_speed_popup_entry",
         {"very_slow_popup_entry \"very  slow\" [ ]", "slow_popup_entry \"slow\" [ ]",
          "normal_speed_popup_entry \"normal\" [x]", "fast_popup_entry \"fast\" [ ]",
          "very_fast_popup_entry \"very  fast\" [ ]",
          "ultra_fast_popup_entry \"ultra  fast\" [ ]"}},
    };
    for (const Submenu& submenu : submenus) {
        const QMenu* child = entry(submenu.name)->menu();
        // This has to be an ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(child, nullptr) << submenu.name;
        EXPECT_EQ(describe(*child), submenu.entries) << submenu.name;
    }
}

// Takes each group from its first entry and then checks that it holds exactly the listed names.
TEST_F(OptionsMenuTest, RadioGroupsAreExclusivePerGroupAndCheckEntriesStandAlone) {
    const std::vector<std::vector<const char*>> groups = {
        {"scroll_slow_popup_entry", "scroll_gentle_popup_entry", "scroll_fast_popup_entry"},
        {"stay_showing_while_playing_popup_entry", "show_only_while_paused_popup_entry",
         "stay_hidden_while_paused_popup_entry"},
        {"space_toggle_play_popup_entry", "space_hold_play_popup_entry"},
        {"very_slow_popup_entry", "slow_popup_entry", "normal_speed_popup_entry",
         "fast_popup_entry", "very_fast_popup_entry", "ultra_fast_popup_entry"},
    };
    std::vector<QActionGroup*> seen;
    for (const auto& names : groups) {
        QActionGroup* group = entry(names.front())->actionGroup();
        ASSERT_NE(group, nullptr) << names.front();
        EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        // The equal size together with the membership check below rules out strangers: if the
        // three scroll names are in a group of three, nothing else can be.
        EXPECT_EQ(group->actions().size(), static_cast<qsizetype>(names.size()));
        for (const char* name : names)
            EXPECT_EQ(entry(name)->actionGroup(), group) << name;
        // No two lists may share a group, or a choice in one, such as a scroll speed, would
        // uncheck the choice in another, such as the playback speed.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), group), 0);
        seen.push_back(group);
    }
    // Without a group, Qt lets a second click uncheck the entry, which an exclusive group would
    // refuse.
    EXPECT_EQ(entry("auto_scroll_popup_entry")->actionGroup(), nullptr);
    EXPECT_EQ(entry("pause_video_on_notes_popup_entry")->actionGroup(), nullptr);
}

// Clicks every listed entry on one menu and compares the complete log, so an extra call fails as
// surely as a missing one. Settings and marks carry over from row to row; only the log starts
// afresh.
TEST_F(OptionsMenuTest, EachEntrysAction) {
    struct Case {
        const char* name;
        Log log;
    };
    // An empty expected log means that the entry reaches neither interface through a logged call.
    // The auto scroll and spacebar entries change only settings, which other tests check.
    const Case cases[] = {
        {"help_popup_entry", {"show_help_page"}},
        {"show_notes_popup_entry", {"show_notes_window"}},
        {"hide_notes_popup_entry", {"hide_notes_window"}},
        {"print_popup_entry", {"print_notes"}},
        {"printer_setup_popup_entry", {"printer_setup"}},
        {"copy_selected_popup_entry", {"copy_selection"}},
        {"copy_all_popup_entry", {"copy_all_text"}},
        {"increase_text_size_popup_entry", {"increase_text_size"}},
        {"reduce_text_size_popup_entry", {"reduce_text_size"}},
        {"scroll_slow_popup_entry", {"set_scroll_step 1"}},
        {"scroll_fast_popup_entry", {"set_scroll_step 32"}},
        {"scroll_gentle_popup_entry", {"set_scroll_step 4"}},
        {"use_camplayer_menu_entry", {"swap_to_camplayer"}},
        {"about_popup_entry", {"show_about_text"}},
        {"stay_showing_while_playing_popup_entry", {"show_notes_window"}},
        {"stay_hidden_while_paused_popup_entry", {"hide_notes_window"}},
        {"show_only_while_paused_popup_entry", {"show_notes_window"}},
        {"show_notes_in_browser_popup_entry", {"open_notes_in_browser"}},
        {"reload_notes_popup_entry", {"reload_notes"}},
        {"very_slow_popup_entry", {"set_playback_rate 0.250000"}},
        {"slow_popup_entry", {"set_playback_rate 0.500000"}},
        {"fast_popup_entry", {"set_playback_rate 1.500000"}},
        {"very_fast_popup_entry", {"set_playback_rate 2.000000"}},
        {"ultra_fast_popup_entry", {"set_playback_rate 4.000000"}},
        {"normal_speed_popup_entry", {"set_playback_rate 1.000000"}},
        {"auto_scroll_popup_entry", {}},
        {"space_hold_play_popup_entry", {}},
        {"text_size_popup_entry", {}}, // a disabled label does nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(click(c.name), c.log) << c.name;

    // The text was stored when the loop clicked the about entry, and no later row overwrites it.
    // The expected version is joined to its neighbours at compile time, so the macro has to expand
    // to a string literal. Lines are separated by "\r".
    EXPECT_TRUE(actions.about.startsWith(
        QStringLiteral("Quillon video player\rversion " QUILLON_EXPECTED_VERSION "\r")));
    // The owner notice stays; the licence is named beside it, and nothing reserves rights
    // the licence gives away.
    EXPECT_TRUE(actions.about.contains("\rQuillon video  (c) 2026 Quillon Software\r"))
        << actions.about.toStdString();
    EXPECT_TRUE(actions.about.contains("GPL-3.0-or-later")) << actions.about.toStdString();
    EXPECT_FALSE(actions.about.contains("reserved")) << actions.about.toStdString();
}

// Checks the setting and the marks together, since Qt moves the marks by itself while the setting
// changes only if the entry's handler does its part.
TEST_F(OptionsMenuTest, RadioEntriesSetTheirSettingAndStayChecked) {
    click("very_slow_popup_entry");
    EXPECT_TRUE(checked("very_slow_popup_entry"));
    EXPECT_FALSE(checked("normal_speed_popup_entry"));
    // Exact comparison works because 0.25 has an exact binary form and is stored without any
    // arithmetic.
    EXPECT_EQ(settings.playback_rate, 0.25);

    // Clicking the checked entry keeps it checked.
    click("very_slow_popup_entry");
    EXPECT_TRUE(checked("very_slow_popup_entry"));

    // The three modes are visited so that the default, only while paused, comes last. Its click
    // therefore has to change the setting back and cannot pass merely because the value was there
    // from the start.
    click("stay_hidden_while_paused_popup_entry");
    EXPECT_EQ(settings.notes_visibility_mode, NotesVisibilityMode::stay_hidden);
    click("stay_showing_while_playing_popup_entry");
    EXPECT_EQ(settings.notes_visibility_mode, NotesVisibilityMode::stay_showing);
    EXPECT_FALSE(checked("stay_hidden_while_paused_popup_entry"));
    click("show_only_while_paused_popup_entry");
    EXPECT_EQ(settings.notes_visibility_mode, NotesVisibilityMode::only_while_paused);

    click("space_hold_play_popup_entry");
    EXPECT_FALSE(settings.space_toggles_play);
    EXPECT_FALSE(checked("space_toggle_play_popup_entry"));
    // Qt runs the handler even when the clicked entry is already checked, so the handler must
    // assign its value. One that inverted the flag would turn it back to true here.
    click("space_hold_play_popup_entry");
    EXPECT_FALSE(settings.space_toggles_play);
    EXPECT_TRUE(checked("space_hold_play_popup_entry"));
    click("space_toggle_play_popup_entry");
    EXPECT_TRUE(settings.space_toggles_play);

    click("scroll_fast_popup_entry");
    click("scroll_fast_popup_entry");
    EXPECT_TRUE(checked("scroll_fast_popup_entry"));
    EXPECT_FALSE(checked("scroll_gentle_popup_entry"));
}

// Both settings start as true, so the first click must give false and the second true. A handler
// that inverted twice in one click would leave the setting at true after the first, and the mark
// would no longer agree with it.
TEST_F(OptionsMenuTest, CheckEntriesInvertOncePerClick) {
    // The braced list needs pairs of one type. The names differ in length but decay to const
    // char*, and both member pointers point to members of the same type, so one loop body can
    // serve both.
    for (const auto& [name, setting] :
         {std::pair{"auto_scroll_popup_entry", &PlayerSettings::auto_scroll_notes},
          std::pair{"pause_video_on_notes_popup_entry", &PlayerSettings::pause_at_each_note}}) {
        click(name);
        EXPECT_FALSE(settings.*setting) << name;
        EXPECT_FALSE(checked(name)) << name;
        click(name);
        EXPECT_TRUE(settings.*setting) << name;
        EXPECT_TRUE(checked(name)) << name;
    }
}

// Builds a second menu on settings that already differ from the defaults, to show that the marks
// are taken from the settings and are not fixed.
TEST_F(OptionsMenuTest, MarksShowTheSettingsGiven) {
    PlayerSettings changed;
    changed.auto_scroll_notes = false;
    changed.space_toggles_play = false;
    changed.notes_visibility_mode = NotesVisibilityMode::stay_hidden;
    // This is the rate that the fast entry sets, so that entry should carry the mark in place of
    // the normal one.
    changed.playback_rate = 1.5;
    OptionsMenu other(actions, actions, changed);
    // The lookups go through the second menu, because the fixture's helpers search only its own.
    // The pause entry is included although its setting was left alone: it must keep its default
    // mark beside the changed ones.
    for (const char* name : {"space_hold_play_popup_entry", "stay_hidden_while_paused_popup_entry",
                             "fast_popup_entry", "pause_video_on_notes_popup_entry"})
        EXPECT_TRUE(other.entry(QString::fromLatin1(name))->isChecked()) << name;
    for (const char* name : {"auto_scroll_popup_entry", "space_toggle_play_popup_entry",
                             "show_only_while_paused_popup_entry", "normal_speed_popup_entry"})
        EXPECT_FALSE(other.entry(QString::fromLatin1(name))->isChecked()) << name;
}

TEST_F(OptionsMenuTest, TextSizeCaptionSetter) {
    // The caller passes the finished caption, which must appear unchanged, and the entry must
    // remain a disabled label afterwards.
    menu.set_text_size_caption(QStringLiteral("text  size ( now  at  104% )"));
    EXPECT_EQ(entry("text_size_popup_entry")->text(),
              QStringLiteral("text  size ( now  at  104% )"));
    EXPECT_FALSE(entry("text_size_popup_entry")->isEnabled());
}

// The menu call returns only once the menu has closed, so everything that happens while it is open
// is scheduled beforehand with timers, which run in the menu's own event loop.
TEST_F(OptionsMenuTest, OpeningPausesTheVideoFirstAndAChosenEntryActs) {
    bool was_open = false;
    Log log_while_open;
    QTimer::singleShot(50, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The state is copied before an entry is chosen. Looking only afterwards could not tell
        // whether the pause came at opening or along with the entry's action.
        was_open = popup == &menu;
        log_while_open = actions.log;
        // With no popup there is nothing to send a key to; the checks after the menu call then
        // report the failure.
        if (!popup)
            return;
        // The Return key acts on the highlighted entry, so the help entry has to be made active
        // before the key press is sent.
        popup->setActiveAction(entry("help_popup_entry"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Delivery is direct and finishes before the call returns, which is why the event can live
        // on the stack.
        QApplication::sendEvent(popup, &enter);
    });
    // A safety net so that a failure cannot leave the modal menu open.
    QTimer::singleShot(2000, [&] {
        // After a normal run no popup is active any more, so a late firing finds nothing to close.
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    menu.popup_at(QPoint(342, 124));
    EXPECT_TRUE(was_open);
    EXPECT_EQ(log_while_open, Log{"pause"});
    // The full order: the pause from opening stays first, and the chosen entry's action follows
    // it.
    EXPECT_EQ(actions.log, (Log{"pause", "show_help_page"}));
    EXPECT_FALSE(menu.isVisible());
}

namespace {

// Actions that fail as printing or a missing page can.
class FailingMenuActions : public RecordingMenuActions {
public:
    using RecordingMenuActions::RecordingMenuActions;
    // Neither failing override writes to the log, so a log line in the test below can come only
    // from a call that succeeded.
    void pause() override { throw std::runtime_error("pause failed"); }
    void print_notes() override { throw UserError("The printer could not start the print job"); }
};

} // namespace

// A failing entry or opening ends at the menu's own handler, in the error report; Qt's
// signal code never sees the failure, and the menu goes on working.
TEST(OptionsMenuFailures, ReachTheErrorReport) {
    // The objects are built here and not taken from the fixture, whose recorder never throws.
    PlayerSettings settings;
    FailingMenuActions actions{settings};
    OptionsMenu menu{actions, actions, settings};
    QStringList reports;
    // Only the third hook, which receives error reports, is set. It refers to a local list, so the
    // hooks have to be reset before the test returns.
    set_message_hooks({{}, {}, [&](const QString& text) {
                           reports << text;
                       }});
    EXPECT_NO_THROW(menu.entry("print_popup_entry")->trigger());
    // Emitting the signal directly runs the opening step, including its pause, without showing a
    // menu that would then wait for input.
    EXPECT_NO_THROW(emit menu.aboutToShow());
    // This comes after both failures on purpose: a working entry must still reach its action.
    EXPECT_NO_THROW(menu.entry("reload_notes_popup_entry")->trigger());
    set_default_message_hooks_for_tests();
    // Both failures arrive in the order they were caused, each as its bare message text, whether
    // the exception was a UserError or a plain runtime_error.
    EXPECT_EQ(reports, QStringList({"The printer could not start the print job", "pause failed"}));
    EXPECT_EQ(actions.log, Log{"reload_notes"});
}
