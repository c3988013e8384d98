// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/link_commands.h"

#include "notes/logging.h"
#include "platform/folder_files.h"
#include "player/note_index.h"

#include <optional>
#include <string_view>

namespace quillon {

namespace {

constexpr QChar carriage_return = u'\r';

// "#" links: characters 2 to 6 are the frame number; anything else there seeks nothing.
void seek_to_link_frame(PlaybackCommands& playback, const QString& src) {
    const QByteArray frame_text = src.mid(1, 5).toUtf8();
    if (const auto frame =
            parse_integer(std::string_view(frame_text.constData(), frame_text.size()), true))
        playback.seek_to_frame(*frame);
}

// The five command words, compared exactly, letter case included.
bool run_command_word(LaunchSeams& seams, PlaybackCommands& playback, const QString& src) {
    if (src == u"install_codec")
        run_codec_installer(seams);
    else if (src == u"restart_video")
        restart_program(seams);
    else if (src == u"play")
        playback.play();
    else if (src == u"pause")
        playback.pause();
    else if (src == u"notes_in_browser")
        open_notes_in_browser(seams);
    else
        return false;
    return true;
}

bool is_web_address(const QString& src) {
    const QStringView start = QStringView(src).left(4);
    return start == u"HTTP" || start == u"http";
}

// The message for a target the desktop could not open (or a file not in the folder).
QString not_available_message(const QString& target, bool web) {
    QString message = QStringLiteral("ERROR") + carriage_return + carriage_return + target +
                      carriage_return + carriage_return +
                      QStringLiteral("The page is not available.");
    if (web)
        message += QStringLiteral(" Please check your internet connection.");
    return message;
}

// Web addresses open as they are; every other text names a file of the tutorial folder,
// which opens only where it really lies inside that folder, with "..", "." and symbolic
// links followed; elsewhere it fails as a missing file does, at once (nullopt).
std::optional<QString> openable_target(LaunchSeams& seams, const QString& target, bool web) {
    if (web)
        return target;
    std::optional<QString> openable = real_path_inside(seams.tutorial_folder(), target);
    if (!openable) {
        qCWarning(notes_log).noquote()
            << QStringLiteral("link to %1: no such file inside the tutorial folder %2")
                   .arg(target, seams.tutorial_folder());
        seams.show_plain_message(not_available_message(target, web));
    }
    return openable;
}

} // namespace

// The desktop's answer comes later; a refusal shows the same message as a file that is not
// there.
bool follow_link(LaunchSeams& seams, PlaybackCommands& playback, const QString& src) {
    if (src.startsWith(u'#')) {
        seek_to_link_frame(playback, src);
        return false;
    }
    if (src.startsWith(u'_')) {
        seams.load_notes_page(src.mid(1));
    } else if (!run_command_word(seams, playback, src)) {
        const bool web = is_web_address(src);
        const QString target = web ? src : seams.tutorial_folder() + src;
        if (const std::optional<QString> openable = openable_target(seams, target, web))
            seams.shell_open(*openable, QString(), [&seams, target, web](bool opened) {
                if (!opened)
                    seams.show_plain_message(not_available_message(target, web));
            });
    }
    return true;
}

QString hot_spot_status_text(const QString& src, const QString& owner_notice) {
    if (src.isEmpty())
        return owner_notice;
    QString text = u' ' + src.left(longest_status_link);
    for (QChar& c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return text;
}

} // namespace quillon
