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
bool run_command_word(LinkTargets& targets, PlaybackCommands& playback, const QString& src) {
    if (src == u"install_codec")
        targets.run_codec_installer();
    else if (src == u"restart_video")
        targets.restart_program();
    else if (src == u"play")
        playback.play();
    else if (src == u"pause")
        playback.pause();
    else if (src == u"notes_in_browser")
        targets.open_notes_in_browser();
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
// links followed; elsewhere it fails as a missing file does, at once. The desktop's answer
// comes later; a refusal shows the same message then.
void open_on_desktop(LinkTargets& targets, const QString& src) {
    const bool web = is_web_address(src);
    const QString target = web ? src : targets.tutorial_folder() + src;
    std::optional<QString> openable = target;
    if (!web) {
        openable = real_path_inside(targets.tutorial_folder(), target);
        if (!openable) {
            qCWarning(notes_log).noquote()
                << QStringLiteral("link to %1: no such file inside the tutorial folder %2")
                       .arg(target, targets.tutorial_folder());
            targets.show_plain_message(not_available_message(target, web));
            return;
        }
    }
    targets.shell_open(*openable, [&targets, target, web](bool opened) {
        if (!opened)
            targets.show_plain_message(not_available_message(target, web));
    });
}

} // namespace

bool follow_link(LinkTargets& targets, PlaybackCommands& playback, const QString& src) {
    if (src.startsWith(u'#')) {
        seek_to_link_frame(playback, src);
        return false;
    }
    if (src.startsWith(u'_'))
        targets.load_notes_page(src.mid(1));
    else if (!run_command_word(targets, playback, src))
        open_on_desktop(targets, src);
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
