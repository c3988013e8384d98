// The notes viewer on a notes document of ~2 MB with 5,000 notes: load + anchor list, and a
// text-size change (108 -> 112 pixels per inch, reload, reading position restored), each
// beside a bare QTextDocument import + layout of the same file in the same run; the same
// document saved as UTF-8 without a charset, every paragraph with margins and an indent in
// points and inches, loaded at 112 pixels per inch (encoding detection, length conversion,
// margin scaling); and a change of the viewer's width with the reading position kept.
// Targets: loads within 1.0x of the bare import, a text-size change of the unchanged page
// (laid out again, not imported) within 0.5x; a width change within the bare import's time.

#include "platform/html_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray notes_document(int notes) {
    QByteArray html = "<html><head><title>Course notes</title></head>"
                      "<body bgcolor=\"#FFFFF0\"><h1>Course notes</h1>\n";
    for (int i = 0; i < notes; ++i) {
        const QByteArray frame = QByteArray::number(i * 30).rightJustified(5, '0');
        const QByteArray name = frame + "_0";
        html += "<p><a name=\"" + name + "\"></a><b>Step " + QByteArray::number(i + 1) +
                "</b> <a href=\"#" + name + "\">frame " + frame +
                "</a><br>\nOpen the <i>Tools</i> menu, choose <font color=\"#800000\">Options"
                "</font> and look at the settings on the page that opens; the recording shows "
                "each click. Caf\xE9 &amp; d\xE9j\xE0 vu: the page is 8-bit text. Some more words "
                "so that a note is about as long as a real one, two or three lines of it, with a "
                "last sentence.</p>\n";
    }
    return html + "</body></html>\n";
}

// before, untimed, runs ahead of each run of body.
double median_ms(int runs, const std::function<void()>& body,
                 const std::function<void()>& before = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("video_notes.htm");
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = notes_document(5000);
    file.write(bytes);
    file.close();
    std::printf("notes document: %.2f MB, 5000 notes\n", bytes.size() / 1048576.0);

    quillon::HtmlViewer viewer;
    viewer.resize(330, 560);
    constexpr int runs = 5;

    const auto bare_import = [&] {
        QFile page(path);
        page.open(QIODevice::ReadOnly);
        QTextDocument doc;
        doc.setHtml(QString::fromLatin1(page.readAll()));
        doc.setTextWidth(viewer.viewport()->width());
        doc.documentLayout()->documentSize();
    };
    // A load imports the page: the viewer shows another page before each one (loading the
    // same bytes again only lays the page out again, as a text-size change does).
    const auto show_other_page = [&] {
        viewer.load_html_lines({QStringLiteral("<p>other</p>")});
    };
    qsizetype names = 0;
    const double load = median_ms(
        runs,
        [&] {
            viewer.load_file(path);
            names = viewer.anchor_names().count(u'\n') + 1;
        },
        show_other_page);
    const double bare = median_ms(runs, bare_import);
    std::printf("load + anchor list: %8.1f ms   bare import + layout: %8.1f ms   ratio %.2f"
                "   (%lld names)\n",
                load, bare, load / bare, static_cast<long long>(names));

    // A note in the middle: finding the block at the top of the view walks the blocks above.
    if (!viewer.scroll_to_anchor("60000_0"))
        return 1;
    int ppi = 108;
    const double change = median_ms(runs, [&] {
        const quillon::ReadingPosition position = viewer.reading_position();
        ppi = ppi == 108 ? 112 : 108;
        quillon::HtmlViewer::set_pixels_per_inch(ppi);
        viewer.load_file(path);
        viewer.set_reading_position(position);
    });
    const double bare_again = median_ms(runs, bare_import);
    std::printf("text-size change:   %8.1f ms   bare import + layout: %8.1f ms   ratio %.2f\n",
                change, bare_again, change / bare_again);

    // UTF-8 without a charset, lengths in physical units.
    const QString styled_path = dir.filePath("styled_notes.htm");
    QFile styled(styled_path);
    if (!styled.open(QIODevice::WriteOnly))
        return 1;
    styled.write(QString::fromLatin1(bytes)
                     .replace("<p>", "<p style=\"margin: 3pt 9pt; text-indent: 0.1in\">")
                     .toUtf8());
    styled.close();
    quillon::HtmlViewer::set_pixels_per_inch(112);
    const double styled_load = median_ms(
        runs, [&] { viewer.load_file(styled_path); }, show_other_page);
    const double styled_bare = median_ms(runs, [&] {
        QFile page(styled_path);
        page.open(QIODevice::ReadOnly);
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(page.readAll()));
        doc.setTextWidth(viewer.viewport()->width());
        doc.documentLayout()->documentSize();
    });
    std::printf("UTF-8, pt/in margins: %6.1f ms   bare import + layout: %8.1f ms   ratio %.2f\n",
                styled_load, styled_bare, styled_load / styled_bare);
    quillon::HtmlViewer::set_pixels_per_inch(108);
    viewer.load_file(path);
    // A new width (dragging an edge of the notes window) lays the page out anew and puts the
    // block that was at the top back there.
    viewer.show(); // the first show brings the text cursor into view: scroll back
    viewer.scroll_to_anchor("60000_0");
    int width = viewer.width();
    const double resize = median_ms(runs, [&] {
        width = width == 330 ? 300 : 330;
        viewer.resize(width, viewer.height());
    });
    std::printf("width change:       %8.1f ms   bare import + layout: %8.1f ms   ratio %.2f\n",
                resize, bare_again, resize / bare_again);
    quillon::ReadingPosition found;
    const double find = median_ms(runs, [&] { found = viewer.reading_position(); });
    std::printf("reading position:   %8.1f ms   (block %d of the view's top)\n", find, found.block);
    const bool met = load <= 1.0 * bare && change <= 0.5 * bare_again &&
                     styled_load <= 1.0 * styled_bare && resize <= bare_again;
    std::printf("target (loads within 1.0x of the bare import, a text-size change of an unchanged "
                "page within 0.5x): %s\n",
                met ? "met" : "missed");
    return 0;
}
