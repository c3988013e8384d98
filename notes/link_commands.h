// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The links of the notes pages are the player's command language. A click on a link is
// turned into a command (seek, play, pause, another page, a launch, or opening the target on
// the desktop); the link under the pointer is shown in the notes window's status line.

#include "player/playback_commands.h"

#include <QString>
#include <functional>

namespace quillon {

// What a link can act on besides playback; the notes window implements it.
struct LinkTargets {
    virtual ~LinkTargets() = default;
    // Loads tutorial_folder + file_name into the notes viewer; throws UserError for a
    // missing file (after current_page_path has taken the new path).
    virtual void load_notes_page(const QString& file_name) = 0;
    virtual void run_codec_installer() = 0;
    virtual void restart_program() = 0;
    virtual void open_notes_in_browser() = 0;
    // Hands the target to the desktop; the answer comes later, from the event loop.
    virtual void shell_open(const QString& target, std::function<void(bool opened)> answer) = 0;
    virtual void show_plain_message(const QString& text) = 0;
    virtual QString tutorial_folder() const = 0;
};

// Acts on a clicked link text, taken exactly as the page gives it: "#" links seek, "play"
// and "pause" play and pause, everything else goes to the targets. Returns Handled: false
// only for "#" links, after which the viewer scrolls to the anchor named after the "#".
bool follow_link(LinkTargets& targets, PlaybackCommands& playback, const QString& src);

// The status line's text for the link under the pointer: a blank and the link text with the
// letters a to z upper-cased; the owner notice when the pointer is on no link. A link longer
// than the widest status line can show is cut to its start: laying out a link of a megabyte
// in the line would hold up the player for seconds at each hover.
QString hot_spot_status_text(const QString& src, const QString& owner_notice);
constexpr qsizetype longest_status_link = 2000;

} // namespace quillon
