// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playback, notes and player-window commands that record what the key map asked for, with a
// small video and notes model: play and pause follow the open state, the scroll offset
// stays between 0 and a maximum.

#include "player/key_map.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quillon::testing {

// Stands in for the code behind the key map, so a test can press a key and then compare strings in
// one log. Nearly every command goes through a single private helper that stores the text and then
// calls the test's hook. Play, pause and scrolling also change a few public fields, which a test
// may set beforehand and read afterwards.
class RecordingKeyCommands : public TransportCommands,
                             public NotesCommands,
                             public PlayerWindowCommands {
public:
    bool open = true;
    bool playing = false;
    int scroll_offset = 100;
    int scroll_maximum = 1000;
    int scroll_step = 4;
    std::vector<std::string> log;
    // Runs inside the next command that is logged, e.g. to throw.
    std::function<void(const std::string&)> on_command;

    // Entries must match in full: after a seek to frame 150, "seek 150" is counted but "seek" is
    // not.
    int count(const std::string& command) const {
        return static_cast<int>(std::count(log.begin(), log.end(), command));
    }

    bool video_open() const override { return open; }
    void toggle_play_pause() override {
        record("toggle_play_pause");
        // With no open video the command is still logged, but the playing flag stays as it was.
        if (open)
            playing = !playing;
    }
    void play() override {
        record("play");
        // Copies the open state, so playing a closed video also clears a flag left at true.
        playing = open;
    }
    void pause() override {
        record("pause");
        playing = false;
    }
    void seek_to_frame(std::int64_t frame) override { record("seek " + std::to_string(frame)); }
    // The rate is not kept: the log shows that one was set, not which.
    void set_playback_rate(double) override { record("set_playback_rate"); }
    void rebuild_note_index(std::string_view) override { record("rebuild_note_index"); }
    void step_back_one_frame() override { record("step_back_one_frame"); }
    void step_forward_one_frame() override { record("step_forward_one_frame"); }
    void step_back_five_frames() override { record("step_back_five_frames"); }
    void step_forward_five_frames() override { record("step_forward_five_frames"); }
    void step_back_twenty_frames() override { record("step_back_twenty_frames"); }
    void step_forward_twenty_frames() override { record("step_forward_twenty_frames"); }
    void go_to_first_frame() override { record("go_to_first_frame"); }
    void go_to_last_frame() override { record("go_to_last_frame"); }
    void jump_to_next_note() override { record("jump_to_next_note"); }
    void jump_to_previous_note() override { record("jump_to_previous_note"); }
    void show_help_page() override { record("show_help_page"); }
    void show_options_menu() override { record("show_options_menu"); }
    void toggle_notes_window() override { record("toggle_notes_window"); }
    int notes_scroll_offset() const override { return scroll_offset; }
    void set_notes_scroll_offset(int offset) override {
        // The offset is clamped before it is logged, so the entry holds the value in force: 1004
        // becomes "scroll to 1000" and -4 becomes "scroll to 0". The maximum must not be negative,
        // as std::clamp needs ordered bounds.
        scroll_offset = std::clamp(offset, 0, scroll_maximum);
        record("scroll to " + std::to_string(scroll_offset));
    }
    int notes_scroll_step() const override { return scroll_step; }
    void select_all_notes() override { record("select_all_notes"); }
    void copy_selection() override { record("copy_selection"); }
    void reduce_text_size() override { record("reduce_text_size"); }
    void increase_text_size() override { record("increase_text_size"); }
    void minimise_application() override { record("minimise_application"); }
    // Written straight to the log, so the hook does not run for it.
    void park_focus() override { log.push_back("park_focus"); }
    int scrollbox_client_height() const override { return 0; }

private:
    void record(const std::string& command) {
        // Logged before the hook runs, so a command whose hook throws still leaves its entry. The
        // hook stays set and runs again for later commands until the test clears it.
        log.push_back(command);
        if (on_command)
            on_command(command);
    }
};

} // namespace quillon::testing
