// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/html_tree.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <vector>

namespace quillon {

// libgumbo asks for millions of small blocks on a large page (nodes, vectors, texts, and the
// tokenizer's scratch buffers it frees again at once), and the allocator's own bookkeeping
// was most of the parse. Small blocks are cut from big chunks in steps of 16 bytes, and a
// freed one waits on the list of its size for the next request of that size: the memory held
// stays what the parse holds at its peak, rounded up to the step. Large blocks (libgumbo's
// grown vectors and long texts) come from malloc, each on a list behind a header that links
// it in. Freeing the tree is freeing the chunks and what the large list still holds; no walk
// of the tree, whose depth is the page's.
class HtmlTree::Memory {
public:
    Memory() = default;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    ~Memory() {
        for (LargeHeader* block = large_.next; block != &large_;) {
            LargeHeader* next = block->next;
            std::free(block);
            block = next;
        }
    }

    static void* allocate(void* memory, size_t size) {
        auto& self = *static_cast<Memory*>(memory);
        return size <= max_small_size ? self.allocate_small(size) : self.allocate_large(size);
    }

    static void deallocate(void* memory, void* pointer) {
        if (!pointer)
            return;
        auto& self = *static_cast<Memory*>(memory);
        const std::uintptr_t size_class = static_cast<const std::uintptr_t*>(pointer)[-1];
        if (size_class == large_class)
            self.free_large(pointer);
        else
            self.free_small(pointer, size_class);
    }

private:
    static constexpr size_t step = alignof(std::max_align_t);
    static constexpr size_t max_small_size = 1024;
    static constexpr size_t class_count = max_small_size / step + 1;
    static constexpr std::uintptr_t large_class = class_count; // no small class has it
    static constexpr size_t first_chunk_bytes = size_t(64) * 1024;
    static constexpr size_t largest_chunk_bytes = size_t(8) * 1024 * 1024;
    static constexpr size_t huge_page_bytes = size_t(2) * 1024 * 1024;

    // Before every block, its size class in the word just in front of what libgumbo gets.
    struct alignas(std::max_align_t) SmallHeader {
        std::array<std::byte, step - sizeof(std::uintptr_t)> unused;
        std::uintptr_t size_class;
    };
    struct alignas(std::max_align_t) LargeHeader {
        LargeHeader* previous;
        LargeHeader* next;
        std::array<std::byte, 2 * step - 3 * sizeof(void*)> unused;
        std::uintptr_t size_class;
    };
    struct FreeChunk {
        void operator()(std::byte* chunk) const { std::free(chunk); }
    };
    using Chunk = std::unique_ptr<std::byte[], FreeChunk>;
    struct FreeBlock {
        FreeBlock* next;
    };
    static_assert(sizeof(SmallHeader) == step && sizeof(LargeHeader) == 2 * step);

    void* allocate_small(size_t size) {
        const size_t size_class = (size + step - 1) / step;
        if (FreeBlock* block = free_[size_class]) {
            free_[size_class] = block->next;
            return block;
        }
        const size_t bytes = sizeof(SmallHeader) + size_class * step;
        if (size_t(chunk_end_ - chunk_next_) < bytes && !add_chunk())
            return nullptr;
        auto* header = reinterpret_cast<SmallHeader*>(chunk_next_);
        chunk_next_ += bytes;
        header->size_class = size_class;
        return header + 1;
    }

    void free_small(void* pointer, size_t size_class) {
        auto* block = static_cast<FreeBlock*>(pointer);
        block->next = free_[size_class];
        free_[size_class] = block;
    }

    bool add_chunk() {
        const size_t bytes =
            chunks_.empty() ? first_chunk_bytes : std::min(largest_chunk_bytes, 2 * chunk_bytes_);
        // Touching each fresh page costs a fault; a large page faults once per 2 MiB. The
        // chunks from 2 MiB on are whole large pages (their sizes are multiples of one).
        const bool huge = bytes >= huge_page_bytes;
        Chunk chunk(static_cast<std::byte*>(huge ? std::aligned_alloc(huge_page_bytes, bytes)
                                                 : std::malloc(bytes)));
        if (!chunk)
            return false;
        if (huge)
            madvise(chunk.get(), bytes, MADV_HUGEPAGE);
        chunk_bytes_ = bytes;
        chunk_next_ = chunk.get();
        chunk_end_ = chunk_next_ + bytes;
        chunks_.push_back(std::move(chunk));
        return true;
    }

    void* allocate_large(size_t size) {
        auto* block = static_cast<LargeHeader*>(std::malloc(sizeof(LargeHeader) + size));
        if (!block)
            return nullptr;
        block->size_class = large_class;
        block->previous = &large_;
        block->next = large_.next;
        large_.next->previous = block;
        large_.next = block;
        return block + 1;
    }

    void free_large(void* pointer) {
        LargeHeader* block = static_cast<LargeHeader*>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        std::free(block);
    }

    std::vector<Chunk> chunks_;
    size_t chunk_bytes_ = 0;
    std::byte* chunk_next_ = nullptr;
    std::byte* chunk_end_ = nullptr;
    std::array<FreeBlock*, class_count> free_{};
    LargeHeader large_{&large_, &large_, {}, large_class};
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
