// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where tests keep their files: $QUILLON_TEST_TMP (set by ctest), else the system's
// temporary folder.

#include <QString>

namespace quillon::testing {

// The root folder, made if missing.
QString test_tmp_root();

// A QTemporaryDir template under the root: "<root>/<name>-XXXXXX".
QString test_temp_template(const QString& name);

} // namespace quillon::testing
