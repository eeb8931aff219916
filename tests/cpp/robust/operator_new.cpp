// The allocation functions of this test program, on malloc, as the standard
// library's are: a request that cannot be met throws std::bad_alloc. A test
// may also make them fail after a given number of allocations
// (allocation_failure.h).
//
// They replace the standard ones for the whole process, the libraries under
// test included, for one reason: AddressSanitizer's own operator new ends the
// process when memory runs out, even with allocator_may_return_null=1, where
// its malloc gives null. On malloc, exhausted memory reaches the run-time as
// std::bad_alloc in the sanitized build as in the plain one, so that its
// path to mwBadAlloc is tested in both. (AddressSanitizer still checks every
// block; what it no longer tells apart is new from malloc.)
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/cpp/robust/allocation_failure.h"

namespace {

// Allocations left before the next one fails; negative when none is to fail.
std::atomic<long> allocationsBeforeFailure{-1};
std::atomic<bool> persistent{false};  // every allocation after the first failure fails too
std::atomic<bool> failed{false};
std::atomic<long> made{0};

bool injectedFailure() noexcept {
    made.fetch_add(1, std::memory_order_relaxed);
    if (allocationsBeforeFailure.load(std::memory_order_relaxed) < 0) return false;
    if (allocationsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) != 0) return false;
    failed = true;
    if (persistent) allocationsBeforeFailure = 0;
    return true;
}

void* allocate(std::size_t size) {
    if (injectedFailure()) throw std::bad_alloc();
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (injectedFailure()) throw std::bad_alloc();
    const std::size_t a = static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*)
                                                                          : static_cast<std::size_t>(align);
    for (;;) {
        void* p = nullptr;
        if (posix_memalign(&p, a, size ? size : 1) == 0) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

template <class F>
void* orNull(F f) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void failAllocationAfter(long count) noexcept {
    persistent = false;
    allocationsBeforeFailure = count;
    if (count >= 0) failed = false;
}

void failAllocationsAfter(long count) noexcept {
    failAllocationAfter(count);
    persistent = count >= 0;
}

bool allocationFailed() noexcept { return failed.load(); }

long allocationsMade() noexcept { return made.load(); }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return orNull([&] { return allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return orNull([&] { return allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return orNull([&] { return allocateAligned(size, align); });
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return orNull([&] { return allocateAligned(size, align); });
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
