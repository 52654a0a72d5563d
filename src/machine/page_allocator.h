// An allocator that takes memory straight from the system, page by page: what it frees goes
// back at once. For large buffers made and dropped over and over (the music player's kept
// loops), which malloc would keep in its heap once its mmap threshold has risen past them.
#pragma once

#include <cstddef>
#include <new>

#include "platform/memory.h"

namespace pc98 {

template <typename T>
struct PageAllocator {
    using value_type = T;

    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        // Pages the program never writes are never given memory.
        void* p = platform::map_pages(bytes(n));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { platform::unmap(p, bytes(n)); }

    static size_t bytes(size_t n) { return n == 0 ? 1 : n * sizeof(T); }  // a mapping is never empty

    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept { return true; }
};

}  // namespace pc98
