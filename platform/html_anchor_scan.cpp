// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_anchor_scan.h"

#include "platform/css_lengths.h"
#include "platform/html_anchor_markers.h"
#include "platform/html_nesting.h"
#include "platform/html_tag_kinds.h"
#include "platform/html_tree.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <gumbo.h>
#include <vector>

namespace quillon {
namespace {

// Deeper elements keep their content but lose their tags, but for line breaks and images;
// each block among them (a paragraph, a list item, a cell) becomes a block of its own there,
// so that unclosed tags do not leave the rest of the page as one huge paragraph.
constexpr int max_depth = max_tag_depth;
// The parser spends time in proportion to the depth of what is open for every piece of text:
// tags that would nest deeper than this, well past the deepest tags written, are taken out
// before it reads the page.
constexpr int max_open_tags = 4 * max_depth;

// Where a node stands: its depth, the tables around it, whether what it shows is hidden,
// and whether its text is raw.
struct Context {
    int depth = 0;
    int tables = 0; // written as tables
    bool hidden = false;
    bool raw = false;
    bool flat_table = false; // the table its rows and cells belong to is written as blocks
};

// How an element is written.
struct ElementPlan {
    QString name; // of the tags written
    bool deep = false;
    bool foreign = false;
    bool hidden = false; // its content
    bool with_tags = false;
    bool flat_block = false;
    Context children;
};

// The name of each kind of tag, made once: a large page has hundreds of thousands of tags.
QString tag_name(GumboTag tag) {
    static const std::array<QString, GUMBO_TAG_LAST> names = [] {
        std::array<QString, GUMBO_TAG_LAST> made;
        for (int t = 0; t < GUMBO_TAG_LAST; ++t)
            made[size_t(t)] = QString::fromLatin1(gumbo_normalized_tagname(GumboTag(t)));
        return made;
    }();
    if (tag >= 0 && tag < GUMBO_TAG_LAST)
        return names[size_t(tag)];
    return QString::fromLatin1(gumbo_normalized_tagname(tag));
}

// flat_table: for a table, whether it is written as plain blocks.
ElementPlan plan_of(const GumboNode* node, const Context& context, bool flat_table) {
    const GumboElement& e = node->v.element;
    ElementPlan plan;
    plan.foreign = e.tag_namespace != GUMBO_NAMESPACE_HTML || e.tag == GUMBO_TAG_UNKNOWN;
    plan.hidden = context.hidden || plan.foreign || hides_content(e.tag);
    // A link or meta element outside the head shows nothing, and Qt's importer takes what
    // follows it for its content: it is left out there.
    const bool head_only = (e.tag == GUMBO_TAG_LINK || e.tag == GUMBO_TAG_META) &&
                           !(node->parent && node->parent->type == GUMBO_NODE_ELEMENT &&
                             node->parent->v.element.tag == GUMBO_TAG_HEAD);
    plan.deep = context.depth >= max_depth;
    plan.with_tags = !plan.foreign && !head_only && (!plan.deep || is_inline_void(e.tag));
    plan.flat_block = plan.deep && !plan.foreign && !is_inline(e.tag);
    plan.name = tag_name(e.tag);
    const bool table = e.tag == GUMBO_TAG_TABLE && !plan.foreign;
    if (!table)
        flat_table = context.flat_table;
    if (!plan.foreign && is_table_part(e.tag) && flat_table) {
        // Rows, cells and captions become blocks; the groups of rows and columns go.
        const bool block = e.tag == GUMBO_TAG_TABLE || e.tag == GUMBO_TAG_TR ||
                           e.tag == GUMBO_TAG_TD || e.tag == GUMBO_TAG_TH ||
                           e.tag == GUMBO_TAG_CAPTION;
        plan.name = QStringLiteral("div");
        plan.with_tags = plan.with_tags && block;
    }
    plan.children = {context.depth + 1, context.tables + (table && !flat_table ? 1 : 0),
                     plan.hidden, is_raw_text(e.tag), flat_table};
    return plan;
}

// What it costs to lay out the content of each table: its text, and a little for each
// element, in units of about a microsecond of Qt's layout of the page without tables.
QHash<const GumboNode*, qint64> table_weights(const GumboNode* document) {
    constexpr qint64 element_weight = 16;
    QHash<const GumboNode*, qint64> weights;
    struct Open {
        const GumboNode* node;
        unsigned next_child = 0;
        qint64 weight = 0;
    };
    std::vector<Open> open{{document}};
    while (!open.empty()) {
        const GumboVector* children = children_of(open.back().node);
        if (children && open.back().next_child < children->length) {
            const GumboNode* c = child(children, open.back().next_child++);
            if (c->type == GUMBO_NODE_ELEMENT)
                open.push_back({c});
            else if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_CDATA ||
                     c->type == GUMBO_NODE_WHITESPACE)
                open.back().weight += qint64(qstrlen(c->v.text.text));
            continue;
        }
        const Open done = open.back();
        open.pop_back();
        const qint64 weight = done.weight + element_weight;
        if (done.node->type == GUMBO_NODE_ELEMENT && done.node->v.element.tag == GUMBO_TAG_TABLE)
            weights.insert(done.node, weight);
        if (!open.empty())
            open.back().weight += weight;
    }
    return weights;
}

// Letters, digits, "-", "_", ":" and ".": every attribute name that means something.
bool is_plain_attribute_name(const char* name) {
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                           (u >= '0' && u <= '9') || u == '-' || u == '_' || u == ':' || u == '.';
        if (!plain)
            return false;
    }
    return true;
}

