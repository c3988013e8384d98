#include "platform/html_anchor_scan.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <gumbo.h>
#include <memory>

namespace quillon {
namespace {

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
        return false;
    }
}

// Elements whose content is not shown as page text.
bool is_hidden_content(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML)
        return true;
    switch (e.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_TEMPLATE:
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

bool is_element(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

class SiteCollector {
public:
    SiteCollector(const QByteArray& utf8) : utf8_(utf8) {}

    std::vector<AnchorSite> collect(const GumboNode* root) {
        flatten(root, false);
        collect_style_text();
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (is_element(nodes_[i].node))
                add_sites_of(i);
        std::stable_sort(sites_.begin(), sites_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<AnchorSite> result;
        result.reserve(sites_.size());
        for (auto& entry : sites_)
            result.push_back(std::move(entry.second));
        return result;
    }

private:
    struct Flat {
        const GumboNode* node;
        bool hidden; // inside content that is not shown
    };

    void flatten(const GumboNode* node, bool hidden) {
        const bool own_hidden = hidden || (is_element(node) && is_hidden_content(node));
        nodes_.push_back({node, own_hidden});
        const GumboVector* children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT)
            children = &node->v.document.children;
        else if (is_element(node))
            children = &node->v.element.children;
        if (!children)
            return;
        for (unsigned i = 0; i < children->length; ++i)
            flatten(static_cast<const GumboNode*>(children->data[i]), own_hidden);
    }

    void collect_style_text() {
        for (const Flat& flat : nodes_) {
            const GumboNode* n = flat.node;
            if (n->type == GUMBO_NODE_TEXT && n->parent && is_element(n->parent) &&
                n->parent->v.element.tag == GUMBO_TAG_STYLE)
                style_text_ += QString::fromUtf8(n->v.text.text);
        }
    }

    qsizetype offset_of(const char* p) const { return p ? p - utf8_.constData() : -1; }

    bool has_source_tag(const GumboElement& e) const {
        const qsizetype at = offset_of(e.original_tag.data);
        return e.original_tag.length > 0 && at >= 0 && at < utf8_.size() && utf8_.at(at) == '<';
    }

    // Where text shows at the place of element i: inside it when it can hold text, else at
    // the first text-holding place that follows.
    qsizetype text_offset_for(size_t i) const {
        const Flat& flat = nodes_[i];
        if (flat.hidden)
            return -1;
        const GumboElement& e = flat.node->v.element;
        const bool inline_void = e.tag == GUMBO_TAG_IMG || e.tag == GUMBO_TAG_INPUT ||
                                 e.tag == GUMBO_TAG_BR || e.tag == GUMBO_TAG_WBR;
        if ((inline_void || (!is_void(e.tag) && !holds_no_text(e.tag))) && has_source_tag(e))
            return offset_of(e.original_tag.data) + qsizetype(e.original_tag.length);
        for (size_t j = i + 1; j < nodes_.size(); ++j) {
            const Flat& next = nodes_[j];
            if (next.hidden)
                continue;
            const GumboNode* n = next.node;
            if (n->type == GUMBO_NODE_TEXT && n->v.text.original_text.length > 0)
                return offset_of(n->v.text.original_text.data);
            if (is_element(n)) {
                const GumboElement& ne = n->v.element;
                if (!is_void(ne.tag) && !holds_no_text(ne.tag) && has_source_tag(ne))
                    return offset_of(ne.original_tag.data) + qsizetype(ne.original_tag.length);
            }
        }
        // Nothing shown follows (a rule at the end of the page): just before the element.
        return has_source_tag(e) ? offset_of(e.original_tag.data) : -1;
    }

    void add_sites_of(size_t i) {
        const GumboElement& e = nodes_[i].node->v.element;
        const bool named = e.tag == GUMBO_TAG_A || e.tag == GUMBO_TAG_IMG;
        qsizetype text_offset = -2; // computed once, on the first anchor of the element
        for (unsigned k = 0; k < e.attributes.length; ++k) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[k]);
            const bool is_name = named && qstrcmp(a->name, "name") == 0;
            const bool is_id = qstrcmp(a->name, "id") == 0;
            if (!is_name && !is_id)
                continue;
            QString name = QString::fromUtf8(a->value);
            if (is_name) {
                if (name.startsWith(u'#'))
                    name.remove(0, 1);
                name = name.toUpper();
            }
            if (name.isEmpty())
                continue;
            const qsizetype begin = offset_of(a->original_name.data);
            // An element the parser cloned shares its attributes with the original.
            if (begin < 0 || begin >= utf8_.size() || seen_attributes_.contains(begin))
                continue;
            seen_attributes_.insert(begin);
            if (text_offset == -2)
                text_offset = text_offset_for(i);
            AnchorSite site;
            site.name = name;
            site.text_offset = text_offset;
            site.attribute_begin = begin;
            site.attribute_end =
                std::max(offset_of(a->original_value.data) + qsizetype(a->original_value.length),
                         begin + qsizetype(a->original_name.length));
            site.attribute_removable =
                is_name || !style_text_.contains(QLatin1Char('#') + site.name);
            sites_.emplace_back(begin, std::move(site));
        }
    }

    const QByteArray& utf8_;
    std::vector<Flat> nodes_;
    QString style_text_;
    QSet<qsizetype> seen_attributes_;
    std::vector<std::pair<qsizetype, AnchorSite>> sites_;
};

} // namespace

std::vector<AnchorSite> scan_anchor_sites(const QByteArray& utf8) {
    const OutputPtr output = parse(utf8);
    return SiteCollector(utf8).collect(output->document);
}

QStringList unique_sorted_anchor_names(const std::vector<AnchorSite>& sites) {
    QHash<QString, QString> by_folded;
    by_folded.reserve(qsizetype(sites.size()));
    for (const AnchorSite& site : sites)
        by_folded.insert(site.name.toCaseFolded(), site.name);
    QStringList names = by_folded.values();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

} // namespace quillon
