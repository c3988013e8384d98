// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop of the test's own for whatever opens files and addresses on behalf of the code
// under test: gio, xdg-open and the helpers xdg-open asks (xdg-mime, run-mailcap, mimeopen,
// the browsers of $BROWSER). They look for handlers in the XDG base folders (the user's and
// the system's: XDG_DATA_DIRS, XDG_CONFIG_DIRS), in mailcap files (MAILCAPS, ~/.mailcap,
// /etc/mailcap), in $BROWSER, and they hand over to the desktop session's own opener when they
// recognise one (XDG_CURRENT_DESKTOP and the older session variables, a session manager on
// the session bus, a portal). A test that left any of these to the machine would open pages
// in whatever the machine has installed (vim in a terminal, for one) and fail, or pass, by
// chance. Here each of them is either a folder of the test's own or names nothing.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <vector>

namespace quillon::testing {

// One variable: its new value, or nothing to remove it.
struct EnvironmentChange {
    const char* name;
    std::optional<QByteArray> value;
};

// The folders the system's handlers would come from.
enum class SystemFolders {
    // Empty folders under the root: no handler, no MIME type, nothing of the machine.
    private_ones,
    // The distribution's own (/usr/share, /etc/xdg), whatever the environment named: for a
    // program that needs only what the project's scripts install there (openbox's theme).
    distribution_defaults,
};

// Makes the folders of a private desktop under root (which must exist) and gives the
// variables that point there: HOME, the XDG base folders, MAILCAPS (an empty file), BROWSER
// (a program that does not exist), XDG_CURRENT_DESKTOP "X-Generic" (so that xdg-open uses
// its generic way and asks no session), a session bus that does not exist, and no session
// variable of any desktop. The folders: root/home, root/data (with applications/),
// root/config, root/cache, root/runtime, root/system-data (with applications/) and
// root/system-config.
std::vector<EnvironmentChange> private_desktop_environment(const QString& root,
                                                           SystemFolders system);

void apply_to(QProcessEnvironment& environment, const std::vector<EnvironmentChange>& changes);

// The desktop's look as the host's session sets it for Qt programs (platform theme, style,
// GTK theme, scale factors, font resolution): a test's program starts without them, so that
// it looks the same on a developer's dark, scaled desktop as in CI. A test that wants one
// sets it again for its own program.
inline constexpr const char* desktop_look_variables[] = {"QT_QPA_PLATFORMTHEME",
                                                         "QT_STYLE_OVERRIDE",
                                                         "GTK_THEME",
                                                         "QT_SCALE_FACTOR",
                                                         "QT_SCREEN_SCALE_FACTORS",
                                                         "QT_AUTO_SCREEN_SCALE_FACTOR",
                                                         "QT_ENABLE_HIGHDPI_SCALING",
                                                         "QT_SCALE_FACTOR_ROUNDING_POLICY",
                                                         "QT_FONT_DPI",
                                                         "QT_USE_PHYSICAL_DPI"};
void remove_desktop_look(QProcessEnvironment& environment);

} // namespace quillon::testing