class Writer {
public:
    Writer(QString style_text, qsizetype expected_size) : style_text_(std::move(style_text)) {
        out_.reserve(expected_size);
    }

    ScannedHtml finish(const GumboNode* document) {
        table_weights_ = table_weights(document);
        // Depth first, with a stack of its own: a page nests as deep as it likes.
        std::vector<Visit> visits;
        push_children(visits, document, Context{});
        while (!visits.empty()) {
            const Visit visit = visits.back();
            visits.pop_back();
            if (visit.leaving)
                leave_element(visit.node, plan_of(visit.node, visit.context, visit.flat_table));
            else
                write_node(visit.node, visit.context, visits);
        }
        end_flat_block();
        out_ += pending_;
        ScannedHtml scanned;
        scanned.html = std::move(out_);
        scanned.sites = std::move(sites_);
        scanned.deep_nesting_line = first_deep_line_;
        scanned.deep_table_line = first_deep_table_line_;
        scanned.links = std::move(links_);
        scanned.images = std::move(images_);
        return scanned;
    }

private:
    struct Visit {
        const GumboNode* node = nullptr;
        Context context;
        bool leaving = false;    // after the element's children
        bool flat_table = false; // leaving a table written as plain blocks
    };

    static void push_children(std::vector<Visit>& visits, const GumboNode* node,
                              const Context& context) {
        const GumboVector* children = children_of(node);
        if (!children)
            return;
        for (unsigned i = children->length; i-- > 0;)
            visits.push_back({child(children, i), context});
    }

    void write_node(const GumboNode* node, const Context& context, std::vector<Visit>& visits) {
        switch (node->type) {
        case GUMBO_NODE_ELEMENT:
            write_element(node, context, visits);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
            if (context.depth > max_depth) { // its element lost its tags
                if (context.raw)
                    break; // a script, a style sheet: without them, it would show
                start_flat_block();
            }
            if (!context.hidden)
                flush_pending();
            [[fallthrough]];
        case GUMBO_NODE_WHITESPACE:
            if (context.depth <= max_depth || !context.raw)
                write_text(node->v.text.text, context.raw);
            break;
        default: // comments; template contents are never shown
            break;
        }
    }

    void write_element(const GumboNode* node, const Context& context, std::vector<Visit>& visits) {
        const GumboElement& e = node->v.element;
        const bool flat_table = e.tag == GUMBO_TAG_TABLE && !table_affordable(node, context);
        const ElementPlan plan = plan_of(node, context, flat_table);
        note_lost_structure(node, plan, flat_table);
        QString markers;
        QString attributes;
        collect_attributes(e, plan.hidden, attributes, markers);
        if (plan.flat_block)
            end_flat_block();
        if (plan.deep && !plan.hidden && (plan.with_tags || !markers.isEmpty()))
            start_flat_block(); // an image or an anchor: it shows in the block
        if (!plan.deep)
            end_flat_block();
        if (plan.with_tags)
            out_ += u'<' + plan.name + attributes + u'>';
        if (plan.hidden) {
            // no marker inside content that is not shown
        } else if (!holds_no_text(e.tag) || is_inline_void(e.tag)) {
            if (holds_no_text(e.tag)) { // an image, a line break: just after it
                out_ += pending_ + markers;
                pending_.clear();
            } else {
                pending_ += markers;
                flush_pending();
            }
        } else {
            pending_ += markers; // the next place that shows text
        }
        if (is_void(e.tag))
            return;
        if (plan.with_tags &&
            (e.tag == GUMBO_TAG_PRE || e.tag == GUMBO_TAG_TEXTAREA || e.tag == GUMBO_TAG_LISTING))
            out_ += u'\n'; // the parser drops one newline after the start tag
        visits.push_back({node, context, true, flat_table});
        if (e.tag == GUMBO_TAG_STYLE)
            write_text(css_lengths_in_pixels(style_text_of(node)), true);
        else
            push_children(visits, node, plan.children);
    }

