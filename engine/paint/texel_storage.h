#pragma once

// Storage for a target's texels. A 2048 x 2048 target is 16 MiB: in 4 KiB pages every row of a
// stamp is two pages of its own in each of the mask, support and extension, and the page walks
// cost the paint loops more than the texels do. Blocks of 2 MiB and more are therefore aligned
// to 2 MiB and offered to the kernel as large pages (a hint; the texels are the same either way).

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eng {

template <class T>
struct TexelAllocator {
    using value_type = T;
    static constexpr std::size_t kLarge = std::size_t{2} << 20;

    TexelAllocator() = default;
    template <class U>
    TexelAllocator(const TexelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge)
            return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + kLarge - 1) / kLarge * kLarge;
        void* p = std::aligned_alloc(kLarge, rounded);
        if (!p)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        ::madvise(p, rounded, MADV_HUGEPAGE);  // refused is fine: small pages then
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLarge)
            ::operator delete(p);
        else
            std::free(p);
    }

    template <class U>
    bool operator==(const TexelAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using TexelVector = std::vector<T, TexelAllocator<T>>;

}  // namespace eng
