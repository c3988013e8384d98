// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening files, programs and web addresses on the desktop, the way the Windows shell's
// "open" does it, without ever going through a command interpreter.
//
// - A local file with the executable bit (not a folder) is a program: it is started on its
//   own (detached) with the parameter text split into arguments as a Windows command line
//   is split. Success when it started; a file that the system cannot start (a page with
//   the executable bit, copied from a disk formatted for Windows) is taken as a document.
// - Any other existing path (document, folder) and any address with a scheme ("https:",
//   "mailto:") goes to the desktop openers, as one argument: first `gio open`, then, when
//   gio finds no application for it, `xdg-open`, which also tries the browsers named in
//   $BROWSER. Success when an opener answers with exit code 0, or is still busy handing the
//   target on after a bounded wait (xdg-open runs the handler in the foreground). Neither
//   opener takes parameters for a document, so the parameter text is ignored there.
// - A missing path, a relative path, or a text that is neither a full path nor an address, fails at
// once and
//   starts nothing.
// shell_open_document opens a file as a document whatever its permission bits: a companion
// page or the codec installer of a tutorial folder is never started by the program itself,
// only handed to the desktop openers (a page with a "#!" line and the executable bit shows
// in the browser; it does not run).

//
// An opening runs beside the event loop: the openers are started and waited for through
// their signals, so the windows keep drawing and answering keys while the desktop takes its
// time (gio may take seconds to answer, xdg-open runs a handler for up to its answer time).
// The answer comes to a function, later, from the event loop of the thread that asked.

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

class QObject;

namespace quillon {

class Launcher;

// Receives whether the desktop opened the target.
using OpeningAnswer = std::function<void(bool opened)>;

// What an executable file given to an opening may be.
enum class ExecutableFiles { start, open_as_documents };

// How long xdg-open may run before its handler counts as started (it runs the handler in the
// foreground, and on a busy machine it may need a while to find there is none).
constexpr std::chrono::milliseconds xdg_open_answer_time{5000};

// Asks the desktop to open the target (through the launcher when the program is confined
// with one; null: directly) and returns at once; the answer comes later from the event loop,
// never before this returns, and not at all once the receiver is gone (an opener still
// running goes on).
void shell_open_async(Launcher* launcher, const QString& target, const QString& parameters,
                      QObject* receiver, OpeningAnswer answer);

// Asks the desktop to open the target as a document, never as a program, the same way.
void shell_open_document_async(const QString& target, QObject* receiver, OpeningAnswer answer);

// The same with given desktop opener programs (paths to gio or xdg-open, told apart by the
// file name), tried in order until one opens the target; none: documents and addresses fail.
void shell_open_with_async(const QStringList& openers, const QString& target,
                           const QString& parameters, QObject* receiver, OpeningAnswer answer,
                           std::chrono::milliseconds xdg_open_answer = xdg_open_answer_time,
                           ExecutableFiles executables = ExecutableFiles::start);

// The same, waiting for the answer in an event loop of their own: for tools and tests without
// windows (a QCoreApplication must exist).
bool shell_open(const QString& target, const QString& parameters, Launcher* launcher = nullptr);
bool shell_open_with(const QStringList& openers, const QString& target, const QString& parameters,
                     std::chrono::milliseconds xdg_open_answer = xdg_open_answer_time,
                     ExecutableFiles executables = ExecutableFiles::start);

// The desktop openers found on the search path, in the order they are tried: gio, xdg-open.
QStringList desktop_openers();

// Splits a parameter text into arguments the way a Windows command line is split: blanks
// and tabs separate, double quotes group (a doubled quote inside quotes is a literal one),
// and backslashes are literal except directly before a double quote, where 2n backslashes
// give n and a quote mark, 2n+1 give n and a literal quote.
QStringList split_command_line(const QString& text);

// Quotes one argument so that split_command_line gives it back unchanged. A text with
// neither double quotes nor trailing backslashes is simply enclosed in double quotes.
QString quote_command_line_argument(const QString& argument);

} // namespace quillon
