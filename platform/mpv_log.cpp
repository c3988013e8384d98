// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpv_log.h"

#include "platform/logging.h"
#include "platform/mpv_library.h"

#include <QString>

namespace quillon {

namespace {

// libmpv's threshold for the messages it sends: "warn" also brings "error" and "fatal".
constexpr char log_threshold[] = "warn";

// Null gives an empty string, so a missing field leaves a gap in the log line. Trimming drops the
// newline that ends libmpv's messages.
QString text_of(const char* text) {
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// The caller's name wins. Without one, a property read can still be named from its own event data;
// a request sent with reply_ignored, such as setting "aid", ends up as "a request".
QString request_name(const mpv_event& event, std::string_view request) {
    if (!request.empty())
        return QString::fromUtf8(request.data(), qsizetype(request.size()));
    if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY && event.data) {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (property->name)
            return QStringLiteral("reading the property ") + text_of(property->name);
    }
    return QStringLiteral("a request");
}

void log_message(const mpv_event_log_message& message) {
    // The three texts go into one arg call, so a "%1" inside a libmpv message is not taken for a
    // placeholder.
    qCWarning(video_log).noquote()
        << QStringLiteral("libmpv %1 [%2]: %3")
               .arg(text_of(message.level), text_of(message.prefix), text_of(message.text));
}

void log_failed_reply(const mpv_event& event, std::string_view request) {
    // libmpv's error codes are negative; zero and above mean success.
    if (event.error >= 0)
        return;
    qCWarning(video_log).noquote()
        << QStringLiteral("libmpv: %1 failed: %2")
               .arg(request_name(event, request), text_of(mpv_library().error_string(event.error)));
}

void log_end_file(const mpv_event& event) {
    const auto* end = static_cast<const mpv_event_end_file*>(event.data);
    // The error field holds a code only for this reason; a normal end or a stop is not logged.
    if (!end || end->reason != MPV_END_FILE_REASON_ERROR)
        return;
    qCWarning(video_log).noquote()
        << QStringLiteral("libmpv: playlist entry %1 ended in an error: %2")
               .arg(end->playlist_entry_id)
               .arg(text_of(mpv_library().error_string(end->error)));
}

} // namespace

// start_player calls this before it sets options and initialises, so that complaints from those
// steps are queued as events too.
void request_mpv_log_messages(mpv_handle* mpv) {
    mpv_library().request_log_messages(mpv, log_threshold);
}

// The event id decides what event.data points to, so each cast belongs under its own case.
void log_mpv_event(const mpv_event& event, std::string_view request) {
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE:
        if (event.data)
            log_message(*static_cast<const mpv_event_log_message*>(event.data));
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
        log_failed_reply(event, request);
        break;
    case MPV_EVENT_END_FILE:
        log_end_file(event);
        break;
    case MPV_EVENT_SHUTDOWN:
        qCWarning(video_log) << "libmpv shut down; the video no longer plays";
        break;
    default:
        break;
    }
}

} // namespace quillon
