// Pools of released run-time objects, kept per thread for reuse.
#pragma once

#include <cstddef>

namespace mclrt {

// Arrays and their references, kept for reuse once released, a few dozen per
// thread: the small operations of a module body (a scalar test, a comparison,
// a find) each make and drop one or more, and the three blocks of the heap
// that a new array would take (the array, its dimensions, its reference) cost
// more than the operation itself. A kept array keeps the block of its
// dimensions, which the next array of at most as many dimensions fills in
// place.
template <class T>
struct KeptObjects {
#ifdef __SANITIZE_ADDRESS__
    static constexpr bool kKeep = false;  // every use after release stays visible to the sanitizer
#else
    static constexpr bool kKeep = true;
#endif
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
        if (kKeep && alive && count < kKept) objects[count++] = p;
        else delete p;
    }
};

}  // namespace mclrt
