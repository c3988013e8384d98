// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The notes viewer on a notes document of ~2 MB with 5,000 notes: load + anchor list, and a
// text-size change (108 -> 112 pixels per inch, reload, reading position restored), each
// beside a bare QTextDocument import + layout of the same file in the same run; the same
// document saved as UTF-8 without a charset, every paragraph with margins and an indent in
// points and inches, loaded at 112 pixels per inch (encoding detection, length conversion,
// margin scaling); and a change of the viewer's width with the reading position kept.
// Then a ~10 MB badly broken page (the same notes with thousands of unclosed and misnested
// tags, stray end tags, unclosed attribute quotes and pieces of html5lib's malformed test
// documents); with --broken-page-bare also a bare import of the same bytes (many minutes).
// Targets: loads within 1.0x of the bare import, a text-size change of the unchanged page
// (laid out again, not imported) within 0.5x; a width change within the bare import's time;
// the broken page in under 5 s. Then pages of deep nesting (nested tables, lists, objects,
// ids at every level; --deep-pages-only runs only these): each in under 1 s.
// Then pages of 100 to 50,000 notes of a common shape (a paragraph each, a small table every
// 10th, a picture every 20th; --shaped-pages-only runs only these, --notes=N one size): the
// load until a key is answered, a text-size change until a key is answered (the reading place
// at the top, then in the middle), the whole layout, and a hover over a link and off it. Targets at
// 50,000 notes: load <= 5 s, text-size change
// <= 1 s, growth from 10,000 to 50,000 notes at most 5.5x, hover independent of the size.

#include "platform/html_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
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

// The "#data" documents of html5lib's tree-construction tests, but for those that hide all
// that follows them (an unclosed comment, script, object, plain-text or frameset element): the page
// after such a piece would show nothing, and the benchmark would measure little.
QList<QByteArray> html5lib_pieces() {
    static const QRegularExpression hides_the_rest(
        QStringLiteral("<!--|<!\\[|<\\?|plaintext|script|textarea|xmp|style|title|iframe|noscript|"
                       "noembed|noframes|template|frameset|svg|math|select|object|applet"),
        QRegularExpression::CaseInsensitiveOption);
    QList<QByteArray> pieces;
    const QDir dir(QStringLiteral(QUILLON_SOURCE_DIR "/tests/data/html5lib/tree-construction"));
    for (const QString& name : dir.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray piece;
        bool in_data = false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith('#')) {
                if (in_data && !QString::fromUtf8(piece).contains(hides_the_rest))
                    pieces.append(piece);
                in_data = line == "#data";
                piece.clear();
            } else if (in_data) {
                piece += line + '\n';
            }
        }
    }
    return pieces;
}

// The notes of notes_document, ever more of them, each broken in one of several ways, with
// an html5lib document after every fourth note, up to the size given.
QByteArray broken_notes_document(qsizetype size, const QList<QByteArray>& pieces) {
    QByteArray html = "<html><head><title>Broken notes</title></head>"
                      "<body bgcolor=\"#FFFFF0\"><h1>Broken notes</h1>\n";
    const QByteArray words = "Open the Tools menu, choose Options and look at the settings on the "
                             "page that opens; the recording shows each click. Caf\xE9 &amp; "
                             "d\xE9j\xE0 vu: the page is 8-bit text.";
    for (int i = 0; html.size() < size; ++i) {
        const QByteArray frame = QByteArray::number(i * 30).rightJustified(5, '0');
        const QByteArray name = frame + "_0";
        const QByteArray step = QByteArray::number(i + 1);
        html += "<p><a name=\"" + name + "\"></a>";
        switch (i % 8) {
        case 0: // nothing closed
            html += "<b>Step " + step + " <i>" + words + " <font color=\"#800000\">" + words;
            break;
        case 1: // a table left open, its cells too
            html += "<table border=1><tr><td>Step " + step + "<td><b>" + words + "<td>" + words;
            break;
        case 2: // misnested
            html += "<div><b>Step " + step + " <i>" + words + "</b> mixed</i> <font size=2>" +
                    words + "</div></font>";
            break;
        case 3: // stray end tags
            html += "</p></td></tr></table></p>Step " + step + " " + words + "</b></i></font>";
            break;
        case 4: // an attribute quote that is never closed: the tag runs on to the next quote
            html += "<font face=\"Arial>Step " + step + " " + words + "<div>" + words;
            break;
        case 5: // a link around blocks, left open
            html += "<a href=\"#" + name + "\">Step " + step + "<div>" + words + "<div>" + words;
            break;
        case 6: // lists and cells that never end
            html += "<ul><li>Step " + step + "<li><td>" + words + "<dl><dt>" + words;
            break;
        default:
            html += "<center><b><i><u><font color=red>Step " + step + " " + words;
            break;
        }
        html += "\n";
        if (i % 4 == 3 && !pieces.isEmpty())
            html += pieces[(i / 4) % pieces.size()];
    }
    return html;
}

