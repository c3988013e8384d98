// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// A link text of a notes page through the link dispatch, with targets that only record what
// they are asked to do (nothing is launched). Checked: each link does exactly the one thing
// its form calls for, with the text it carries; a failed launch reports the target it tried;
// the status line shows the link. The same text, taken as the name of a tutorial folder,
// goes through the Camtasia player's command line, which must split back into the path.

#include "fuzz_support.h"

#include "notes/link_commands.h"
#include "notes/outside_launches.h"
#include "platform/shell.h"
#include "player/note_index.h"

#include <QDir>
#include <QStringList>
#include <cstdint>
#include <string_view>

using namespace quillon;
using namespace quillon::fuzzing;

namespace {

const QString folder = QStringLiteral("/tutorials/one/");

struct RecordingTargets : LaunchSeams, PlaybackCommands {
    bool shell_answer = false;
    QStringList calls;
    std::int64_t frame = -1;
    QString text;
    QString message;

    void seek_to_frame(std::int64_t f) override {
        calls << QStringLiteral("seek");
        frame = f;
    }
    void load_notes_page(const QString& file_name) override {
        calls << QStringLiteral("load");
        text = file_name;
    }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void set_playback_rate(double) override { calls << QStringLiteral("rate"); }
    void rebuild_note_index(std::string_view) override { calls << QStringLiteral("rebuild"); }
    void shell_open(const QString& target, const QString&, LaunchAnswer answer) override {
        calls << QStringLiteral("shell");
        text = target;
        answer(shell_answer);
    }
    void open_document(const QString& target, LaunchAnswer answer) override {
        calls << QStringLiteral("document");
        text = target;
        answer(shell_answer);
    }
    void show_plain_message(const QString& text_shown) override {
        calls << QStringLiteral("message");
        message = text_shown;
    }
    bool confirm(const QString&) override { return false; }
    QString tutorial_folder() const override { return folder; }
    QString own_executable_path() const override { return QStringLiteral("/program"); }
    bool tutorial_folder_present() const override { return true; }
    void close_notes_window() override { calls << QStringLiteral("close"); }
    void close_player_window() override { calls << QStringLiteral("close"); }
    void minimise_application() override { calls << QStringLiteral("minimise"); }
};

std::optional<std::int32_t> link_frame(const QString& src) {
    const QByteArray digits = src.mid(1, 5).toUtf8();
    return parse_integer(std::string_view(digits.constData(), size_t(digits.size())), true);
}

void check_dispatch(const QString& src, bool shell_answer) {
    RecordingTargets targets;
    targets.shell_answer = shell_answer;
    const bool handled = follow_link(targets, targets, src);
    check(handled == !src.startsWith(u'#'), "handled unless a # link", src);

    static const QStringList words = {QStringLiteral("install_codec"),
                                      QStringLiteral("restart_video"), QStringLiteral("play"),
                                      QStringLiteral("pause"), QStringLiteral("notes_in_browser")};
    if (src.startsWith(u'#')) {
        const auto frame = link_frame(src);
        check(targets.calls == (frame ? QStringList{QStringLiteral("seek")} : QStringList{}),
              "# link seeks at most", src);
        check(!frame || targets.frame == *frame, "# link seeks its frame", src);
    } else if (src.startsWith(u'_')) {
        check(targets.calls == QStringList{QStringLiteral("load")} && targets.text == src.mid(1),
              "_ link loads its page", src);
    } else if (words.contains(src)) {
        // "play" and "pause" reach playback; the other words start their launches: a
        // companion file opened as a document, or the program started again.
        const bool playback = src == u"play" || src == u"pause";
        const QString first = playback                  ? src
                              : src == u"restart_video" ? QStringLiteral("shell")
                                                        : QStringLiteral("document");
        check(playback ? targets.calls == QStringList{src}
                       : !targets.calls.isEmpty() && targets.calls.first() == first,
              "command word", src);
        check(first != u"document" || targets.text.startsWith(folder),
              "a command word opens a file of the folder", src);
    } else {
        const bool web = src.startsWith(u"http") || src.startsWith(u"HTTP");
        const QStringList expected =
            shell_answer ? QStringList{QStringLiteral("shell")}
                         : QStringList{QStringLiteral("shell"), QStringLiteral("message")};
        const QString target = web ? src : folder + src;
        check(!targets.calls.contains(QStringLiteral("message")) ||
                  targets.message.startsWith(QStringLiteral("ERROR\r\r") + target +
                                             QStringLiteral("\r\r")),
              "the failure names the target", src);
        if (!web) {
            // A file of the folder opens by its real path, and only when it really lies
            // inside the folder; anything else fails as a missing file, opening nothing.
            const QString base = QDir::cleanPath(folder) + u'/';
            const bool refused = targets.calls == QStringList{QStringLiteral("message")};
            const bool opened_inside = !targets.calls.isEmpty() &&
                                       targets.calls.first() == QStringLiteral("shell") &&
                                       (QDir::cleanPath(targets.text) + u'/').startsWith(base);
            check(refused || opened_inside, "a file link opens inside the folder or fails", src);
            if (opened_inside)
                check(targets.calls == expected, "other links go to the desktop", src);
            return;
        }
        check(targets.calls == expected, "web links go to the desktop", src);
        check(targets.text == target, "desktop target", src);
    }
}

void check_status_text(const QString& src) {
    const QString notice = QStringLiteral("owner");
    const QString text = hot_spot_status_text(src, notice);
    if (src.isEmpty()) {
        check(text == notice, "no link shows the owner notice");
        return;
    }
    check(text.size() == src.size() + 1 && text.front() == u' ', "status text", src);
    for (qsizetype i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        const bool lower = c >= u'a' && c <= u'z';
        check(text[i + 1] == (lower ? QChar(c.unicode() - 32) : c), "status text letters", src);
    }
}

void check_command_line(const QString& text) {
    const QStringList one = split_command_line(quote_command_line_argument(text));
    check(one == QStringList{text}, "a quoted argument splits back unchanged", text);
    const QString tutorial = QStringLiteral("/home/user/") + text + u'/';
    const QStringList camplayer = split_command_line(camplayer_parameters(tutorial));
    const QStringList expected = {QStringLiteral("/M"), QStringLiteral("/S"),
                                  QStringLiteral("/open"),
                                  tutorial + QStringLiteral("video_video.avi")};
    check(camplayer == expected, "Camtasia command line keeps the video path", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses whether the desktop accepts the target; the rest is the link.
    const bool shell_answer = data[0] & 1;
    const QString src =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    check_dispatch(src, shell_answer);
    check_status_text(src);
    check_command_line(src);
    return 0;
}
