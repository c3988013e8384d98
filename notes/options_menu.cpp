// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/options_menu.h"

#include "platform/messages.h"
#include "player/player_texts.h"
#include "version.h"

#include <QAction>
#include <QActionGroup>
#include <QMap>
#include <array>
#include <utility>

namespace quillon {

namespace {

// build_entries turns each kind into something different: a separator or submenu is finished
// early, a label becomes a disabled action, radio and check become checkable, and only radio joins
// an exclusive group.
enum class Kind { plain, separator, submenu, label, radio, check };

// One row of the menu table. A row whose submenu is set must come after the row that creates that
// submenu, because build_entries makes a single pass and looks the parent up by name.
struct MenuEntry {
    const char* submenu; // null: the menu itself; else the name of the submenu's entry
    const char* name;    // null for separators
    const char* caption;
    // Read only for radio rows, where it decides which entries exclude one another. On other rows
    // it changes nothing.
    int group;
    Kind kind;
    // The mark at start, used for radio and check rows. show_settings then sets the marks that
    // have a setting behind them; the scroll speeds have none, so for them this value stands.
    bool checked;
    // The handler to run, null for rows that do nothing when chosen: separators, submenus and the
    // label.
    void (OptionsMenu::*click)();
};

using M = OptionsMenu;
// Each of these four names is used twice, as the name of the row that creates a submenu and as the
// submenu field of the rows inside it. The shared constant keeps both spellings the same, which
// the lookup in build_entries depends on.
constexpr const char* notes_options = "notes_options_popup_entry";
constexpr const char* synchro_options = "synchro_options_popup_entry";
constexpr const char* spacebar_options = "spacebar_options_popup_entry";
constexpr const char* playback_speed = "playback_speed_popup_entry";

// The "-" is never shown, since build_entries calls addSeparator without reading the caption.
constexpr MenuEntry separator(const char* submenu, int group) {
    return {submenu, nullptr, "-", group, Kind::separator, false, nullptr};
}

// Every entry in menu order: the menu itself, then its four submenus.
const std::array menu_entries{
    MenuEntry{nullptr, "help_popup_entry", "? help                                    F1", 0,
              Kind::plain, false, &M::help_popup_entryClick},
    separator(nullptr, 0),
    MenuEntry{nullptr, "show_notes_popup_entry", "show  notes", 0, Kind::plain, false,
              &M::show_notes_popup_entryClick},
    MenuEntry{nullptr, "hide_notes_popup_entry", "hide  notes", 0, Kind::plain, false,
              &M::hide_notes_popup_entryClick},
    MenuEntry{nullptr, notes_options, "notes  options", 100, Kind::submenu, false, nullptr},
    separator(nullptr, 100),
    MenuEntry{nullptr, synchro_options, "synchronisation  options", 100, Kind::submenu, false,
              nullptr},
    MenuEntry{nullptr, spacebar_options, "spacebar  options", 100, Kind::submenu, false, nullptr},
    MenuEntry{nullptr, playback_speed, "video  playback  speed", 100, Kind::submenu, false,
              nullptr},
    separator(nullptr, 100),
    MenuEntry{nullptr, "print_popup_entry", "print  notes", 100, Kind::plain, false,
              &M::print_popup_entryClick},
    MenuEntry{nullptr, "printer_setup_popup_entry", "printer  setup ...", 100, Kind::plain, false,
              &M::printer_setup_popup_entryClick},
    separator(nullptr, 100),
    MenuEntry{nullptr, "copy_selected_popup_entry", "copy  selected  text          Ctrl-C", 100,
              Kind::plain, false, &M::copy_selected_popup_entryClick},
    MenuEntry{nullptr, "copy_all_popup_entry", "copy  all  text", 100, Kind::plain, false,
              &M::copy_all_popup_entryClick},
    separator(nullptr, 100),
    MenuEntry{nullptr, "text_size_popup_entry", "text  size ( now  at  100% ) :", 100, Kind::label,
              false, nullptr},
    MenuEntry{nullptr, "increase_text_size_popup_entry", "    increase  text  size", 100,
              Kind::plain, false, &M::increase_text_size_popup_entryClick},
    MenuEntry{nullptr, "reduce_text_size_popup_entry", "    reduce  text  size", 100, Kind::plain,
              false, &M::reduce_text_size_popup_entryClick},
    separator(nullptr, 100),
    MenuEntry{nullptr, "scroll_slow_popup_entry", "scroll  slow", 120, Kind::radio, false,
              &M::scroll_slow_popup_entryClick},
    MenuEntry{nullptr, "scroll_gentle_popup_entry", "scroll  gentle", 120, Kind::radio, true,
              &M::scroll_gentle_popup_entryClick},
    MenuEntry{nullptr, "scroll_fast_popup_entry", "scroll  fast", 120, Kind::radio, false,
              &M::scroll_fast_popup_entryClick},
    separator(nullptr, 140),
    MenuEntry{nullptr, "use_camplayer_menu_entry", "swap  to  basic  video  player", 140,
              Kind::plain, false, &M::use_camplayer_menu_entryClick},
    separator(nullptr, 140),
    MenuEntry{nullptr, "about_popup_entry", "about  Quillon  video ...", 140, Kind::plain, false,
              &M::about_popup_entryClick},

    MenuEntry{notes_options, "stay_showing_while_playing_popup_entry", "stay  showing", 40,
              Kind::radio, false, &M::stay_showing_while_playing_popup_entryClick},
    MenuEntry{notes_options, "show_only_while_paused_popup_entry", "show  only  while  paused", 40,
              Kind::radio, true, &M::show_only_while_paused_popup_entryClick},
    MenuEntry{notes_options, "stay_hidden_while_paused_popup_entry", "stay  hidden", 40,
              Kind::radio, false, &M::stay_hidden_while_paused_popup_entryClick},
    separator(notes_options, 60),
    MenuEntry{notes_options, "show_notes_in_browser_popup_entry", "show  notes  in  browser", 60,
              Kind::plain, false, &M::show_notes_in_browser_popup_entryClick},
    separator(notes_options, 60),
    MenuEntry{notes_options, "reload_notes_popup_entry", "reload  notes", 60, Kind::plain, false,
              &M::reload_notes_popup_entryClick},

    MenuEntry{synchro_options, "auto_scroll_popup_entry", "auto  scroll  notes", 10, Kind::check,
              true, &M::auto_scroll_popup_entryClick},
    separator(synchro_options, 10),
    MenuEntry{synchro_options, "pause_video_on_notes_popup_entry", "pause  video  at  each  note",
              10, Kind::check, true, &M::pause_video_on_notes_popup_entryClick},

    MenuEntry{spacebar_options, "space_toggle_play_popup_entry", "toggle  play - pause", 80,
              Kind::radio, true, &M::space_toggle_play_popup_entryClick},
    MenuEntry{spacebar_options, "space_hold_play_popup_entry", "hold  down  to  play", 80,
              Kind::radio, false, &M::space_hold_play_popup_entryClick},

    MenuEntry{playback_speed, "very_slow_popup_entry", "very  slow", 20, Kind::radio, false,
              &M::very_slow_popup_entryClick},
    MenuEntry{playback_speed, "slow_popup_entry", "slow", 20, Kind::radio, false,
              &M::slow_popup_entryClick},
    MenuEntry{playback_speed, "normal_speed_popup_entry", "normal", 20, Kind::radio, true,
              &M::normal_speed_popup_entryClick},
    MenuEntry{playback_speed, "fast_popup_entry", "fast", 20, Kind::radio, false,
              &M::fast_popup_entryClick},
    MenuEntry{playback_speed, "very_fast_popup_entry", "very  fast", 20, Kind::radio, false,
              &M::very_fast_popup_entryClick},
    MenuEntry{playback_speed, "ultra_fast_popup_entry", "ultra  fast", 20, Kind::radio, false,
              &M::ultra_fast_popup_entryClick},
};

// The entries that show a setting with several values, by value.
constexpr std::array visibility_mode_entries{"stay_showing_while_playing_popup_entry",
                                             "show_only_while_paused_popup_entry",
                                             "stay_hidden_while_paused_popup_entry"};
// The click handlers index this array by position, so a row moved or inserted here needs the same
// change there. show_settings compares the rates with ==, which works because these values are
// exact in binary.
constexpr std::array<std::pair<const char*, double>, 6> playback_rate_entries{{
    {"very_slow_popup_entry", 0.25},
    {"slow_popup_entry", 0.5},
    {"normal_speed_popup_entry", 1.0},
    {"fast_popup_entry", 1.5},
    {"very_fast_popup_entry", 2.0},
    {"ultra_fast_popup_entry", 4.0},
}};

} // namespace

// QUILLON_VERSION has to be a string literal, because it is joined to its neighbours at compile
// time. The lines are separated by "\r", not "\n".
QString about_text() {
    return QStringLiteral("Quillon video player\r"
                          "version " QUILLON_VERSION "\r"
                          "\r") +
           QString::fromLatin1(owner_notice).trimmed() +
           QStringLiteral("\r"
                          "Free software under the GNU General Public License, version 3 or "
                          "later (GPL-3.0-or-later), with NO WARRANTY.\r"
                          "\r"
                          "Made with Qt 6 (The Qt Company), libmpv and FFmpeg for the video, "
                          "and gumbo (Google) for reading the notes; each under its own "
                          "licence.");
}

// NotesWindow passes itself as actions while it is still being constructed and its viewer is null,
// so nothing here may call actions. Setting the marks keeps to that: setChecked does not emit
// triggered, so no click handler runs.
OptionsMenu::OptionsMenu(OptionsMenuActions& actions, PlaybackCommands& playback,
                         PlayerSettings& settings, QWidget* parent)
    : QMenu(parent), actions_(actions), playback_(playback), settings_(settings) {
    setObjectName(QStringLiteral("help_popup_menu"));
    build_entries();
    // Must follow build_entries, since it finds the entries by name and uses them without a null
    // check.
    show_settings();
    // Connected for the top menu only, so opening one of its submenus does not pause again.
    connect(this, &QMenu::aboutToShow, this,
            [this] { report_errors([this] { help_popup_menuPopup(); }); });
}

// Builds the menu in one pass over the table: finds the parent menu, creates the entry, names it
// so that entry() can find it later, and connects its handler.
void OptionsMenu::build_entries() {
    // Maps the name of a submenu to its menu. Rows with a null submenu field look up the empty
    // name, which stands for the top menu.
    QMap<QString, QMenu*> menus{{QString(), this}};
    QMap<QString, QActionGroup*> radio_groups;
    for (const MenuEntry& row : menu_entries) {
        const QString submenu = row.submenu ? QString::fromLatin1(row.submenu) : QString();
        // Gives null for a name not yet inserted, and the calls below would then go through a null
        // pointer. That is why the table lists a submenu's own row before its contents.
        QMenu* menu = menus.value(submenu);
        const QString caption = QString::fromLatin1(row.caption);
        const QString name = row.name ? QString::fromLatin1(row.name) : QString();
        if (row.kind == Kind::separator) {
            menu->addSeparator();
            continue;
        }
        if (row.kind == Kind::submenu) {
            QMenu* child = menu->addMenu(caption);
            child->setObjectName(name);
            // The action that opens the submenu carries the name too, because entry() searches for
            // actions, not menus.
            child->menuAction()->setObjectName(name);
            menus.insert(name, child);
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        // A label stays in the menu as greyed text that cannot be chosen. The text size line is
        // one, and set_text_size_caption rewrites it.
        action->setEnabled(row.kind != Kind::label);
        if (row.kind == Kind::radio || row.kind == Kind::check) {
            action->setCheckable(true);
            action->setChecked(row.checked);
        }
        if (row.kind == Kind::radio) {
            // One exclusive group per group number within one submenu.
            const QString key = submenu + QLatin1Char('/') + QString::number(row.group);
            // A reference into the map: a new key starts as null, and the group created below is
            // stored through it. The three scroll entries share the key "/120", so the first
            // creates the group and the other two join it.
            QActionGroup*& group = radio_groups[key];
            if (!group) {
                group = new QActionGroup(menu);
                group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
            }
            group->addAction(action);
        }
        if (row.click) {
            const auto click = row.click;
            // triggered comes from the user choosing an entry, not from setChecked, so a handler
            // can set marks without calling itself again. report_errors wraps the call because an
            // exception must not travel through Qt's signal delivery.
            connect(action, &QAction::triggered, this,
                    [this, click] { report_errors([this, click] { (this->*click)(); }); });
        }
    }
}

// The check marks from the settings, which start at the defaults of the table above.
void OptionsMenu::show_settings() {
    // The modes count from 1 and the array from 0: mode 2 checks index 1, "show only while
    // paused". A value outside 1 to 3 checks nothing and leaves the mark from the table.
    const int mode = static_cast<int>(settings_.notes_visibility_mode);
    if (mode >= 1 && mode <= static_cast<int>(visibility_mode_entries.size()))
        check(visibility_mode_entries[mode - 1]);
    check(settings_.space_toggles_play ? "space_toggle_play_popup_entry"
                                       : "space_hold_play_popup_entry");
    for (const auto& [name, rate] : playback_rate_entries) {
        // An exact match is needed. A rate of 1.25 equals no row, so the mark already set,
        // "normal" after build_entries, stays.
        if (rate == settings_.playback_rate)
            check(name);
    }
    entry(QStringLiteral("auto_scroll_popup_entry"))->setChecked(settings_.auto_scroll_notes);
    entry(QStringLiteral("pause_video_on_notes_popup_entry"))
        ->setChecked(settings_.pause_at_each_note);
}

// exec runs its own event loop and returns only when the menu has closed, so the caller waits
// here. The video is paused just before the menu appears, through aboutToShow.
void OptionsMenu::popup_at(QPoint global_position) {
    exec(global_position);
}

// The search is recursive, so it also reaches entries inside the submenus. Callers use the result
// unchecked, so a name passed here must match one in the table exactly.
QAction* OptionsMenu::entry(const QString& name) const {
    return name.isEmpty() ? nullptr : findChild<QAction*>(name);
}

// NotesWindow::apply_text_size calls this before it loads the page again, so the caption shows the
// new size even when that load throws.
void OptionsMenu::set_text_size_caption(const QString& caption) {
    entry(QStringLiteral("text_size_popup_entry"))->setText(caption);
}

// Can only set a mark. For a radio entry the exclusive group clears the previous one; the check
// entries, which must also be cleared, call setChecked themselves.
void OptionsMenu::check(const char* name) {
    entry(QString::fromLatin1(name))->setChecked(true);
}

// Runs each time the menu opens, even if nothing is then chosen. No handler is connected to its
// closing, so the menu does not resume the video by itself.
void OptionsMenu::help_popup_menuPopup() {
    playback_.pause();
}

void OptionsMenu::help_popup_entryClick() {
    actions_.show_help_page();
}
// Showing or hiding the window from here leaves notes_visibility_mode and its marks alone, unlike
// choose_visibility_mode.
void OptionsMenu::show_notes_popup_entryClick() {
    actions_.set_notes_window_visible(true);
}
void OptionsMenu::hide_notes_popup_entryClick() {
    actions_.set_notes_window_visible(false);
}
void OptionsMenu::print_popup_entryClick() {
    actions_.print_notes();
}
void OptionsMenu::printer_setup_popup_entryClick() {
    actions_.printer_setup();
}
void OptionsMenu::copy_selected_popup_entryClick() {
    actions_.copy_selection();
}
// NotesWindow selects the whole text in order to copy it, so an earlier selection is replaced.
void OptionsMenu::copy_all_popup_entryClick() {
    actions_.copy_all_text();
}
// The caption is not touched here: NotesWindow works out the new size and comes back through
// set_text_size_caption.
void OptionsMenu::increase_text_size_popup_entryClick() {
    actions_.increase_text_size();
}
void OptionsMenu::reduce_text_size_popup_entryClick() {
    actions_.reduce_text_size();
}
void OptionsMenu::use_camplayer_menu_entryClick() {
    actions_.swap_to_camplayer();
}
void OptionsMenu::about_popup_entryClick() {
    actions_.show_about_text(about_text());
}
void OptionsMenu::show_notes_in_browser_popup_entryClick() {
    actions_.open_notes_in_browser();
}
// NotesWindow loads the document before it rebuilds the note index, so when the file is missing
// the error leaves the old index in place.
void OptionsMenu::reload_notes_popup_entryClick() {
    actions_.reload_notes();
}

// The step goes to the viewer and is not written to the settings, so a newly built menu starts
// again at "gentle".
void OptionsMenu::choose_scroll_step(const char* name, int pixels) {
    actions_.set_scroll_step(pixels);
    check(name);
}
void OptionsMenu::scroll_slow_popup_entryClick() {
    choose_scroll_step("scroll_slow_popup_entry", 1);
}
void OptionsMenu::scroll_gentle_popup_entryClick() {
    // Must equal designed_scroll_step in the notes window, because the table marks this entry
    // before anyone has chosen a step.
    choose_scroll_step("scroll_gentle_popup_entry", 4);
}
void OptionsMenu::scroll_fast_popup_entryClick() {
    choose_scroll_step("scroll_fast_popup_entry", 32);
}

// Stores the mode and applies it to the window at once. Both modes other than stay_hidden show the
// window, which suits only_while_paused too, since opening the menu has paused the video.
void OptionsMenu::choose_visibility_mode(const char* name, NotesVisibilityMode mode) {
    settings_.notes_visibility_mode = mode;
    check(name);
    actions_.set_notes_window_visible(mode != NotesVisibilityMode::stay_hidden);
}
void OptionsMenu::stay_showing_while_playing_popup_entryClick() {
    // The index must be the enumerator's value minus one, as show_settings finds the entry that
    // way.
    choose_visibility_mode(visibility_mode_entries[0], NotesVisibilityMode::stay_showing);
}
void OptionsMenu::show_only_while_paused_popup_entryClick() {
    choose_visibility_mode(visibility_mode_entries[1], NotesVisibilityMode::only_while_paused);
}
void OptionsMenu::stay_hidden_while_paused_popup_entryClick() {
    choose_visibility_mode(visibility_mode_entries[2], NotesVisibilityMode::stay_hidden);
}

// The check entries: each click inverts the setting once, and the mark follows it.
void OptionsMenu::auto_scroll_popup_entryClick() {
    // Qt has already flipped the mark when this runs. Setting it again from the setting keeps the
    // two equal even if they had differed before the click.
    settings_.auto_scroll_notes = !settings_.auto_scroll_notes;
    entry(QStringLiteral("auto_scroll_popup_entry"))->setChecked(settings_.auto_scroll_notes);
}
void OptionsMenu::pause_video_on_notes_popup_entryClick() {
    settings_.pause_at_each_note = !settings_.pause_at_each_note;
    entry(QStringLiteral("pause_video_on_notes_popup_entry"))
        ->setChecked(settings_.pause_at_each_note);
}

void OptionsMenu::space_toggle_play_popup_entryClick() {
    // Two entries share one boolean: true is "toggle play - pause", false is "hold down to play",
    // the same mapping that show_settings reads back.
    settings_.space_toggles_play = true;
    check("space_toggle_play_popup_entry");
}
void OptionsMenu::space_hold_play_popup_entryClick() {
    settings_.space_toggles_play = false;
    check("space_hold_play_popup_entry");
}

void OptionsMenu::choose_playback_rate(const char* name, double rate) {
    playback_.set_playback_rate(rate); // which keeps the rate in the settings
    check(name);
}
void OptionsMenu::very_slow_popup_entryClick() {
    // Name and rate come from the same row, here row 0 with 0.25, so the entry marked and the
    // speed set cannot disagree, and show_settings later finds that row by the same value.
    choose_playback_rate(playback_rate_entries[0].first, playback_rate_entries[0].second);
}
void OptionsMenu::slow_popup_entryClick() {
    choose_playback_rate(playback_rate_entries[1].first, playback_rate_entries[1].second);
}
void OptionsMenu::normal_speed_popup_entryClick() {
    choose_playback_rate(playback_rate_entries[2].first, playback_rate_entries[2].second);
}
void OptionsMenu::fast_popup_entryClick() {
    choose_playback_rate(playback_rate_entries[3].first, playback_rate_entries[3].second);
}
void OptionsMenu::very_fast_popup_entryClick() {
    choose_playback_rate(playback_rate_entries[4].first, playback_rate_entries[4].second);
}
void OptionsMenu::ultra_fast_popup_entryClick() {
    // Index 5 is the last of the six rows. The index is not checked at run time, so removing a row
    // means removing its handler as well.
    choose_playback_rate(playback_rate_entries[5].first, playback_rate_entries[5].second);
}

} // namespace quillon
