// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launch_protocol.h"

#include <QFile>
#include <cstdint>
#include <cstring>

namespace quillon {

// Packs texts into a message and takes them out again, each as a 32-bit length in the machine's
// own byte order, which both ends share as forks of one process, then its bytes in the file name
// encoding.
void append_text(QByteArray& message, const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    const auto size = std::uint32_t(bytes.size());
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(bytes);
}

std::optional<QString> take_text(const QByteArray& message, qsizetype& at) {
    std::uint32_t size = 0;
    if (message.size() - at < qsizetype(sizeof size))
        return std::nullopt;
    std::memcpy(&size, message.constData() + at, sizeof size);
    at += sizeof size;
    // A length larger than what is left is refused here, since mid would quietly give a shorter
    // text.
    if (message.size() - at < qsizetype(size))
        return std::nullopt;
    const QString text = QFile::decodeName(message.mid(at, size));
    at += size;
    return text;
}

std::optional<LaunchRequest> parse_request(const QByteArray& request) {
    if (request.isEmpty())
        return std::nullopt;
    qsizetype at = 1;
    const auto first = take_text(request, at);
    const auto second = take_text(request, at);
    // The texts must end exactly where the message does: kind 'o' with "ab" and an empty text
    // takes 1 + 4 + 2 + 4 = 11 bytes, so a twelfth byte gets the request refused.
    if (!first || !second || at != request.size())
        return std::nullopt;
    return LaunchRequest{request[0], *first, *second};
}

} // namespace quillon
