// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary tutorial folder with the companion pages a test asks for.

#include <QString>
#include <QTemporaryDir>

namespace quillon::testing {

class TemporaryTutorial {
public:
    TemporaryTutorial();
    // The folder, ending with "/".
    QString path() const;
    void write(const QString& name, const QByteArray& content) const;
    void remove(const QString& name) const;
    // A notes page with these anchor names, each a heading with some text after it.
    static QByteArray notes_page(const QStringList& anchors);

private:
    QTemporaryDir dir_;
};

} // namespace quillon::testing
