// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program and its launcher (platform/launcher.h) say to each other over their pair
// of sockets: a request is a kind letter and two texts, each a 32-bit length and its bytes,
// of bounded size; an answer to an opening or a delivery is "1" or "0", the chooser's answer
// a kind letter and the chosen path.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace quillon {

struct LaunchRules;

constexpr char open_request = 'o';
constexpr char choose_request = 'c';
constexpr char print_request = 'p';
// A request holds two texts (a path or address and its parameters), each far below this.
constexpr std::size_t max_request_bytes = 64 * 1024;

// The chooser's answer: a kind letter, then the chosen path.
constexpr char chosen_reply = 'c';
constexpr char cancelled_reply = 'n';
constexpr char failed_reply = 'e';

struct LaunchRequest {
    char kind;
    QString first;
    QString second;
};

void append_text(QByteArray& message, const QString& text);
// The text at `at`, which moves past it; nothing when the message ends before it does.
std::optional<QString> take_text(const QByteArray& message, qsizetype& at);
// A whole request; nothing for one that is cut short or longer than its two texts.
std::optional<LaunchRequest> parse_request(const QByteArray& request);

// The launcher's life, in the forked process: answers the requests that come on the socket
// until the program closes its end, then ends the process.
[[noreturn]] void serve_launch_requests(int socket, const LaunchRules& rules);

} // namespace quillon
