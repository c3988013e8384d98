// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP socket listening on 127.0.0.1 (a port the kernel chooses) that only counts who
// connected: nothing is served, and a connection waits in its queue until connections() takes
// it. Tests name it where a hostile file names an address, to see whether anything went there.

#include <QByteArray>

namespace quillon::testing {

class LocalListener {
public:
    LocalListener(); // throws std::runtime_error when no socket can listen
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by path.
    QByteArray address(const char* path = "/x") const;
    // How many have connected so far.
    int connections();

private:
    int fd_ = -1;
    int port_ = 0;
    int accepted_ = 0;
};

} // namespace quillon::testing
