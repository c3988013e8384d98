// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An HTML page parsed with libgumbo. The tree keeps its own memory and lets go of it all at
// once: libgumbo's own destroy walks the tree recursively, and a deep tree runs it out of
// stack. The tree keeps the page's bytes too, which its "original" texts point into.

#include <QByteArray>
#include <gumbo.h>
#include <memory>

namespace quillon {

class HtmlTree {
public:
    explicit HtmlTree(const QByteArray& utf8);
    ~HtmlTree();
    HtmlTree(const HtmlTree&) = delete;
    HtmlTree& operator=(const HtmlTree&) = delete;

    const GumboNode* document() const { return output_->document; }

private:
    class Memory;
    QByteArray utf8_;
    std::unique_ptr<Memory> memory_;
    GumboOutput* output_ = nullptr; // in memory_
};

} // namespace quillon
