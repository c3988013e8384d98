// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
// Pages nested as deep as a stranger likes, each loaded (and loaded again, changed) into the
// real notes viewer and checked by the notes checker: neither crashes nor hangs, what the
// parser is given stays within the nesting limit, Qt is given no more nested tables than it
// lays out quickly, the anchors stay, and the checker says where the nesting was cut.

#include "notes/notes_checker.h"
#include "platform/html_anchor_scan.h"
#include "platform/html_tree.h"
#include "platform/html_viewer.h"
#include "support/tutorial_folder.h"

#include <QTextDocument>
#include <QTextFrame>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace quillon {
namespace {

using testing::TemporaryTutorial;

// The depth of the tree the parser builds, walked without recursion.
int parsed_depth(const QByteArray& utf8) {
    const HtmlTree tree(utf8);
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> pending{{tree.document(), 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
            continue;
        const GumboVector& children =
            node->type == GUMBO_NODE_ELEMENT ? node->v.element.children : node->v.document.children;
        for (unsigned i = 0; i < children.length; ++i)
            pending.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
    }
    return deepest;
}

struct Frames {
    int deepest = 0;       // tables in tables, the root frame not counted
    int deeper_than_2 = 0; // frames nested in two or more others
};

Frames frames_of(const QTextDocument& document) {
    Frames frames;
    std::vector<std::pair<const QTextFrame*, int>> pending{{document.rootFrame(), 0}};
    while (!pending.empty()) {
        const auto [frame, depth] = pending.back();
        pending.pop_back();
        frames.deepest = std::max(frames.deepest, depth);
        frames.deeper_than_2 += depth > 2 ? 1 : 0;
        for (const QTextFrame* child : frame->childFrames())
            pending.push_back({child, depth + 1});
    }
    return frames;
}

QByteArray repeated(const QByteArray& piece, int times) {
    return piece.repeated(times);
}

QByteArray chains_of_tables(int depth, int count) {
    QByteArray page;
    for (int i = 0; i < count; ++i)
        page += repeated("<table><tr><td>", depth) + "text" +
                repeated("</td></tr></table>", depth) + "\n";
    return page;
}

struct Shape {
    const char* name;
    QByteArray body;              // after line 1, which holds the anchor 00000_0
    const char* anchor = nullptr; // another anchor that stays listed
    bool nesting_cut = true;      // the checker reports line 2
    bool tables_cut = false;      // the checker reports a table nested too deep
};

std::vector<Shape> shapes() {
    return {
        {"30,000 nested objects", repeated("<object>", 30000)},
        {"100,000 nested divisions with an id", repeated("<div id=a>", 100000), "a"},
        {"100,000 nested bold with an id", repeated("<b id=x>", 100000), "x"},
        {"100,000 nested tables, rows and cells with ids",
         repeated("<table id=t><tr id=r><td id=d>", 100000), "d", true, true},
        {"100,000 nested pictures", repeated("<svg>", 100000)},
        {"100,000 nested tables", repeated("<table><tr><td>", 100000), nullptr, true, true},
        {"100,000 nested lists with ids", repeated("<ul id=u><li id=l>", 100000), "l"},
        {"fields nested in a picture", "<svg>" + repeated("<input>", 100000)},
        {"styles nested in a picture", "<svg>" + repeated("<style>", 100000)},
        {"a title a selection ignores, then divisions",
         "<select><title></select>" + repeated("<div id=s>", 100000), "s"},
        {"anchors deep in a picture", "<svg>" + repeated("<g id=g>", 100000), "g"},
        {"22 nested tables", repeated("<table><tr><td>", 22) + "text", nullptr, false, true},
        {"1,000 chains of 12 nested tables", chains_of_tables(12, 1000), nullptr, false, true},
        {"3 nested tables", chains_of_tables(3, 10), nullptr, false, false},
    };
}

TEST(DeepPages, LoadAndCheckWithinTheLimits) {
    TemporaryTutorial folder;
    folder.write("video_no_codec.htm", "<p>opening</p>");
    folder.write("video_help.htm", "<p>help</p>");
    folder.write("video_video.avi", "");
    HtmlViewer viewer;
    viewer.resize(330, 560);
    viewer.set_folder(folder.path());
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const QByteArray page = "<a name=00000_0></a>first\n" + shape.body;
        folder.write("video_notes.htm", page);

        // The groups of rows the parser adds to every table on its own count for nothing:
        // a table, its row and its cell stand four deep.
        EXPECT_LE(parsed_depth(limited_for_parsing(QString::fromUtf8(page)).page),
                  4 * max_tag_depth * 4 / 3 + 4);

        viewer.load_file(folder.path() + "video_notes.htm");
        folder.write("video_notes.htm", page + "\nchanged"); // "reload notes"
        viewer.load_file(folder.path() + "video_notes.htm");
        ASSERT_TRUE(viewer.shows_document());
        const QStringList names = viewer.anchor_names().split(u'\n');
        EXPECT_TRUE(names.contains("00000_0"));
        if (shape.anchor) {
            EXPECT_TRUE(names.contains(shape.anchor));
        }
        EXPECT_TRUE(viewer.scroll_to_anchor("00000_0"));
        const Frames frames = frames_of(*viewer.document());
        EXPECT_LE(frames.deepest, max_table_nesting);

        const std::vector<NotesProblem> problems =
            check_tutorial(folder.path(), VideoFacts{true, 100, {}});
        bool nesting_cut = false;
        bool tables_cut = false;
        for (const NotesProblem& problem : problems) {
            nesting_cut |=
                problem.message.startsWith("tags nested more than 128 deep") && problem.line == 2;
            tables_cut |=
                problem.message.startsWith("nested tables here would take the player too long");
        }
        EXPECT_EQ(nesting_cut, shape.nesting_cut);
        EXPECT_EQ(tables_cut, shape.tables_cut);
    }
}

// Each table nested in another costs layout work by what it holds: past the budget, tables
// are plain blocks, however many chains of them the page has; a few small ones stay tables.
TEST(DeepPages, NestedTablesStopAtTheLayoutBudget) {
    const auto frames_for = [](const QByteArray& page) {
        QTextDocument document;
        document.setHtml(scan_html_anchors(QString::fromUtf8(page)).html);
        return frames_of(document);
    };
    EXPECT_EQ(frames_for(chains_of_tables(3, 10)).deepest, 3);
    EXPECT_EQ(frames_for(chains_of_tables(3, 10)).deeper_than_2, 10);
    // A long chain runs out of budget before the deepest nesting allowed.
    const Frames chain = frames_for(repeated("<table><tr><td>", 22));
    EXPECT_GE(chain.deepest, 3);
    EXPECT_LT(chain.deepest, max_table_nesting);
    const Frames many = frames_for(chains_of_tables(12, 1000));
    EXPECT_LE(many.deepest, max_table_nesting);
    EXPECT_LT(many.deeper_than_2, 1000);
}

} // namespace
} // namespace quillon
