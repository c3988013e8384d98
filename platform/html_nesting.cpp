#include "platform/html_nesting.h"

#include <QByteArrayView>
#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace quillon {
namespace {

// How far up the stack an end tag looks for its start tag; past that it counts as stray.
constexpr size_t end_tag_reach = 1024;

struct Tag {
    QByteArray name;    // lower case
    qsizetype end = -1; // just after the ">"; -1 when the page ends inside the tag
    bool end_tag = false;
    bool names_anchor = false; // a name or id attribute
};

struct OpenTag {
    QByteArray name;
    bool taken_out = false;
};

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char at_or_nul(const QByteArray& page, qsizetype i) {
    return i < page.size() ? page[i] : '\0';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_one_of(const QByteArray& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return name == QByteArrayView(n); });
}

// Elements whose text runs to their own end tag, markup and all.
bool is_raw_text(const QByteArray& name) {
    return is_one_of(
        name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

bool is_void(const QByteArray& name) {
    return is_one_of(name, {"area",   "base",     "br",      "col",   "embed",  "hr",    "img",
                            "input",  "link",     "meta",    "param", "source", "track", "wbr",
                            "keygen", "basefont", "bgsound", "frame", "image",  "spacer"});
}

// Elements the parser makes or places itself, whatever the page says.
bool is_placed_by_parser(const QByteArray& name) {
    return is_one_of(name, {"html", "head", "body", "tbody", "thead", "tfoot", "colgroup"});
}

// Start tags that end a paragraph still open.
bool closes_paragraph(const QByteArray& name) {
    return is_one_of(name, {"address", "article", "aside",  "blockquote", "center",   "details",
                            "dialog",  "dir",     "div",    "dl",         "fieldset", "figcaption",
                            "figure",  "footer",  "header", "hgroup",     "main",     "menu",
                            "nav",     "ol",      "p",      "section",    "summary",  "ul",
                            "h1",      "h2",      "h3",     "h4",         "h5",       "h6",
                            "pre",     "listing", "form",   "table",      "li",       "dd",
                            "dt"});
}

// Elements a stray end tag of theirs does not close whatever was opened after them in.
bool is_formatting(const QByteArray& name) {
    return is_one_of(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small",
                            "strike", "strong", "tt", "u"});
}

// Elements a paragraph, a list item or a cell does not end across.
const std::initializer_list<const char*> scope_boundaries = {
    "table",   "td",       "th",     "caption", "object", "applet",
    "marquee", "template", "button", "svg",     "math"};

// Elements whose tags decide what is shown at all: kept at any depth.
bool is_kept(const Tag& tag) {
    return tag.names_anchor || is_one_of(tag.name, {"frameset", "template", "svg", "math", "object",
                                                    "applet", "select", "noscript", "plaintext"});
}

// The tag at page[at], a "<" before a letter or before "/" and a letter, read the way an
// HTML tokenizer reads it: quoted attribute values run to their closing quote.
Tag read_tag(const QByteArray& page, qsizetype at) {
    const qsizetype n = page.size();
    Tag tag;
    qsizetype i = at + 1;
    if (page[i] == '/') {
        tag.end_tag = true;
        ++i;
    }
    const qsizetype name_start = i;
    while (i < n && !is_space(page[i]) && page[i] != '/' && page[i] != '>')
        ++i;
    tag.name = page.mid(name_start, i - name_start).toLower();
    while (i < n) {
        if (page[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        if (is_space(page[i]) || page[i] == '/') {
            ++i;
            continue;
        }
        const qsizetype attribute_start = i++;
        while (i < n && !is_space(page[i]) && page[i] != '/' && page[i] != '>' && page[i] != '=')
            ++i;
        const QByteArray attribute = page.mid(attribute_start, i - attribute_start).toLower();
        if (attribute == "name" || attribute == "id")
            tag.names_anchor = true;
        while (i < n && is_space(page[i]))
            ++i;
        if (i >= n || page[i] != '=')
            continue;
        ++i;
        while (i < n && is_space(page[i]))
            ++i;
        if (i < n && (page[i] == '"' || page[i] == '\'')) {
            const qsizetype closing = page.indexOf(page[i], i + 1);
            if (closing < 0)
                return tag;
            i = closing + 1;
        } else {
            while (i < n && !is_space(page[i]) && page[i] != '>')
                ++i;
        }
    }
    return tag;
}

// Where the text of a raw-text element ends: at its own end tag, or at the end of the page.
qsizetype raw_text_end(const QByteArray& page, qsizetype from, const QByteArray& name) {
    const QByteArray closing = "</" + name;
    for (qsizetype i = from; (i = page.indexOf("</", i)) >= 0; ++i) {
        const qsizetype after = i + closing.size();
        if (after > page.size())
            break;
        if (page.mid(i, closing.size()).toLower() == closing &&
            (after == page.size() || is_space(page[after]) || page[after] == '/' ||
             page[after] == '>'))
            return i;
    }
    return page.size();
}

// Where what starts at page[at] (a "<") ends, when it is a comment, a declaration or a
// processing instruction; -1 when it is not one, page.size() when it never ends.
qsizetype comment_end(const QByteArray& page, qsizetype at) {
    const char next = page[at + 1];
    if (next != '!' && next != '?' && !(next == '/' && !is_letter(at_or_nul(page, at + 2))))
        return -1;
    qsizetype end = -1;
    if (page.mid(at, 4) == "<!--") {
        end = page.indexOf("-->", at + 2);
        end = end < 0 ? -1 : end + 3;
    } else {
        end = page.indexOf('>', at + 1);
        end = end < 0 ? -1 : end + 1;
    }
    return end < 0 ? page.size() : end;
}

// The tags left open, on a simple model of how a parser closes them. Blocks: an end tag
// closes the innermost open element of its name and everything opened after it; a new
// paragraph, list item, cell or row closes the one still open. Bold, italics, fonts and
// links stay open until their own end tag (the parser opens them again in every block that
// follows), but for a new link, which ends the link still open.
class NestingLimiter {
public:
    explicit NestingLimiter(int max_open) : max_open_(size_t(std::max(1, max_open))) {}

    // True when the tag is to be taken out.
    bool take_out(const Tag& tag) {
        if (is_void(tag.name) || is_raw_text(tag.name) || is_placed_by_parser(tag.name))
            return false;
        if (is_formatting(tag.name))
            return tag.end_tag ? close_formatting(tag.name) : open_formatting(tag);
        return tag.end_tag ? close(tag) : open(tag);
    }

private:
    size_t depth() const { return blocks_.size() + formatting_count_; }

    bool taken_out_when_opened(const Tag& tag) const {
        return depth() >= max_open_ && !is_kept(tag);
    }

    bool open(const Tag& tag) {
        // Cells and rows outside a table are left out by the parser.
        if (is_one_of(tag.name, {"td", "th", "tr", "caption"}) && !table_open())
            return false;
        close_implied_by(tag.name);
        const bool taken_out = taken_out_when_opened(tag);
        blocks_.push_back({tag.name, taken_out});
        return taken_out;
    }

    bool close(const Tag& tag) {
        const bool table_part = is_one_of(tag.name, {"table", "tr", "td", "th", "caption"});
        return close_innermost({tag.name.constData()},
                               table_part ? std::initializer_list<const char*>{"template"}
                                          : scope_boundaries)
            .value_or(false);
    }

    bool open_formatting(const Tag& tag) {
        std::vector<bool>& open = formatting_[tag.name];
        if ((tag.name == "a" || tag.name == "nobr") && !open.empty()) {
            open.pop_back();
            --formatting_count_;
        }
        const bool taken_out = taken_out_when_opened(tag);
        open.push_back(taken_out);
        ++formatting_count_;
        return taken_out;
    }

    bool close_formatting(const QByteArray& name) {
        std::vector<bool>& open = formatting_[name];
        if (open.empty())
            return false;
        const bool taken_out = open.back();
        open.pop_back();
        --formatting_count_;
        return taken_out;
    }

    bool table_open() const {
        return std::any_of(blocks_.rbegin(), blocks_.rend(),
                           [](const OpenTag& open) { return open.name == "table"; });
    }

    void close_implied_by(const QByteArray& name) {
        if (closes_paragraph(name))
            close_innermost({"p"}, scope_boundaries);
        if (name == "li")
            close_innermost({"li"}, {"ul", "ol", "table", "td", "th"});
        if (name == "dt" || name == "dd")
            close_innermost({"dt", "dd"}, {"dl", "table", "td", "th"});
        if (name == "td" || name == "th")
            close_innermost({"td", "th"}, {"tr", "table"});
        if (name == "tr")
            close_innermost({"tr"}, {"table"});
        if (name == "option" || name == "optgroup")
            close_innermost({"option"}, {"select"});
    }

    // Closes the innermost open block of one of the names, and all opened after it, unless
    // a boundary comes first: whether its tag was taken out. Nothing when none of them is
    // open within reach.
    std::optional<bool> close_innermost(std::initializer_list<const char*> names,
                                        std::initializer_list<const char*> boundaries) {
        const size_t reach = std::min(blocks_.size(), end_tag_reach);
        for (size_t k = 1; k <= reach; ++k) {
            const size_t at = blocks_.size() - k;
            if (is_one_of(blocks_[at].name, names)) {
                const bool taken_out = blocks_[at].taken_out;
                blocks_.resize(at);
                return taken_out;
            }
            if (is_one_of(blocks_[at].name, boundaries))
                break;
        }
        return std::nullopt;
    }

    size_t max_open_;
    std::vector<OpenTag> blocks_;
    QHash<QByteArray, std::vector<bool>> formatting_; // name -> taken out, innermost last
    size_t formatting_count_ = 0;
};

QByteArray line_breaks_in(QByteArrayView text) {
    return QByteArray(text.count('\n'), '\n');
}

} // namespace

QByteArray without_excess_nesting(const QByteArray& page, int max_open) {
    NestingLimiter limiter(max_open);
    QByteArray out;
    qsizetype copied = 0; // page[0, copied) is in out
    qsizetype i = 0;
    while ((i = page.indexOf('<', i)) >= 0 && i + 1 < page.size()) {
        if (const qsizetype end = comment_end(page, i); end >= 0) {
            i = end;
            continue;
        }
        const char first = page[i + 1] == '/' ? at_or_nul(page, i + 2) : page[i + 1];
        if (!is_letter(first)) {
            ++i;
            continue;
        }
        const Tag tag = read_tag(page, i);
        if (tag.end < 0)
            break; // the page ends inside the tag
        if (limiter.take_out(tag)) {
            out += QByteArrayView(page).sliced(copied, i - copied);
            // A block keeps its text apart from the text around it: a new paragraph, which
            // the parser places beside the one open, not in it.
            if (!is_formatting(tag.name))
                out += "<p>";
            out += line_breaks_in(QByteArrayView(page).sliced(i, tag.end - i));
            copied = tag.end;
        }
        i = tag.end;
        if (tag.end_tag)
            continue;
        if (tag.name == "plaintext")
            break; // the rest of the page is text
        if (is_raw_text(tag.name))
            i = raw_text_end(page, i, tag.name);
    }
    if (copied == 0)
        return page;
    out += QByteArrayView(page).sliced(copied);
    return out;
}

} // namespace quillon
