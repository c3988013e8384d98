// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The links of the notes pages are the player's command language. A click on a link is
// turned into a command (seek, play, pause, another page, a launch, or opening the target on
// the desktop); the link under the pointer is shown in the notes window's status line.

#include "notes/outside_launches.h"
#include "player/playback_commands.h"

#include <QString>

namespace quillon {

// Acts on a clicked link text, taken exactly as the page gives it: "#" links seek, "play"
// and "pause" play and pause, "_" links load another page into the notes window, the other
// command words start their launches, and everything else goes to the desktop, all through
// the seams. Returns Handled: false only for "#" links, after which the viewer scrolls to the
// anchor named after the "#".
bool follow_link(LaunchSeams& seams, PlaybackCommands& playback, const QString& src);

// The status line's text for the link under the pointer: a blank and the link text with the
// letters a to z upper-cased; the owner notice when the pointer is on no link. A link longer
// than the widest status line can show is cut to its start: laying out a link of a megabyte
// in the line would hold up the player for seconds at each hover.
QString hot_spot_status_text(const QString& src, const QString& owner_notice);
constexpr qsizetype longest_status_link = 2000;

} // namespace quillon
