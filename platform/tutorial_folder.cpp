// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tutorial_folder.h"

#include <QFileInfo>

namespace quillon {

// Leaves an empty path empty, since an added separator would name the root; present() asks the
// disk anew each time.
TutorialFolder::TutorialFolder(const QString& path)
    : path_(path.isEmpty() || path.endsWith(u'/') ? path : path + u'/') {}

bool TutorialFolder::present() const {
    return QFileInfo(path_).isDir();
}

} // namespace quillon
