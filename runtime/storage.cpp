#include <cstdint>
#include <cstdlib>
#include <new>

#include "runtime/mwarray.h"

// The storage of the elements. Plain malloc, 64 bytes more, and the block
// moved up to the boundary, the distance kept in the byte before it: glibc's
// aligned allocation takes a slow path on every call. The blocks of small
// arrays (up to 64 KiB, in sizes rounded up to powers of two) are kept, a few
// of each size per thread, for the next array of that size: the fits of a
// cross-validation make and drop thousands of them, which glibc would
// otherwise sort through its bins each time.
namespace {

constexpr std::size_t kAlign = 64;
constexpr std::size_t kSizeClasses = 11;  // 64 B to 64 KiB
constexpr std::size_t kKeptPerClass = 16;

int sizeClass(std::size_t bytes) noexcept {
    for (std::size_t c = 0; c < kSizeClasses; ++c)
        if (bytes <= (kAlign << c)) return static_cast<int>(c);
    return -1;
}

void* alignedMalloc(std::size_t bytes) {
    auto* raw = static_cast<unsigned char*>(std::malloc(bytes + kAlign));
    if (!raw) throw std::bad_alloc();
    const std::size_t shift = kAlign - reinterpret_cast<std::uintptr_t>(raw) % kAlign;  // 1 to 64
    unsigned char* p = raw + shift;
    p[-1] = static_cast<unsigned char>(shift);
    return p;
}

void alignedFree(void* p) noexcept {
    auto* q = static_cast<unsigned char*>(p);
    std::free(q - q[-1]);
}

struct BlockCache {
    void* blocks[kSizeClasses][kKeptPerClass];
    std::size_t count[kSizeClasses] = {};
    bool alive = true;  // blocks released during the thread's exit, after this, go back to malloc
    ~BlockCache() {
        alive = false;
        for (std::size_t c = 0; c < kSizeClasses; ++c)
            for (std::size_t k = 0; k < count[c]; ++k) alignedFree(blocks[c][k]);
    }
};

thread_local BlockCache blockCache;

}  // namespace

void* mxAllocStorage(std::size_t bytes) {
    const int c = sizeClass(bytes);
    if (c < 0) return alignedMalloc(bytes);
    BlockCache& cache = blockCache;
    if (cache.alive && cache.count[c] > 0) return cache.blocks[c][--cache.count[c]];
    return alignedMalloc(kAlign << c);
}

void mxFreeStorage(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const int c = sizeClass(bytes);
    BlockCache& cache = blockCache;
    if (c >= 0 && cache.alive && cache.count[c] < kKeptPerClass) {
        cache.blocks[c][cache.count[c]++] = p;
        return;
    }
    alignedFree(p);
}