    void leave_element(const GumboNode* node, const ElementPlan& plan) {
        if (node->v.element.tag == GUMBO_TAG_BODY)
            flush_pending();
        if (plan.flat_block || !plan.deep)
            end_flat_block();
        if (plan.with_tags)
            out_ += QStringLiteral("</") + plan.name + u'>';
    }

    // Whether the table is written as a table: Qt lays out what a table holds about twice
    // over for each table around it, so each table nested in another is paid for from a
    // budget by what it holds, twice as much for each table further in; past the budget, or
    // past the deepest nesting, tables are written as plain blocks.
    bool table_affordable(const GumboNode* table, const Context& context) {
        const int nesting = context.tables + 1;
        if (nesting > max_table_nesting)
            return false;
        if (nesting < 2)
            return true;
        const qint64 cost = table_weights_.value(table) << (nesting - 2);
        if (table_layout_spent_ + cost > table_layout_budget)
            return false;
        table_layout_spent_ += cost;
        return true;
    }

    // The first lines where the page shown loses tags of the page written.
    void note_lost_structure(const GumboNode* node, const ElementPlan& plan, bool flat_table) {
        const int line = static_cast<int>(node->v.element.start_pos.line);
        if (plan.deep && !plan.foreign && !plan.with_tags && first_deep_line_ == 0)
            first_deep_line_ = line;
        if (flat_table && !plan.foreign && first_deep_table_line_ == 0)
            first_deep_table_line_ = line;
    }

    // Past the deepest tags written, the text of each block goes into a paragraph of its own
    // beside the others, not nested in them.
    void start_flat_block() {
        if (flat_block_open_)
            return;
        out_ += u"<p>";
        flat_block_open_ = true;
    }

    void end_flat_block() {
        if (!flat_block_open_)
            return;
        out_ += u"</p>";
        flat_block_open_ = false;
    }