// What the viewer is measured against: Qt's own import of the page's bytes and its layout at
// a width, nothing of ours.
void bare_import_and_layout(const QString& path, int width, bool utf8) {
    QFile page(path);
    page.open(QIODevice::ReadOnly);
    const QByteArray bytes = page.readAll();
    QTextDocument doc;
    doc.setHtml(utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes));
    doc.setTextWidth(width);
    doc.documentLayout()->documentSize();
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

struct Figures {
    double load = 0;
    double bare = 0;
};

void show_other_page(quillon::HtmlViewer& viewer) {
    viewer.load_html_lines({QStringLiteral("<p>other</p>")});
}

// The broken page of 10 MB: its load beside a bare import + layout of the same bytes.
Figures measure_broken_page(quillon::HtmlViewer& viewer, const QString& path, bool with_bare,
                            int runs = 3) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QList<QByteArray> pieces = html5lib_pieces();
    const QByteArray bytes = broken_notes_document(10 * 1024 * 1024, pieces);
    file.write(bytes);
    file.close();
    std::printf("broken document: %.2f MB, %lld html5lib pieces\n", bytes.size() / 1048576.0,
                static_cast<long long>(pieces.size()));
    qsizetype names = 0;
    Figures figures;
    figures.load = median_ms(
        runs,
        [&] {
            viewer.load_file(path);
            names = viewer.anchor_names().count(u'\n') + 1;
        },
        [&] { show_other_page(viewer); });
    std::printf("broken page load:   %8.1f ms   (%lld names)\n", figures.load,
                static_cast<long long>(names));
    // Qt's own importer needs many minutes for the raw page (its import alone ~50 s, its
    // layout far longer), so the bare import runs only when asked for (--broken-page-bare).
    if (!with_bare)
        return figures;
    figures.bare =
        median_ms(1, [&] { bare_import_and_layout(path, viewer.viewport()->width(), false); });
    std::printf("broken page load:   %8.1f ms   bare import + layout: %8.1f ms   ratio %.2f\n",
                figures.load, figures.bare, figures.load / figures.bare);
    return figures;
}

