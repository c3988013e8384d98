// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_nesting.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {
namespace {

// How far up the stack an end tag looks for its start tag; past that it counts as stray.
constexpr size_t end_tag_reach = 1024;

struct Tag {
    QByteArray name;                // lower case
    qsizetype end = -1;             // just after the ">"; -1 when the page ends inside the tag
    qsizetype attributes_start = 0; // just after the name
    bool end_tag = false;
    bool names_anchor = false;    // a name or id attribute
    bool self_closing = false;    // ends in "/>"
    bool font_attributes = false; // a color, face or size attribute
};

// What becomes of a tag.
enum class Fate {
    kept,
    taken_out,
    anchor_only, // an empty element with the tag's attributes stands in its place
};

struct Verdict {
    Fate fate = Fate::kept;
    // Read by the rules of HTML, so that its name decides how the text after it is read (a
    // script, a title); false in SVG and MathML content and for tags a selection ignores.
    bool html = true;
};

struct OpenTag {
    QByteArray name;
    bool taken_out = false;
    bool foreign = false;    // an element of SVG or MathML content
    bool selection = false;  // a selection, or an option or group of options in one
    size_t foreign_from = 0; // foreign: where the foreign elements it is in begin
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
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

std::string_view view_of(const QByteArray& name) {
    return {name.constData(), size_t(name.size())};
}

bool is_one_of(const QByteArray& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), view_of(name)) != names.end();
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
const std::initializer_list<std::string_view> scope_boundaries = {
    "table",   "td",       "th",     "caption", "object", "applet",
    "marquee", "template", "button", "svg",     "math"};

// Start tags that end SVG or MathML content: the parser reads them as HTML again.
bool breaks_out_of_foreign_content(const Tag& tag) {
    return (tag.name == "font" && tag.font_attributes) ||
           is_one_of(tag.name,
                     {"b",      "big",    "blockquote", "body",    "br",    "center", "code",
                      "dd",     "div",    "dl",         "dt",      "em",    "embed",  "h1",
                      "h2",     "h3",     "h4",         "h5",      "h6",    "head",   "hr",
                      "i",      "img",    "li",         "listing", "menu",  "meta",   "nobr",
                      "ol",     "p",      "pre",        "ruby",    "s",     "small",  "span",
                      "strong", "strike", "sub",        "sup",     "table", "tt",     "u",
                      "ul",     "var"});
}

// SVG and MathML elements whose content is HTML again.
bool is_integration_point(const QByteArray& name) {
    return is_one_of(name, {"foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext",
                            "annotation-xml"});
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
    tag.attributes_start = i;
    while (i < n) {
        if (page[i] == '>') {
            tag.end = i + 1;
            tag.self_closing = page[i - 1] == '/';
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
        if (attribute == "color" || attribute == "face" || attribute == "size")
            tag.font_attributes = true;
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
// follows), but for a new link, which ends the link still open. In SVG and MathML content
// every start tag that does not end it nests, whatever its name; in a selection, the parser
// ignores all but its options and scripts. Where the model is not sure, it counts deeper
// than the parser goes, never less deep.
class NestingLimiter {
public:
    explicit NestingLimiter(int max_open) : max_open_(size_t(std::max(1, max_open))) {}

    Verdict judge(const Tag& tag) {
        if (in_foreign_content()) {
            if (tag.end_tag) {
                if (const std::optional<bool> taken_out = close_foreign(tag.name))
                    return {*taken_out ? Fate::taken_out : Fate::kept, false};
            } else if (!breaks_out_of_foreign_content(tag)) {
                return {open_foreign(tag), false};
            } else {
                close_foreign_content();
            }
        }
        if (in_selection()) {
            if (const std::optional<Verdict> verdict = judge_in_selection(tag))
                return *verdict;
        }
        return {judge_html(tag), true};
    }

private:
    size_t depth() const { return blocks_.size() + formatting_count_; }

    Fate fate_when_opened(const Tag& tag) const {
        if (depth() + room_inside(tag.name) <= max_open_)
            return Fate::kept;
        return tag.names_anchor ? Fate::anchor_only : Fate::taken_out;
    }

    // The depth an element needs for itself and what holds content in it. A table or a row
    // kept with no room for a cell would hold what is taken out of it directly, and the
    // parser moves each piece of that out in front of the table, at a cost that grows with
    // all that is open.
    static size_t room_inside(const QByteArray& name) {
        if (name == "table")
            return 3;
        if (name == "tr")
            return 2;
        return 1;
    }

    static Fate fate_of(bool taken_out) { return taken_out ? Fate::taken_out : Fate::kept; }

    Fate judge_html(const Tag& tag) {
        if (is_void(tag.name) || is_raw_text(tag.name) || is_placed_by_parser(tag.name))
            return Fate::kept;
        if (is_formatting(tag.name))
            return tag.end_tag ? fate_of(close_formatting(tag.name)) : open_formatting(tag);
        return tag.end_tag ? fate_of(close(tag)) : open(tag);
    }

    Fate open(const Tag& tag) {
        // Cells and rows outside a table are left out by the parser.
        if (is_one_of(tag.name, {"td", "th", "tr", "caption"}) && !table_open())
            return Fate::kept;
        const bool foreign = tag.name == "svg" || tag.name == "math";
        if (foreign && tag.self_closing)
            return Fate::kept;
        close_implied_by(tag.name);
        const Fate fate = fate_when_opened(tag);
        push_block(tag.name, fate != Fate::kept, foreign);
        return fate;
    }

    bool close(const Tag& tag) {
        const bool table_part = is_one_of(tag.name, {"table", "tr", "td", "th", "caption"});
        return close_innermost({view_of(tag.name)},
                               table_part ? std::initializer_list<std::string_view>{"template"}
                                          : scope_boundaries)
            .value_or(false);
    }

    Fate open_formatting(const Tag& tag) {
        std::vector<bool>& open = formatting_[tag.name];
        if ((tag.name == "a" || tag.name == "nobr") && !open.empty()) {
            open.pop_back();
            --formatting_count_;
        }
        const Fate fate = fate_when_opened(tag);
        open.push_back(fate != Fate::kept);
        ++formatting_count_;
        return fate;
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

    bool in_foreign_content() const {
        return !blocks_.empty() && blocks_.back().foreign &&
               !is_integration_point(blocks_.back().name);
    }

    Fate open_foreign(const Tag& tag) {
        if (tag.self_closing)
            return Fate::kept;
        const Fate fate = fate_when_opened(tag);
        push_block(tag.name, fate != Fate::kept, true);
        return fate;
    }

    // An end tag closes the innermost foreign element of its name; nothing when an HTML
    // element comes first (the end tag is then read as HTML).
    std::optional<bool> close_foreign(const QByteArray& name) {
        const std::optional<size_t> at = innermost({view_of(name)});
        if (!at || *at < blocks_.back().foreign_from)
            return std::nullopt;
        const bool taken_out = blocks_[*at].taken_out;
        pop_blocks_to(*at);
        return taken_out;
    }

    void close_foreign_content() {
        while (in_foreign_content())
            pop_blocks_to(blocks_.size() - 1);
    }

    // Within a selection (its options aside): the parser ignores all but options, scripts,
    // templates, fields that end the selection, and the end of the selection.
    bool in_selection() const { return !blocks_.empty() && blocks_.back().selection; }

    std::optional<Verdict> judge_in_selection(const Tag& tag) {
        if (is_one_of(tag.name, {"option", "optgroup", "script", "template"}) ||
            (tag.end_tag && tag.name == "select"))
            return std::nullopt;
        if (!tag.end_tag && is_one_of(tag.name, {"select", "input", "keygen", "textarea"})) {
            close_innermost({"select"}, {});
            if (tag.name == "select")
                return Verdict{Fate::kept, false};
            return std::nullopt;
        }
        return Verdict{Fate::kept, false};
    }

    bool table_open() const { return innermost({"table"}).has_value(); }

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
    std::optional<bool> close_innermost(std::initializer_list<std::string_view> names,
                                        std::initializer_list<std::string_view> boundaries) {
        const std::optional<size_t> at = innermost(names);
        if (!at || blocks_.size() - *at > end_tag_reach)
            return std::nullopt;
        if (const std::optional<size_t> boundary = innermost(boundaries); boundary > at)
            return std::nullopt;
        const bool taken_out = blocks_[*at].taken_out;
        pop_blocks_to(*at);
        return taken_out;
    }

    // Where the innermost open block of one of the names is.
    std::optional<size_t> innermost(std::initializer_list<std::string_view> names) const {
        std::optional<size_t> found;
        for (const std::string_view name : names) {
            const auto open = open_at_.find(name);
            if (open != open_at_.end() && !open->second.empty() && open->second.back() >= found)
                found = open->second.back();
        }
        return found;
    }

    void push_block(const QByteArray& name, bool taken_out, bool foreign) {
        const bool below_foreign = !blocks_.empty() && blocks_.back().foreign;
        const bool selection =
            !foreign && (name == "select" || (is_one_of(name, {"option", "optgroup"}) &&
                                              !blocks_.empty() && blocks_.back().selection));
        const size_t at = blocks_.size();
        blocks_.push_back({name, taken_out, foreign, selection,
                           below_foreign ? blocks_.back().foreign_from : at});
        auto open = open_at_.find(view_of(name));
        if (open == open_at_.end())
            open = open_at_.emplace(name.toStdString(), std::vector<size_t>{}).first;
        open->second.push_back(at);
    }

    void pop_blocks_to(size_t size) {
        while (blocks_.size() > size) {
            open_at_.find(view_of(blocks_.back().name))->second.pop_back();
            blocks_.pop_back();
        }
    }

    size_t max_open_;
    std::vector<OpenTag> blocks_;
    // name -> where blocks of that name are open, innermost last
    std::unordered_map<std::string, std::vector<size_t>, NameHash, std::equal_to<>> open_at_;
    QHash<QByteArray, std::vector<bool>> formatting_; // name -> taken out, innermost last
    size_t formatting_count_ = 0;
};

QByteArray line_breaks_in(QByteArrayView text) {
    return QByteArray(text.count('\n'), '\n');
}

// An empty element with the attributes of the tag: the anchor of a tag taken out.
QByteArray anchor_alone(const QByteArray& page, const Tag& tag, bool html) {
    const QByteArrayView attributes =
        QByteArrayView(page).sliced(tag.attributes_start, tag.end - 1 - tag.attributes_start);
    if (!html) // SVG, MathML: closed by its own tag
        return "<" + tag.name + attributes.toByteArray() + " />";
    // Only a link's name is an anchor; an id is one on any element that does not nest.
    const QByteArray name = tag.name == "a" ? "a" : "span";
    return "<" + name + attributes.toByteArray() + "></" + name + ">";
}

// Whether out holds nothing but blanks and line breaks from from on.
bool blank_from(const QByteArray& out, qsizetype from) {
    for (qsizetype i = from; i < out.size(); ++i) {
        if (!is_space(out[i]))
            return false;
    }
    return true;
}

} // namespace

LimitedNesting without_excess_nesting(const QByteArray& page, int max_open) {
    NestingLimiter limiter(max_open);
    LimitedNesting result;
    QByteArray& out = result.page;
    qsizetype copied = 0; // page[0, copied) is in out
    // Where the last paragraph written for a block taken out ends (-1: none yet): another
    // one right after it, with nothing shown between them, would only add an empty line.
    qsizetype paragraph_end = -1;
    QSet<QByteArray> stood_in; // the anchors' stand-ins written so far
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
        const Verdict verdict = limiter.judge(tag);
        if (verdict.fate != Fate::kept) {
            if (result.first_cut_line == 0)
                result.first_cut_line = int(QByteArrayView(page).first(i).count('\n')) + 1;
            out += QByteArrayView(page).sliced(copied, i - copied);
            if (verdict.fate == Fate::anchor_only) {
                // One stand-in for each anchor: a page that repeats the same tag with the
                // same id thousands of times over would otherwise leave as many elements
                // at one place, where the first already serves (as in a browser).
                const QByteArray stand_in = anchor_alone(page, tag, verdict.html);
                if (stood_in.contains(stand_in)) {
                    out += line_breaks_in(QByteArrayView(page).sliced(i, tag.end - i));
                } else {
                    stood_in.insert(stand_in);
                    out += stand_in;
                }
            } else {
                // A block keeps its text apart from the text around it: a new paragraph,
                // which the parser places beside the one open, not in it. (In SVG and
                // MathML, a paragraph would end the picture.)
                if (verdict.html && !is_formatting(tag.name) &&
                    (paragraph_end < 0 || !blank_from(out, paragraph_end))) {
                    out += "<p>";
                    paragraph_end = out.size();
                }
                out += line_breaks_in(QByteArrayView(page).sliced(i, tag.end - i));
            }
            copied = tag.end;
        }
        i = tag.end;
        if (tag.end_tag || !verdict.html)
            continue;
        if (tag.name == "plaintext")
            break; // the rest of the page is text
        if (is_raw_text(tag.name))
            i = raw_text_end(page, i, tag.name);
    }
    if (copied == 0) {
        out = page;
        return result;
    }
    out += QByteArrayView(page).sliced(copied);
    return result;
}

} // namespace quillon
