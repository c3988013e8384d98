#include "support/tutorial_folder.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

namespace quillon::testing {

namespace {
QString temp_root() {
    const QByteArray root = qgetenv("QUILLON_TEST_TMP");
    if (root.isEmpty())
        return QDir::tempPath() + QStringLiteral("/quillon tutorial XXXXXX");
    QDir().mkpath(QString::fromLocal8Bit(root));
    return QString::fromLocal8Bit(root) + QStringLiteral("/quillon tutorial XXXXXX");
}
} // namespace

TutorialFolder::TutorialFolder() : dir_(temp_root()) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary tutorial folder");
}

QString TutorialFolder::path() const {
    return dir_.path() + QLatin1Char('/');
}

void TutorialFolder::write(const QString& name, const QByteArray& content) const {
    QFile file(path() + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

void TutorialFolder::remove(const QString& name) const {
    QFile::remove(path() + name);
}

QByteArray TutorialFolder::notes_page(const QStringList& anchors) {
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