// Pages of deep nesting, each loaded into the shown viewer: the slowest load, in ms.
double measure_deep_pages(quillon::HtmlViewer& viewer, const QString& path) {
    QByteArray paragraphs;
    for (int i = 0; i < 2000; ++i)
        paragraphs += "<p>Some words of a paragraph that runs on for a line or so, number " +
                      QByteArray::number(i) + "</p>\n";
    const auto chains = [](const QByteArray& piece, int depth, int count) {
        QByteArray page;
        for (int i = 0; i < count; ++i)
            page +=
                piece.repeated(depth) + "text" + QByteArray("</td></tr></table>").repeated(depth);
        return page;
    };
    const struct {
        const char* name;
        QByteArray page;
    } pages[] = {
        {"22 nested tables", QByteArray("<table><tr><td>").repeated(22) + "text"},
        {"100,000 nested tables", QByteArray("<table><tr><td>").repeated(100000)},
        {"100,000 nested tables with ids",
         QByteArray("<table id=t><tr id=r><td id=d>").repeated(100000)},
        {"12 nested tables, two cells each",
         QByteArray("<table border=1 width=100%><tr><td>a<td>").repeated(12) + "text"},
        {"1,000 chains of 12 nested tables", chains("<table><tr><td>", 12, 1000)},
        {"2,000 paragraphs", paragraphs},
        {"2,000 paragraphs in 8 nested tables",
         QByteArray("<table><tr><td>").repeated(8) + paragraphs},
        {"100,000 nested lists with ids", QByteArray("<ul id=u><li id=l>").repeated(100000)},
        {"30,000 nested objects", QByteArray("<object>").repeated(30000)},
    };
    double slowest = 0;
    for (const auto& page : pages) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write("<html><body><a name=00000_0></a>\n" + page.page);
        file.close();
        const double load = median_ms(
            3, [&] { viewer.load_file(path); }, [&] { show_other_page(viewer); });
        std::printf("deep page load:     %8.1f ms   %s (%.0f KB)\n", load, page.name,
                    page.page.size() / 1024.0);
        slowest = std::max(slowest, load);
    }
    return slowest;
}

// Notes of a common shape: a paragraph each, a small table every 10th, a picture every 20th.
QByteArray shaped_notes_document(int notes) {
    QByteArray html = "<html><head><title>Course notes</title></head>"
                      "<body bgcolor=\"#FFFFF0\"><h1>Course notes</h1>\n";
    for (int i = 0; i < notes; ++i) {
        const QByteArray frame = QByteArray::number(i * 30).rightJustified(7, '0');
        const QByteArray name = frame + "_0";
        html += "<p><a name=\"" + name + "\"></a><b>Step " + QByteArray::number(i + 1) +
                "</b> <a href=\"#" + name + "\">frame " + frame +
                "</a><br>\nOpen the <i>Tools</i> menu, choose <font color=\"#800000\">Options"
                "</font> and look at the settings on the page that opens; the recording shows "
                "each click, two or three lines of it, with a last sentence.</p>\n";
        if (i % 10 == 9)
            html += "<table border=1 cellpadding=2><tr><th>Key</th><th>Does</th></tr>"
                    "<tr><td>F5</td><td>plays the step</td></tr></table>\n";
        if (i % 20 == 19)
            html += "<p><img src=\"shot.png\" width=160 height=90></p>\n";
    }
    return html + "</body></html>\n";
}

// Until the viewer has answered a key posted now: with the page laid out at once, the time
// of the rest of the load; with a page laid out piecemeal, the wait of a user's key.
void until_a_key_is_answered(quillon::HtmlViewer& viewer) {
    struct Watcher : QObject {
        QEventLoop loop;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress)
                loop.quit();
            return false;
        }
    } watcher;
    viewer.installEventFilter(&watcher);
    QCoreApplication::postEvent(&viewer,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    watcher.loop.exec();
    viewer.removeEventFilter(&watcher);
}

// Brings the layout of the whole page to its end.
void finish_layout(quillon::HtmlViewer& viewer) {
    viewer.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

QPoint point_on_text(quillon::HtmlViewer& viewer, const QString& text) {
    const QTextCursor found = viewer.document()->find(text);
    QTextCursor at(viewer.document());
    at.setPosition(found.selectionStart() + 2);
    return viewer.cursorRect(at).center();
}

void move_pointer(quillon::HtmlViewer& viewer, const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, viewer.viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewer.viewport(), &move);
}

struct ShapedFigures {
    double load = 0;
    double change = 0;     // the reading place at the top of the page
    double change_far = 0; // the reading place in the middle of the page
    double hover = 0;
};

