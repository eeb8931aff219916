// Pools of released run-time objects, kept per thread for reuse, and the
// switch that turns all of the run-time's keeping for reuse off.
#pragma once

#include <cstddef>

namespace mclrt {

// Whether the run-time keeps what it releases for reuse: the arrays and
// references of the pools below, and the blocks of element storage of its
// caches (runtime/storage.cpp). Under AddressSanitizer it keeps nothing, and
// every release goes straight back to the allocator, so that every use after
// release stays visible to the sanitizer.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kKeepReleased = false;
#else
inline constexpr bool kKeepReleased = true;
#endif

// Arrays and their references, kept for reuse once released, a few dozen per
// thread: the small operations of a module body (a scalar test, a comparison,
// a find) each make and drop one or more, and the three blocks of the heap
// that a new array would take (the array, its dimensions, its reference) cost
// more than the operation itself. A kept array keeps the block of its
// dimensions, which the next array of at most as many dimensions fills in
// place.
template <class T>
struct KeptObjects {
    static constexpr std::size_t kKept = 64;
    T* objects[kKept];
    std::size_t count = 0;
    bool alive = true;  // objects released during the thread's exit, after this, are deleted
    ~KeptObjects() {
        alive = false;
        for (std::size_t k = 0; k < count; ++k) delete objects[k];
    }
    T* take() { return count > 0 ? objects[--count] : new T; }
    void keep(T* p) noexcept {
        if (kKeepReleased && alive && count < kKept) objects[count++] = p;
        else delete p;
    }
};

}  // namespace mclrt
