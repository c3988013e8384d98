// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes to the system, text to Qt: a name whose bytes are not valid UTF-8
// (a folder copied from an old disk, "dir\xff\xfe") does not survive the trip into a QString
// and back. Such a folder is held open for the life of the program and named by its handle,
// "/proc/self/fd/N", which is plain text and leads to the very folder, its files and the
// names inside it; where a path must leave the program (another program's argument, a
// message), native_path() gives the real bytes back.

#include <QByteArray>
#include <QString>
#include <vector>

namespace quillon {

// Folders held open so that their handles can name them; closed when it goes.
class HeldFolders {
public:
    HeldFolders() = default;
    ~HeldFolders();
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    // The handle of a folder opened now, or -1.
    int hold(const QByteArray& folder);

private:
    std::vector<int> handles_;
};

// The path as Qt can carry it: the text of the bytes when they survive the round trip, else
// (an existing folder, or a file, which then stands for its folder) the handle name of the
// folder held in held, ending with "/". A missing path that is no valid text comes back as
// its text, with replacement characters: it is reported as missing all the same.
QString usable_path(const QByteArray& native, HeldFolders& held);

// The folder of the running program, as usable_path gives it, ending with "/"; empty when it
// cannot be found.
QString program_folder_path(HeldFolders& held);

// The bytes that name path for the system: a handle name "/proc/self/fd/N/..." becomes the
// real path of the folder it names, followed by the rest.
QByteArray native_path(const QString& path);

// The path as a user should see it in a message (invalid bytes as replacement characters).
QString shown_path(const QString& path);

} // namespace quillon