// A text-size change as the notes window makes it, from 108 to 112 pixels per inch or back,
// the reading place kept, until a key is answered.
void change_text_size(quillon::HtmlViewer& viewer, const QString& path, int& ppi) {
    const quillon::ReadingPosition position = viewer.reading_position();
    ppi = ppi == 108 ? 112 : 108;
    viewer.set_pixels_per_inch(ppi);
    viewer.load_file(path);
    viewer.set_reading_position(position);
    until_a_key_is_answered(viewer);
}

// A page of the common shape, loaded into the shown viewer.
ShapedFigures measure_shaped_page(quillon::HtmlViewer& viewer, const QString& folder, int notes,
                                  int runs) {
    QImage shot(160, 90, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    shot.save(folder + "/shot.png");
    const QString path = folder + "/shaped_notes.htm";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray bytes = shaped_notes_document(notes);
    file.write(bytes);
    file.close();
    ShapedFigures figures;
    viewer.set_pixels_per_inch(108);
    figures.load = median_ms(
        runs,
        [&] {
            viewer.load_file(path);
            until_a_key_is_answered(viewer);
        },
        [&] {
            show_other_page(viewer);
            QCoreApplication::processEvents();
        });
    QElapsedTimer whole;
    whole.start();
    finish_layout(viewer);
    const double rest = whole.nsecsElapsed() / 1e6;
    const QString middle = QString::number(notes / 2 * 30).rightJustified(7, u'0');
    int ppi = 108;
    viewer.set_scroll_offset(0);
    figures.change = median_ms(
        runs, [&] { change_text_size(viewer, path, ppi); }, [&] { finish_layout(viewer); });
    finish_layout(viewer);
    viewer.scroll_to_anchor(middle + "_0");
    figures.change_far = median_ms(
        runs, [&] { change_text_size(viewer, path, ppi); }, [&] { finish_layout(viewer); });
    finish_layout(viewer);
    viewer.scroll_to_anchor(middle + "_0");
    QCoreApplication::processEvents();
    const QPoint on_link = point_on_text(viewer, "frame " + middle);
    const QPoint off_link = point_on_text(viewer, QStringLiteral("Open the"));
    figures.hover = median_ms(std::max(runs, 9), [&] {
        move_pointer(viewer, on_link);
        move_pointer(viewer, off_link);
    });
    std::printf("%6d notes (%5.1f MB): load %8.1f ms   text-size change %8.1f ms (in the middle "
                "%8.1f ms)   hover on and off a link %6.2f ms   rest of the layout after the "
                "load %8.1f ms\n",
                notes, bytes.size() / 1048576.0, figures.load, figures.change, figures.change_far,
                figures.hover, rest);
    return figures;
}

// The pages of the common shape at each size; true when the targets are met.
bool measure_shaped_pages(quillon::HtmlViewer& viewer, const QString& folder,
                          const QList<int>& sizes, int runs = 0) {
    std::map<int, ShapedFigures> figures;
    for (const int notes : sizes)
        figures[notes] = measure_shaped_page(viewer, folder, notes,
                                             runs > 0         ? runs
                                             : notes >= 50000 ? 3
                                                              : 5);
    if (!figures.contains(10000) || !figures.contains(50000) || !figures.contains(100))
        return true;
    const ShapedFigures& small = figures[100];
    const ShapedFigures& medium = figures[10000];
    const ShapedFigures& large = figures[50000];
    const double growth = large.load / medium.load;
    const double change_growth = large.change / medium.change;
    std::printf("growth 10,000 -> 50,000 notes: load %.2fx, text-size change %.2fx; hover at "
                "50,000 / at 100 notes: %.2fx\n",
                growth, change_growth, large.hover / small.hover);
    const bool met = large.load <= 5000 && large.change <= 1000 && growth <= 5.5 &&
                     change_growth <= 5.5 && large.hover <= 3 * std::max(small.hover, 0.05);
    std::printf("target (50,000 notes: load <= 5 s, text-size change <= 1 s, growth from "
                "10,000 at most 5.5x, hover independent of the size): %s\n",
                met ? "met" : "missed");
    return met;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    QTemporaryDir dir;
    if (app.arguments().contains(QStringLiteral("--keep-pages"))) { // to profile the pages
        dir.setAutoRemove(false);
        std::printf("pages in %s\n", qPrintable(dir.path()));
    }
    if (app.arguments().contains(QStringLiteral("--broken-page-only"))) { // for a profiler
        quillon::HtmlViewer viewer;
        viewer.resize(330, 560);
        viewer.show(); // as in the notes window, where the scroll bar comes with the page
        measure_broken_page(viewer, dir.filePath("broken_notes.htm"),
                            app.arguments().contains(QStringLiteral("--broken-page-bare")), 1);
        return 0;
    }
    if (app.arguments().contains(QStringLiteral("--deep-pages-only"))) {
        quillon::HtmlViewer viewer;
        viewer.resize(330, 560);
        viewer.show();
        measure_deep_pages(viewer, dir.filePath("deep_notes.htm"));
        return 0;
    }
    const bool shaped_only = app.arguments().contains(QStringLiteral("--shaped-pages-only"));
    QList<int> shaped_sizes = {100, 1000, 10000, 50000};
    int shaped_runs = 0; // the default: 5, 3 at 50,000 notes
    for (const QString& argument : app.arguments()) {
        if (argument.startsWith(QStringLiteral("--notes=")))
            shaped_sizes = {argument.mid(8).toInt()};
        if (argument.startsWith(QStringLiteral("--runs=")))
            shaped_runs = argument.mid(7).toInt();
    }
    if (shaped_only) {
        quillon::HtmlViewer viewer;
        viewer.resize(330, 560);
        viewer.show();
        measure_shaped_pages(viewer, dir.path(), shaped_sizes, shaped_runs);
        return 0;
    }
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
        bare_import_and_layout(path, viewer.viewport()->width(), false);
    };
    // A load imports the page: the viewer shows another page before each one (loading the
    // same bytes again only lays the page out again, as a text-size change does).
    const auto show_other_page = [&] {
        ::show_other_page(viewer);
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
        viewer.set_pixels_per_inch(ppi);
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
    viewer.set_pixels_per_inch(112);
    const double styled_load = median_ms(
        runs, [&] { viewer.load_file(styled_path); }, show_other_page);
    const double styled_bare = median_ms(
        runs, [&] { bare_import_and_layout(styled_path, viewer.viewport()->width(), true); });
    std::printf("UTF-8, pt/in margins: %6.1f ms   bare import + layout: %8.1f ms   ratio %.2f\n",
                styled_load, styled_bare, styled_load / styled_bare);
    viewer.set_pixels_per_inch(108);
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

    const Figures broken =
        measure_broken_page(viewer, dir.filePath("broken_notes.htm"),
                            app.arguments().contains(QStringLiteral("--broken-page-bare")));

    const double deep = measure_deep_pages(viewer, dir.filePath("deep_notes.htm"));

    const bool shaped = measure_shaped_pages(viewer, dir.path(), shaped_sizes, shaped_runs);

    const bool met = load <= 1.0 * bare && change <= 0.5 * bare_again &&
                     styled_load <= 1.0 * styled_bare && resize <= bare_again &&
                     (broken.bare == 0 || broken.load <= 1.0 * broken.bare) && broken.load < 5000 &&
                     deep < 1000 && shaped;
    std::printf("target (loads within 1.0x of the bare import, a text-size change of an unchanged "
                "page within 0.5x, the broken page in under 5 s, each deep page in under 1 s): "
                "%s\n",
                met ? "met" : "missed");
    return 0;
}
