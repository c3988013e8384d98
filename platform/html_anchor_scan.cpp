#include "platform/html_anchor_scan.h"

#include "platform/css_lengths.h"
#include "platform/html_anchor_markers.h"
#include "platform/html_nesting.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <gumbo.h>
#include <memory>

namespace quillon {
namespace {

// Deeper elements keep their content but lose their tags, but for line breaks and images;
// each block among them (a paragraph, a list item, a cell) becomes a block of its own there,
// so that unclosed tags do not leave the rest of the page as one huge paragraph.
constexpr int max_depth = 128;
// The parser spends time in proportion to the depth of what is open for every piece of text:
// tags that would nest deeper than this, well past the deepest tags written, are taken out
// before it reads the page.
constexpr int max_open_tags = 4 * max_depth;

using OutputPtr = std::unique_ptr<GumboOutput, void (*)(GumboOutput*)>;

OutputPtr parse(const QByteArray& utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), utf8.size());
    return OutputPtr(output,
                     [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
}

bool is_void(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_SPACER:
        return true;
    default:
        return false;
    }
}

bool is_inline_void(GumboTag tag) {
    return tag == GUMBO_TAG_IMG || tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_BR ||
           tag == GUMBO_TAG_WBR || tag == GUMBO_TAG_IMAGE;
}

// Elements that run on within a line of text; any other starts and ends a block.
bool is_inline(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_ABBR:
    case GUMBO_TAG_ACRONYM:
    case GUMBO_TAG_B:
    case GUMBO_TAG_BDI:
    case GUMBO_TAG_BDO:
    case GUMBO_TAG_BIG:
    case GUMBO_TAG_BLINK:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_DATA:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_FONT:
    case GUMBO_TAG_I:
    case GUMBO_TAG_KBD:
    case GUMBO_TAG_LABEL:
    case GUMBO_TAG_MARK:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_Q:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RT:
    case GUMBO_TAG_RUBY:
    case GUMBO_TAG_S:
    case GUMBO_TAG_SAMP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_TIME:
    case GUMBO_TAG_TT:
    case GUMBO_TAG_U:
    case GUMBO_TAG_VAR:
        return true;
    default:
        return is_inline_void(tag);
    }
}

// Elements that hold only other elements: text placed directly inside them moves or vanishes.
bool holds_no_text(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_FRAMESET:
        return true;
    default:
        return is_void(tag);
    }
}

// Elements whose content is not shown as page text.
bool hides_content(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_APPLET:
        return true;
    default:
        return false;
    }
}

// Elements whose text the importer takes as it stands.
bool is_raw_text(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_PLAINTEXT:
        return true;
    default:
        return false;
    }
}

const GumboVector* children_of(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT)
        return &node->v.element.children;
    return nullptr;
}

const GumboNode* child(const GumboVector* children, unsigned i) {
    return static_cast<const GumboNode*>(children->data[i]);
}

QString style_text_of(const GumboNode* node) {
    QString text;
    const GumboVector* children = children_of(node);
    if (!children)
        return text;
    const bool style = node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_STYLE;
    for (unsigned i = 0; i < children->length; ++i) {
        const GumboNode* c = child(children, i);
        if (style && c->type == GUMBO_NODE_TEXT)
            text += QString::fromUtf8(c->v.text.text);
        else
            text += style_text_of(c);
    }
    return text;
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
    explicit Writer(QString style_text) : style_text_(std::move(style_text)) {}

    ScannedHtml finish(const GumboNode* document) {
        write_children(document, 0, false, false);
        end_flat_block();
        out_ += pending_;
        return {std::move(out_), std::move(sites_)};
    }

private:
    void write_children(const GumboNode* node, int depth, bool hidden, bool raw) {
        const GumboVector* children = children_of(node);
        if (!children)
            return;
        for (unsigned i = 0; i < children->length; ++i)
            write_node(child(children, i), depth, hidden, raw);
    }

    void write_node(const GumboNode* node, int depth, bool hidden, bool raw) {
        switch (node->type) {
        case GUMBO_NODE_ELEMENT:
            write_element(node, depth, hidden);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
            if (depth > max_depth) { // its element lost its tags
                if (raw)
                    break; // a script, a style sheet: without them, it would show
                start_flat_block();
            }
            if (!hidden)
                flush_pending();
            [[fallthrough]];
        case GUMBO_NODE_WHITESPACE:
            if (depth <= max_depth || !raw)
                write_text(QString::fromUtf8(node->v.text.text), raw);
            break;
        default: // comments; template contents are never shown
            break;
        }
    }

    void write_element(const GumboNode* node, int depth, bool hidden) {
        const GumboElement& e = node->v.element;
        const bool foreign = e.tag_namespace != GUMBO_NAMESPACE_HTML || e.tag == GUMBO_TAG_UNKNOWN;
        const bool own_hidden = hidden || foreign || hides_content(e.tag);
        // A link or meta element outside the head shows nothing, and Qt's importer takes what
        // follows it for its content: it is left out there.
        const bool head_only = (e.tag == GUMBO_TAG_LINK || e.tag == GUMBO_TAG_META) &&
                               !(node->parent && node->parent->type == GUMBO_NODE_ELEMENT &&
                                 node->parent->v.element.tag == GUMBO_TAG_HEAD);
        const bool deep = depth >= max_depth;
        const bool with_tags = !foreign && !head_only && (!deep || is_inline_void(e.tag));
        const bool flat_block = deep && !foreign && !is_inline(e.tag);
        QString markers;
        QString attributes;
        collect_attributes(e, own_hidden, attributes, markers);
        const QString name = QString::fromLatin1(gumbo_normalized_tagname(e.tag));
        if (flat_block)
            end_flat_block();
        if (deep && !own_hidden && (with_tags || !markers.isEmpty()))
            start_flat_block(); // an image or an anchor: it shows in the block
        if (!deep)
            end_flat_block();
        if (with_tags)
            out_ += u'<' + name + attributes + u'>';
        if (own_hidden) {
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
        if (with_tags &&
            (e.tag == GUMBO_TAG_PRE || e.tag == GUMBO_TAG_TEXTAREA || e.tag == GUMBO_TAG_LISTING))
            out_ += u'\n'; // the parser drops one newline after the start tag
        if (e.tag == GUMBO_TAG_STYLE)
            write_text(css_lengths_in_pixels(style_text_of(node)), true);
        else
            write_children(node, depth + 1, own_hidden, is_raw_text(e.tag));
        if (e.tag == GUMBO_TAG_BODY)
            flush_pending();
        if (flat_block || !deep)
            end_flat_block();
        if (with_tags)
            out_ += QStringLiteral("</") + name + u'>';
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
                    sites_.push_back(
                        {anchor, !marker.isEmpty(), static_cast<int>(e.start_pos.line)});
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

    void flush_pending() {
        out_ += pending_;
        pending_.clear();
    }

    // Raw text (style sheets, scripts) goes out as it stands, but for "<": the importer takes
    // one inside a style element of the body for the start of a tag and loses the rest of
    // the page. As a CSS escape it means the same to a style sheet; other raw text is
    // never shown.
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
    QSet<const char*> seen_attributes_;
    bool flat_block_open_ = false;
};

} // namespace

ScannedHtml scan_html_anchors(const QString& page) {
    const QByteArray utf8 = without_excess_nesting(page.toUtf8(), max_open_tags);
    const OutputPtr output = parse(utf8);
    return Writer(style_text_of(output->document)).finish(output->document);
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
