// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state that the player's parts share, and the user's settings. Everything starts at
// its default at every run; nothing is saved.

#include <cstdint>
#include <ostream>

namespace quillon {

class KeyMap;
class PlaybackController;
class PlayerWindow;

// A field of the shared state that every part may read and only its owner may change: the
// one class that writes it is named in its type, so a second writer does not compile.
template <typename Owner, typename T> class OwnedBy {
public:
    constexpr explicit OwnedBy(T value) : value_(value) {}
    OwnedBy(const OwnedBy&) = delete;
    OwnedBy& operator=(const OwnedBy&) = delete;

    constexpr operator T() const { return value_; }
    constexpr T value() const { return value_; }

private:
    friend Owner;
    OwnedBy& operator=(T value) {
        value_ = value;
        return *this;
    }
    // For helpers of the owner's own that write the field on its behalf.
    T& writable() { return value_; }

    T value_;
};

// Each field's owner is the first argument of its type; the comments say which of the
// owner's members write it.
struct PlayerState {
    // Set by seek_to_frame; cleared by position_reported, at every position change.
    OwnedBy<PlaybackController, bool> seek_pending{false};
    // True while the position slider has the keyboard focus (position_trackbarEnter, Exit).
    OwnedBy<PlayerWindow, bool> slider_in_use{false};
    // From a space-bar press to its release (form_key_down, form_key_up,
    // forget_held_space_bar); automatic repeats in between do nothing.
    OwnedBy<KeyMap, bool> space_held{false};
    // Set by FormActivate once the first showing of the window has asked for the video to open.
    OwnedBy<PlayerWindow, bool> windows_ready{false};
    // The note of the frame shown (the first of the last noted frame at or before it, or
    // another note of that frame that a note command reached), and whether it is on that
    // very frame (follow_current_note, reach_note_on_frame and rebuild_note_index;
    // position_reported clears the latter).
    OwnedBy<PlaybackController, int> current_note_index{0};
    OwnedBy<PlaybackController, bool> exactly_at_note{false};
    // Where playing pauses next, 0 for no stop ahead (plan_next_stop, clear_next_stop,
    // pause_at_next_stop, rebuild_note_index).
    OwnedBy<PlaybackController, std::int64_t> next_stop_frame{0};
};

// What a play-state change does to the notes window; numbered as the options menu's radio
// group lists the modes.
enum class NotesVisibilityMode {
    stay_showing = 1,      // shown while playing and when playing stops
    only_while_paused = 2, // hidden while playing, shown when playing stops
    stay_hidden = 3,       // hidden while playing and when playing stops
};

inline std::ostream& operator<<(std::ostream& out, NotesVisibilityMode mode) {
    const char* name = mode == NotesVisibilityMode::stay_showing        ? "stay showing"
                       : mode == NotesVisibilityMode::only_while_paused ? "only while paused"
                       : mode == NotesVisibilityMode::stay_hidden       ? "stay hidden"
                                                                        : "visibility mode";
    return out << name << " (" << static_cast<int>(mode) << ')';
}

// Changed through the entries of the options menu.
struct PlayerSettings {
    bool auto_scroll_notes = true;
    bool pause_at_each_note = true;
    bool space_toggles_play = true;
    NotesVisibilityMode notes_visibility_mode = NotesVisibilityMode::only_while_paused;
    double playback_rate = 1.0;
};

} // namespace quillon
