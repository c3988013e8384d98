// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a print to a file goes, asked of the user in the desktop's own file chooser ("Save
// as"). The confined program cannot show it, since it may not even look at the user's
// folders: the launcher starts the program afresh, outside the confinement, in this mode
// alone (--choose-print-file), and takes the answer from its standard output.

#include <QString>
#include <optional>

namespace quillon {

// The chooser's window title.
QString print_file_chooser_title();

// Shows the chooser, offering suggested (an absolute path: its folder and name) first, over
// the window parent_window (the native id of another program's window, in decimal; empty:
// none); a file that exists is replaced only once the user agreed. The chosen path,
// absolute; nothing when the user cancelled. Needs the application object.
std::optional<QString> choose_print_file(const QString& suggested, const QString& parent_window);

// The chooser mode of the program: the choice goes to standard output as the bytes of its
// name, and the exit status is 0; a cancel writes nothing and gives 1.
int run_print_file_chooser(const QString& suggested, const QString& parent_window);

} // namespace quillon
