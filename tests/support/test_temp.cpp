// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_temp.h"

#include <QDir>

namespace quillon::testing {

// Builds paths for the tests' temporary files; the root is read from the environment and created
// on each call, before it is used.
QString test_tmp_root() {
    const QString root = qEnvironmentVariable("QUILLON_TEST_TMP", QDir::tempPath());
    QDir().mkpath(root);
    return root;
}

QString test_temp_template(const QString& name) {
    return test_tmp_root() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

} // namespace quillon::testing
