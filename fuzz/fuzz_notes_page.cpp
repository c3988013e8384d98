// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a notes page, as a stranger may write them, through the whole road into the
// notes viewer: decoding, the anchor scan, the import with its anchor markers, and the
// viewer's load. Checked besides "no crash": every anchor the scan marks reaches the document
// once and in order, no marker is left in the text, the viewer lists each name once in
// order, and going to any listed anchor keeps the view in its scroll range.

#include "fuzz_support.h"

#include "platform/errors.h"
#include "platform/html_anchor_markers.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_decoding.h"
#include "platform/html_viewer.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdint>

using namespace quillon;
using namespace quillon::fuzzing;

namespace {

qsizetype marker_plane_characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() &&
            is_marker_plane(QChar::surrogateToUcs4(text.at(i), text.at(i + 1)))) {
            ++count;
            ++i;
        }
    }
    return count;
}

void check_scan(const ScannedHtml& scanned) {
    qsizetype marked = 0;
    for (size_t i = 0; i < scanned.sites.size(); ++i) {
        const QString marker = anchor_marker(i);
        const qsizetype found = marker.isEmpty() ? 0 : scanned.html.count(marker);
        check(found == (scanned.sites[i].marked ? 1 : 0), "marker count of a site",
              scanned.sites[i].name);
        marked += scanned.sites[i].marked ? 1 : 0;
    }
    check(marker_plane_characters(scanned.html) == marked, "stray marker characters");
}

void check_names(const QStringList& names, const std::vector<AnchorSite>& sites) {
    for (qsizetype i = 1; i < names.size(); ++i)
        check(QString::compare(names[i - 1], names[i], Qt::CaseInsensitive) < 0,
              "anchor names sorted and unique", names[i]);
    for (const QString& name : names) {
        const bool from_page = std::any_of(sites.begin(), sites.end(),
                                           [&](const AnchorSite& s) { return s.name == name; });
        check(from_page, "listed name comes from the page", name);
        check(!name.contains(u'\n') && !name.contains(u'\r'), "a name is one line", name);
    }
}

void check_import(const ScannedHtml& scanned) {
    QTextDocument document;
    document.setHtml(scanned.html);
    const std::vector<int> positions = take_anchor_markers(document, scanned.sites.size());
    int last = 0;
    for (size_t i = 0; i < scanned.sites.size(); ++i) {
        if (!scanned.sites[i].marked)
            continue;
        check(positions[i] >= 0, "a marked anchor reaches the document", scanned.sites[i].name);
        check(positions[i] >= last, "anchor positions in page order", scanned.sites[i].name);
        check(positions[i] < document.characterCount(), "anchor position inside the document");
        last = positions[i];
    }
    check(marker_plane_characters(document.toRawText()) == 0, "markers left in the document");
}

void check_viewer(const QString& path, const QStringList& names) {
    static HtmlViewer* viewer = [] {
        auto* made = new HtmlViewer; // lives for the whole run
        made->resize(300, 400);
        return made;
    }();
    try {
        viewer->load_file(path);
    } catch (const UserError& error) {
        fail("the page could not be loaded", error.text());
    }
    check(viewer->anchor_names() == names.join(u'\n'), "viewer's anchor list");
    QScrollBar* bar = viewer->verticalScrollBar();
    for (const QString& name : names) {
        if (!viewer->scroll_to_anchor(name))
            continue;
        check(bar->value() >= bar->minimum() && bar->value() <= bar->maximum(),
              "anchor scroll inside the range", name);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const DecodedHtml decoded = decode_html(bytes);
    const ScannedHtml scanned = scan_html_anchors(decoded.text);
    check_scan(scanned);
    const QStringList names = unique_sorted_anchor_names(scanned.sites);
    check_names(names, scanned.sites);
    check_import(scanned);

    const QString path = folder.filePath(QStringLiteral("video_notes.htm"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the page");
    file.close();
    check_viewer(path, names);
    return 0;
}
