// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/print_file_chooser.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

namespace quillon {

QString print_file_chooser_title() {
    return QStringLiteral("Print to File (PDF)");
}

namespace {

// The other program's window, for the chooser to stand over as its own dialog would; null
// when none is named or it cannot be found.
std::unique_ptr<QWindow> foreign_window(const QString& parent_window) {
    bool number = false;
    const WId id = parent_window.toULongLong(&number);
    if (!number || id == 0)
        return nullptr;
    return std::unique_ptr<QWindow>(QWindow::fromWinId(id));
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// Where another program's window lies on the screen; nothing off X11. (Qt knows nothing of
// the geometry of a window it did not make.)
std::optional<QRect> screen_area_of(WId id) {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto window = xcb_window_t(id);
    const ReplyOf<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const ReplyOf<xcb_translate_coordinates_reply_t> corner(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!corner)
        return std::nullopt;
    return QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
}

// Centred over the window, and kept above it by the window manager.
void stand_over(QFileDialog& dialog, QWindow& parent) {
    dialog.winId(); // makes the dialog's own window
    dialog.windowHandle()->setTransientParent(&parent);
    const std::optional<QRect> area = screen_area_of(parent.winId());
    if (!area || area->isEmpty())
        return;
    const QSize size = dialog.sizeHint();
    dialog.move(area->center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace

std::optional<QString> choose_print_file(const QString& suggested, const QString& parent_window) {
    const std::unique_ptr<QWindow> parent = foreign_window(parent_window); // outlives the dialog
    QFileDialog dialog(nullptr, print_file_chooser_title(), QFileInfo(suggested).absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF files (*.pdf)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (parent)
        stand_over(dialog, *parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (!QFileInfo(chosen).isAbsolute())
        return std::nullopt;
    return chosen;
}

int run_print_file_chooser(const QString& suggested, const QString& parent_window) {
    const std::optional<QString> chosen = choose_print_file(suggested, parent_window);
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
