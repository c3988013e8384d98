// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print_file_chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace quillon {

QString print_file_chooser_title() {
    return QStringLiteral("Print to File (PDF)");
}

std::optional<QString> choose_print_file(const QString& suggested) {
    QFileDialog dialog(nullptr, print_file_chooser_title(), QFileInfo(suggested).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (!QFileInfo(chosen).isAbsolute())
        return std::nullopt;
    return chosen;
}

int run_print_file_chooser(const QString& suggested) {
    const std::optional<QString> chosen = choose_print_file(suggested);
    if (!chosen)
        return 1;
    const QByteArray name = QFile::encodeName(*chosen);
    for (qsizetype written = 0; written < name.size();) {
        const ssize_t n =
            ::write(STDOUT_FILENO, name.constData() + written, std::size_t(name.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 1;
        written += n;
    }
    return 0;
}

} // namespace quillon