    void collect_attributes(const GumboElement& e, bool hidden, QString& attributes,
                            QString& markers) {
        const bool named = e.tag == GUMBO_TAG_A || e.tag == GUMBO_TAG_IMG;
        // The parser repeats formatting elements left open (an unclosed A around several
        // blocks); the copies share the source's attributes, and only the first one counts.
        const bool first_copy =
            e.attributes.length == 0 ||
            !seen_attributes_.contains(
                static_cast<const GumboAttribute*>(e.attributes.data[0])->original_name.data);
        if (e.attributes.length > 0)
            seen_attributes_.insert(
                static_cast<const GumboAttribute*>(e.attributes.data[0])->original_name.data);
        for (unsigned k = 0; k < e.attributes.length; ++k) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[k]);
            const QString value = QString::fromUtf8(a->value);
            if (first_copy)
                note_reference(e, a, value);
            const bool is_name = named && qstrcmp(a->name, "name") == 0;
            const bool is_id = qstrcmp(a->name, "id") == 0;
            if (is_name || is_id) {
                QString anchor = value;
                if (is_name) {
                    if (anchor.startsWith(u'#'))
                        anchor.remove(0, 1);
                    anchor = anchor.toUpper();
                }
                if (!anchor.isEmpty() && first_copy) {
                    const QString marker = hidden ? QString() : anchor_marker(sites_.size());
                    const QString written =
                        is_name && value.startsWith(u'#') ? value.mid(1) : value;
                    sites_.push_back(
                        {anchor, !marker.isEmpty(), static_cast<int>(e.start_pos.line), written});
                    markers += marker;
                }
                // Ids stay where a style sheet of the page selects them.
                if (is_name || !style_text_.contains(u'#' + value))
                    continue;
            }
            // Qt's importer reads an attribute name only up to a quote or another odd
            // character and loses the page after it: such names (no attribute it knows)
            // are left out.
            if (!is_plain_attribute_name(a->name))
                continue;
            const bool is_style = qstrcmp(a->name, "style") == 0;
            attributes += u' ' + QString::fromUtf8(a->name) + QStringLiteral("=\"") +
                          escaped(is_style ? css_lengths_in_pixels(value) : value, true) + u'"';
        }
    }

    void note_reference(const GumboElement& e, const GumboAttribute* a, const QString& value) {
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
            return;
        const PageReference reference{value, static_cast<int>(a->value_start.line)};
        if (e.tag == GUMBO_TAG_A && qstrcmp(a->name, "href") == 0)
            links_.push_back(reference);
        else if (e.tag == GUMBO_TAG_IMG && qstrcmp(a->name, "src") == 0)
            images_.push_back(reference);
    }

    void flush_pending() {
        out_ += pending_;
        pending_.clear();
    }

    // Raw text (style sheets, scripts) goes out as it stands, but for "<": the importer takes
    // one inside a style element of the body for the start of a tag and loses the rest of
    // the page. As a CSS escape it means the same to a style sheet; other raw text is
    // never shown.
    void write_text(const char* utf8, bool raw) {
        if (!raw && is_plain_ascii(utf8)) {
            out_ += QLatin1StringView(utf8); // most text: no copy of its own on the way
            return;
        }
        write_text(QString::fromUtf8(utf8), raw);
    }

    // ASCII without markup characters: text that goes out as it stands.
    static bool is_plain_ascii(const char* utf8) {
        for (const char* c = utf8; *c; ++c) {
            const auto u = static_cast<unsigned char>(*c);
            if (u >= 0x80 || u == '&' || u == '<' || u == '>')
                return false;
        }
        return true;
    }

    void write_text(const QString& text, bool raw) {
        if (!raw) {
            out_ += escaped(text, false);
            return;
        }
        QString kept = text;
        out_ += kept.replace(u'<', QStringLiteral("\\3c "));
    }

    // Markup characters as references; characters of the marker planes (private use, no
    // standard glyph) become U+FFFD so they cannot pass for markers.
    static QString escaped(const QString& text, bool attribute) {
        QString result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'&')
                result += u"&amp;";
            else if (c == u'<')
                result += u"&lt;";
            else if (c == u'>')
                result += u"&gt;";
            else if (attribute && c == u'"')
                result += u"&quot;";
            else if (c.isHighSurrogate() && i + 1 < text.size() &&
                     is_marker_plane(QChar::surrogateToUcs4(c, text.at(i + 1)))) {
                result += QChar(QChar::ReplacementCharacter);
                ++i;
            } else
                result += c;
        }
        return result;
    }

    QString style_text_;
    QString out_;
    QString pending_;
    std::vector<AnchorSite> sites_;
    std::vector<PageReference> links_;
    std::vector<PageReference> images_;
    QSet<const char*> seen_attributes_;
    bool flat_block_open_ = false;
    int first_deep_line_ = 0;
    int first_deep_table_line_ = 0;
    QHash<const GumboNode*, qint64> table_weights_;
    qint64 table_layout_spent_ = 0;
};

} // namespace

LimitedNesting limited_for_parsing(const QString& page) {
    return without_excess_nesting(page.toUtf8(), max_open_tags);
}

ScannedHtml scan_html_anchors(const QString& page) {
    const LimitedNesting limited = limited_for_parsing(page);
    const HtmlTree tree(limited.page);
    // The page written holds about what was read: made room for at once.
    ScannedHtml scanned =
        Writer(style_text_of(tree.document()), limited.page.size()).finish(tree.document());
    if (limited.first_cut_line > 0 &&
        (scanned.deep_nesting_line == 0 || limited.first_cut_line < scanned.deep_nesting_line))
        scanned.deep_nesting_line = limited.first_cut_line;
    return scanned;
}

QStringList unique_sorted_anchor_names(const std::vector<AnchorSite>& sites) {
    QHash<QString, QString> by_folded;
    by_folded.reserve(qsizetype(sites.size()));
    for (const AnchorSite& site : sites) {
        // The list has one name per line: a name with a line break in it would read as
        // several names there, none of them the page's.
        if (site.name.contains(u'\n') || site.name.contains(u'\r'))
            continue;
        by_folded.insert(site.name.toCaseFolded(), site.name);
    }
    QStringList names = by_folded.values();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace quillon
