// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tutorial_folder.h"
#include "support/test_temp.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace quillon::testing {

// Owns a temporary folder that a test fills with files, and builds HTML pages to put there.
// QTemporaryDir deletes the folder and its content with the object; a failed setup or write
// throws.
TemporaryTutorial::TemporaryTutorial()
    : dir_(test_temp_template(QStringLiteral("quillon tutorial"))) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary tutorial folder");
}

QString TemporaryTutorial::path() const {
    return dir_.path() + QLatin1Char('/');
}

void TemporaryTutorial::write(const QString& name, const QByteArray& content) const {
    QFile file(path() + name);
    // WriteOnly truncates an existing file, so writing a name again replaces its content; a short
    // write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

void TemporaryTutorial::remove(const QString& name) const {
    // The result is ignored, so removing an absent file passes silently.
    QFile::remove(path() + name);
}

QByteArray TemporaryTutorial::notes_page(const QStringList& anchors) {
    QByteArray page = "<html><head><title>Notes</title></head><body>\n";
    for (const QString& anchor : anchors) {
        page +=
            "<h2><a name=\"" + anchor.toLatin1() + "\">Note " + anchor.toLatin1() + "</a></h2>\n";
        for (int i = 0; i < 12; ++i)
            page += "<p>Some words about this step of the tutorial, line " + QByteArray::number(i) +
                    ".</p>\n";
    }
    page += "</body></html>\n";
    return page;
}

} // namespace quillon::testing
