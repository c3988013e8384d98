// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tutorial folder: the names of its companion files, the anchor its notes start at, and the
// rule that keeps every file the folder names inside it. The folder may come from a stranger:
// what it names is opened first and judged on what was opened (see folder_files.h).

#include "platform/folder_files.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

namespace quillon {

// The companion files of a tutorial, by their names in the folder.
namespace companion {
inline constexpr QStringView video = u"video_video.avi";
inline constexpr QStringView notes = u"video_notes.htm";
inline constexpr QStringView no_codec_page = u"video_no_codec.htm";
inline constexpr QStringView help_page = u"video_help.htm";
inline constexpr QStringView codec_installer = u"video_tscc.exe";
inline constexpr QStringView camtasia_player = u"camplayer.exe";
} // namespace companion

// The name of the first note: the notes index starts at it, and a notes page without it has
// no notes the player can stop at.
inline constexpr std::string_view start_anchor = "00000_0";

class TutorialFolder {
public:
    // The folder as the user named it; a path separator is added where it has none.
    explicit TutorialFolder(const QString& path);

    // The folder, ending with the path separator.
    const QString& path() const { return path_; }
    // A file of the folder by its name (no check: see open and real_path).
    QString file(QStringView name) const { return QString(path_).append(name); }
    QString video_path() const { return file(companion::video); }
    QString notes_path() const { return file(companion::notes); }

    // Whether a path is spelled as one inside the folder (by name only: a name inside may
    // lead anywhere, which open and real_path judge).
    bool names(const QString& path) const { return path.startsWith(path_); }
    // What path names, opened and judged: outside unless it really lies inside the folder.
    OpenedFile open(const QString& path) const { return open_file_inside(path_, path); }
    // The path of an existing file of the folder, where it really lies inside it; nullopt for
    // a missing one or one that leads out of the folder.
    std::optional<QString> real_path(const QString& path) const {
        return real_path_inside(path_, path);
    }
    // Whether the folder is still there under its name (not moved, renamed or removed).
    bool present() const;

private:
    QString path_;
};

} // namespace quillon
