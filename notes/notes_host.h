#pragma once
// What the notes window needs of the player window that holds it.

namespace quillon {

class NotesHost {
public:
    virtual ~NotesHost() = default;
    // Gives the player window's hidden focus slider the keyboard focus if it is showing.
    virtual void park_focus() = 0;
    virtual void close_player_window() = 0;
    virtual void minimise_application() = 0;
    virtual int scrollbox_client_height() const = 0;
    virtual int player_client_width() const = 0;
};

} // namespace quillon
