// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_tree.h"

#include <cstddef>
#include <cstdlib>

namespace quillon {

// Every block libgumbo asks for, on a list, each behind a header that links it in: freeing
// one is taking it off the list, freeing the tree is freeing what the list still holds.
class HtmlTree::Memory {
public:
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory() {
        for (Header* block = list_.next; block != &list_;) {
            Header* next = block->next;
            std::free(block);
            block = next;
        }
    }

    static void* allocate(void* memory, size_t size) {
        auto* block = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!block)
            return nullptr;
        Header& list = static_cast<Memory*>(memory)->list_;
        block->previous = &list;
        block->next = list.next;
        list.next->previous = block;
        list.next = block;
        return block + 1;
    }

    static void deallocate(void*, void* pointer) {
        if (!pointer)
            return;
        Header* block = static_cast<Header*>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        std::free(block);
    }

private:
    struct alignas(std::max_align_t) Header {
        Header* previous;
        Header* next;
    };
    Header list_{&list_, &list_};
};

HtmlTree::HtmlTree(const QByteArray& utf8) : utf8_(utf8), memory_(std::make_unique<Memory>()) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = &Memory::allocate;
    options.deallocator = &Memory::deallocate;
    options.userdata = memory_.get();
    output_ = gumbo_parse_with_options(&options, utf8_.constData(), size_t(utf8_.size()));
}

HtmlTree::~HtmlTree() = default;

} // namespace quillon
