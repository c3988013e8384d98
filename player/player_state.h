#pragma once
// The state that the player's parts share, and the user's settings. Everything starts at
// its default at every run; nothing is saved.

#include <cstdint>

namespace quillon {

struct PlayerState {
    bool seek_pending = false;
    bool slider_in_use = false;
    bool space_held = false;
    bool windows_ready = false;
    int current_note_index = 0;
    bool exactly_at_note = false;
    std::int64_t next_stop_frame = 0; // 0: no stop ahead
};

struct PlayerSettings {
    bool auto_scroll_notes = true;
    bool pause_at_each_note = true;
    bool space_toggles_play = true;
    int notes_visibility_mode = 2; // 1 stay showing, 2 only while paused, 3 stay hidden
    double playback_rate = 1.0;
};

} // namespace quillon
