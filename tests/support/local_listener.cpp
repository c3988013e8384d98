// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/local_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::testing {

LocalListener::LocalListener() {
    // Non-blocking, so that accept() in connections() fails at once on an empty queue instead of
    // hanging the test.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the initialiser, which asks the kernel for a free one; getsockname()
    // then writes the chosen port back into the same structure.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run for an object whose constructor throws, so the socket is
        // closed here.
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("no local listener");
    }
    port_ = ntohs(address.sin_port);
}

LocalListener::~LocalListener() {
    ::close(fd_);
}

QByteArray LocalListener::address(const char* path) const {
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

int LocalListener::connections() {
    // Empties the queue, closing each connection as it is counted. The total carries over between
    // calls: two connections and later a third give 2, then 3.
    for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0; ++accepted_)
        ::close(client);
    return accepted_;
}

} // namespace quillon::testing
