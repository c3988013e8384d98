// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// A page title, as the author of a notes page writes it, through the page header of printed
// notes: the title the viewer reads from the page, the eight header lines, and the header
// viewer that lays them out and draws them. Checked besides "no crash": the header has its
// eight lines with the page numbers, and a title without markup shows as written.

#include "fuzz_support.h"

#include "notes/print_header.h"
#include "platform/html_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstdint>

using namespace quillon;
using namespace quillon::fuzzing;

namespace {

HtmlViewer& viewer() {
    static HtmlViewer* made = [] {
        auto* v = new HtmlViewer; // lives for the whole run
        v->set_end_margin(0);
        v->resize(600, 80);
        return v;
    }();
    return *made;
}

// Printable ASCII without markup: such a title must show exactly as written.
bool plain_text(const QString& title) {
    for (QChar c : title)
        if (c < u' ' || c > u'~' || c == u'<' || c == u'&')
            return false;
    return true;
}

void draw(QTextDocument& document) {
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.setTextWidth(image.width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, image.width(), image.height());
    document.documentLayout()->draw(&painter, context);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QString written = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    // The title as the viewer reads it from a page's TITLE element.
    viewer().load_html_lines({QStringLiteral("<html><head><title>") + written +
                              QStringLiteral("</title></head><body>notes</body></html>")});
    const QString page_title = viewer().document_title();

    for (const QString& title : {written, page_title}) {
        const QStringList lines = print_header_lines(QStringLiteral("17/12/2026"),
                                                     QStringLiteral("05:00:00"), title, 3, 12);
        check(lines.size() == 8, "eight header lines");
        check(lines[5].contains(QStringLiteral(">3</SPAN>")) &&
                  lines[5].endsWith(QStringLiteral("12</SPAN></TD>")),
              "page numbers in the header");
        viewer().load_html_lines(lines);
        const QString shown = viewer().document()->toPlainText().simplified();
        if (plain_text(title))
            check(shown.contains(title.simplified()) && shown.contains(QStringLiteral("12")),
                  "a plain title shows as written", title);
        draw(*viewer().document());
    }
    return 0;
}
