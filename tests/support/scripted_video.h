// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A video component that a test drives tick by tick: it records every command and raises
// the events in the real component's order when tick() is called.

#include "platform/video_component.h"

#include <optional>
#include <utility>
#include <vector>

namespace quillon::testing {

class ScriptedVideo : public VideoComponent {
public:
    // What open() will do: open with this many frames, or fail (nullopt).
    void will_open(std::optional<std::uint32_t> frame_count) { open_outcome_ = frame_count; }
    // Opens at once (as if open() had succeeded) and raises nothing until tick().
    void script_open(std::uint32_t frame_count);
    // Moves the position as playback would; the change is raised at the next tick.
    void script_position(std::uint32_t frame);
    void script_play_state(PlayState state);
    void script_open_state(OpenState state);
    // The picture's size; the change is raised at the next tick, after the state changes.
    void script_picture_size(int width, int height) { pending_picture_size_ = {width, height}; }
    // One 50 ms tick: position change, open-state change, play-state change, picture size.
    void tick();

    OpenState open_state() const override { return open_state_; }
    PlayState play_state() const override { return play_state_; }
    void set_file_name(const std::string& path) override { file_name_ = path; }
    std::string file_name() const override { return file_name_; }
    void open() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek_to_frame(std::uint32_t frame) override;
    std::uint32_t frame_count() const override { return frame_count_; }
    std::uint32_t current_frame() const override { return current_frame_; }
    double rate() const override { return rate_; }
    void set_rate(double rate) override;

    // What the player asked for.
    std::vector<std::uint32_t> seeks;
    std::vector<std::string> opened_files;
    std::vector<double> rates;
    int plays = 0;
    int pauses = 0;
    int stops = 0;

private:
    void change_play_state(PlayState state);
    void change_open_state(OpenState state);

    std::optional<std::uint32_t> open_outcome_;
    std::string file_name_;
    OpenState open_state_ = OpenState::closed;
    PlayState play_state_ = PlayState::stopped;
    std::uint32_t frame_count_ = 0;
    std::uint32_t current_frame_ = 0;
    std::uint32_t position_frame_ = 0;
    std::optional<std::uint32_t> last_reported_frame_;
    std::optional<std::pair<OpenState, OpenState>> pending_open_change_;
    std::optional<std::pair<PlayState, PlayState>> pending_play_change_;
    std::optional<std::pair<int, int>> pending_picture_size_;
    double rate_ = 1.0;
};

} // namespace quillon::testing
