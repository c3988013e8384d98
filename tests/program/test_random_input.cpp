// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Random input for the real program: at least 10,000 keys, wheel turns with and without
// modifiers, clicks on the controls, the slider, the picture and the notes (whose page is
// full of links that act on the player), and entries of the options menu that open no
// dialog, from a fixed seed. The seed and the number of actions can be changed with
// QUILLON_RANDOM_SEED and QUILLON_RANDOM_ACTIONS; a failure prints both, so it can be
// replayed. Afterwards the program must still answer: Home shows frame 0 in the caption and
// in the picture, and it closes cleanly.

#include "support/program_driver.h"

#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace quillon::testing {
namespace {

constexpr std::uint32_t default_seed = 20261217;
constexpr int default_actions = 10000;
// Actions sent to the display in one xdotool run; between runs the program is checked.
constexpr int batch_size = 100;

std::uint32_t seed_from_environment() {
    const char* text = std::getenv("QUILLON_RANDOM_SEED");
    return text ? std::uint32_t(std::strtoul(text, nullptr, 0)) : default_seed;
}

int actions_from_environment() {
    const char* text = std::getenv("QUILLON_RANDOM_ACTIONS");
    return text ? std::max(1, std::atoi(text)) : default_actions;
}

// A notes page whose links act on the player: notes to seek, play and pause, another page
// and back. None opens anything outside the program.
QByteArray linked_notes(const QString& own_name, const QString& other_name) {
    QByteArray html = "<html><head><title>Random notes</title></head><body>\n";
    const char* frames[] = {"00000_0", "00040_0", "00100_0", "00150_0", "00250_0"};
    for (const char* frame : frames) {
        html += QByteArray("<h3><a name=\"") + frame + "\">Note " + frame + "</a></h3>\n<p>";
        for (const char* target : frames)
            html += QByteArray("<a href=\"#") + target + "\">" + target + "</a> ";
        html += "<a href=\"play\">play</a> <a href=\"pause\">pause</a> <a href=\"_" +
                other_name.toLatin1() + "\">other page</a> <a href=\"_" + own_name.toLatin1() +
                "#00100_0\">here at 100</a></p>\n";
        for (int line = 0; line < 4; ++line)
            html += "<p>Text of note " + QByteArray(frame) + ", line " + QByteArray::number(line) +
                    ".</p>\n";
    }
    return html + "</body></html>\n";
}

// Keys that open nothing outside the player window: no help (F1, H), no options menu (O,
// F2: the menu is driven apart), no minimising (Pause, Ctrl+M).
const QStringList random_keys = {
    "Right",       "Left",  "Prior",       "Next",      "Home",        "End",        "Insert",
    "BackSpace",   "space", "p",           "P",         "Up",          "Down",       "n",
    "KP_Add",      "plus",  "ctrl+a",      "ctrl+c",    "a",           "x",          "F5",
    "shift+Right", "alt+n", "ctrl+End",    "Escape",    "Return",      "Tab",        "shift+Tab",
    "Delete",      "1",     "KP_Subtract", "ctrl+Home", "shift+space", "ctrl+Insert"};

class RandomInput : public ProgramTest {
protected:
    void SetUp() override {
        folder_ = make_tutorial(intra_video.name, {});
        folder_->write_file(
            QStringLiteral("video_notes.htm"),
            linked_notes(QStringLiteral("video_notes.htm"), QStringLiteral("second.htm")));
        folder_->write_file(
            QStringLiteral("second.htm"),
            linked_notes(QStringLiteral("second.htm"), QStringLiteral("video_notes.htm")));
        program_ = start_open(*folder_);
        ASSERT_TRUE(program_);
        size_ = program_->window_size();
        ASSERT_TRUE(size_.isValid());
        known_windows_ = visible_windows();
    }

    // The named, visible windows of the display.
    QStringList visible_windows() const {
        const ToolResult found = display().run(
            QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral(".")});
        return QString::fromLatin1(found.output).split(u'\n', Qt::SkipEmptyParts);
    }

    // Windows that random input opened (a dialog, a message box): each is answered with
    // Escape; their captions are returned.
    QStringList close_new_windows() const {
        QStringList captions;
        for (const QString& id : visible_windows()) {
            if (known_windows_.contains(id) || id == program_->window_id())
                continue;
            captions << QString::fromUtf8(
                display()
                    .run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id})
                    .output.trimmed());
            display().run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id,
                           QStringLiteral("key"), QStringLiteral("Escape")});
        }
        return captions;
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<RunningProgram> program_;
    QSize size_;
    QStringList known_windows_;
};

// Turns random numbers into xdotool commands for one batch of actions.
class ActionWriter {
public:
    ActionWriter(std::mt19937& random, const QString& window, QSize client)
        : random_(random), window_(window), layout_(client) {}

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

