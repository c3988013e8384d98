#pragma once
// Files named by pages and links of a tutorial folder, which may come from a stranger: where
// a name really leads, and reading a file only when it is an ordinary file of bounded size.

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillon {

// The real path of an existing file or folder ("." and ".." and doubled separators taken out,
// then symbolic links followed) when it lies inside folder or is folder itself; nullopt when
// it is missing or leads anywhere else. An empty folder holds nothing.
std::optional<QString> real_path_inside(const QString& folder, const QString& path);

// The whole content of a regular file of at most max_bytes; nullopt for anything else (a
// missing or unreadable file, a folder, a device, a named pipe or socket, a larger file).
// Never blocks on a named pipe.
std::optional<QByteArray> read_regular_file(const QString& path, qint64 max_bytes);

} // namespace quillon