    // One action; the options menu is separate (menu_action), since a wrong entry could
    // open a dialog that the rest of a batch would then type into.
    void add_action(QStringList& commands) {
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            commands << QStringLiteral("key") << random_keys[pick(int(random_keys.size()))];
            break;
        case 4:
        case 5:
            add_wheel(commands);
            break;
        case 6:
            add_click(commands, control_point());
            break;
        case 7:
            add_click(commands,
                      QPoint(pick(layout_.client.width()), pick(layout_.client.height())));
            break;
        case 8:
            add_slider_drag(commands);
            break;
        default:
            add_click(commands, notes_point());
            break;
        }
        if (pick(8) == 0)
            commands << QStringLiteral("sleep") << QStringLiteral("0.05");
    }

    // Opens the options menu and picks an entry of the submenus that change settings
    // (synchronisation, space bar, playback speed) or the text size, or closes it again.
    QStringList menu_action() {
        QStringList commands = {QStringLiteral("key"), QStringLiteral("o"), QStringLiteral("sleep"),
                                QStringLiteral("0.3")};
        // Down from the top: 3 synchronisation, 4 space bar, 5 playback speed.
        const int submenu = 3 + pick(3);
        const int entries = submenu == 5 ? 6 : 2;
        for (int i = 0; i < submenu; ++i)
            commands << QStringLiteral("key") << QStringLiteral("Down");
        commands << QStringLiteral("key") << QStringLiteral("Right") << QStringLiteral("sleep")
                 << QStringLiteral("0.2");
        for (int i = 0, n = 1 + pick(entries); i < n; ++i)
            commands << QStringLiteral("key") << QStringLiteral("Down");
        if (pick(4) == 0)
            commands << QStringLiteral("key") << QStringLiteral("Escape") << QStringLiteral("key")
                     << QStringLiteral("Escape");
        else
            commands << QStringLiteral("key") << QStringLiteral("Return");
        return commands;
    }

private:
    QPoint control_point() {
        const QPoint points[] = {layout_.play_button(),
                                 layout_.jump_button(),
                                 layout_.reset_button(),
                                 layout_.notes_button(),
                                 layout_.slider_at(pick(101) / 100.0),
                                 layout_.picture()};
        return points[pick(int(std::size(points)))];
    }

    // Somewhere in the right part of the window, where the notes window stands.
    QPoint notes_point() {
        const int left = layout_.client.width() * 3 / 5;
        return {left + pick(layout_.client.width() - left), pick(layout_.client.height() * 4 / 5)};
    }

    void add_move(QStringList& commands, QPoint at) {
        commands << QStringLiteral("mousemove") << QStringLiteral("--window") << window_
                 << QString::number(at.x()) << QString::number(at.y());
    }

    void add_click(QStringList& commands, QPoint at) {
        add_move(commands, at);
        commands << QStringLiteral("click")
                 << (pick(6) == 0 ? QStringLiteral("2") : QStringLiteral("1"));
    }

    void add_wheel(QStringList& commands) {
        const QPoint at = pick(2) == 0 ? layout_.picture() : notes_point();
        add_move(commands, at);
        const char* modifiers[] = {nullptr, "shift", "ctrl", "alt"};
        const char* modifier = modifiers[pick(4)];
        if (modifier)
            commands << QStringLiteral("keydown") << QString::fromLatin1(modifier);
        commands << QStringLiteral("click") << QStringLiteral("--repeat")
                 << QString::number(1 + pick(3))
                 << (pick(2) == 0 ? QStringLiteral("4") : QStringLiteral("5"));
        if (modifier)
            commands << QStringLiteral("keyup") << QString::fromLatin1(modifier);
    }

    void add_slider_drag(QStringList& commands) {
        add_move(commands, layout_.slider_at(pick(101) / 100.0));
        commands << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int step = 0, n = 1 + pick(4); step < n; ++step)
            add_move(commands, layout_.slider_at(pick(101) / 100.0));
        commands << QStringLiteral("mouseup") << QStringLiteral("1");
    }

    std::mt19937& random_;
    QString window_;
    PlayerLayout layout_;
};

TEST_F(RandomInput, TenThousandActionsLeaveTheProgramAnswering) {
    const std::uint32_t seed = seed_from_environment();
    const int actions = actions_from_environment();
    SCOPED_TRACE("replay with QUILLON_RANDOM_SEED=" + std::to_string(seed) +
                 " QUILLON_RANDOM_ACTIONS=" + std::to_string(actions));
    std::mt19937 random(seed);
    ActionWriter writer(random, program_->window_id(), size_);
    QStringList opened;

    for (int done = 0; done < actions;) {
        QStringList commands;
        const int batch = std::min(batch_size, actions - done);
        for (int i = 0; i < batch; ++i)
            writer.add_action(commands);
        const ToolResult sent = display().run(QStringLiteral("xdotool"), commands, 120s);
        ASSERT_TRUE(sent.finished) << "xdotool did not finish a batch at action " << done;
        done += batch;
        if (writer.pick(3) == 0) {
            display().run(QStringLiteral("xdotool"), writer.menu_action(), 30s);
            ++done;
        }
        opened << close_new_windows();
        program_->focus();
        ASSERT_TRUE(program_->running()) << "the program ended after " << done << " actions:\n"
                                         << program_->log().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty()) << "random input opened windows: "
                                  << opened.join(QStringLiteral(", ")).toStdString();

    // Still answering: Home (twice, since a first key only pauses a playing video) shows
    // frame 0 in the caption and in the picture.
    program_->focus();
    program_->key(QStringLiteral("Escape"));
    program_->key(QStringLiteral("Home"));
    if (!program_->wait_for_paused_frame(0, 5s)) {
        program_->key(QStringLiteral("Home"));
        program_->key(QStringLiteral("Home"));
    }
    ASSERT_EQ(program_->wait_for_paused_frame(0, 20s), 0)
        << "caption \"" << program_->caption().toStdString() << "\"";
    EXPECT_EQ(program_->wait_for_shown_frame(0, 5s), 0);

    ASSERT_TRUE(program_->close_window());
    EXPECT_EQ(program_->wait_for_exit(30s), 0) << program_->log().toStdString();
}

} // namespace
} // namespace quillon::testing
