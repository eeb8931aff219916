// The storage of the elements of arrays.
//
// Plain malloc, 64 bytes more, and the block moved up to the boundary, the
// distance kept in the byte before it: glibc's aligned allocation takes a slow
// path on every call. Released blocks are kept for the next array of their
// size, in two caches of the run-time's own; the host's allocator keeps its
// settings.
// - Small blocks (up to 64 KiB, in sizes rounded up to powers of two): a few
//   of each size per thread. The fits of a cross-validation make and drop
//   thousands of them, which glibc would otherwise sort through its bins each
//   time.
// - Large blocks (in sizes rounded up to a quarter of a power of two): up to
//   kMostKeptBytes in all, for the process. glibc maps a large block afresh at
//   each malloc and unmaps it at free, so an array of the size of the last
//   call's would fault in and zero its pages again, most of the time of a
//   large elementwise operation. A block that was kept when a call of an
//   analysis began and that no allocation took during it is released when the
//   call ends, so that what the run-time holds between calls is what the last
//   one released (at most kMostKeptBytes); and all of them when the libraries
//   unload.
// Under AddressSanitizer (mclrt::kKeepReleased false) neither cache exists:
// each block is taken from the allocator at its exact size and given straight
// back, so that the sanitizer sees a read of a block after its release, or
// past either of its ends, as it would in an array of its own.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include "runtime/internal.h"
#include "runtime/kept_objects.h"
#include "runtime/mwarray.h"
#include "runtime/testing.h"

namespace {

constexpr std::size_t kAlign = 64;
constexpr std::size_t kSizeClasses = 11;  // 64 B to 64 KiB
constexpr std::size_t kKeptPerClass = 16;
constexpr std::size_t kLargestSmall = kAlign << (kSizeClasses - 1);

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

// A block of the sanitizer's build, from the allocator's own aligned
// allocation: the sanitizer knows its bounds exactly, where the bytes before
// a block that alignedMalloc moved up would lie unguarded.
void* exactBlock(std::size_t bytes) {
    void* p = nullptr;
    if (posix_memalign(&p, kAlign, bytes) != 0) throw std::bad_alloc();
    return p;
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

// The size a large block is allocated with: the next multiple of a quarter of
// the power of two below it (5/4, 6/4, 7/4 or 8/4 of 2^k), so that a block
// released by one array serves the next one of nearly its size. At most a
// quarter is never used, and pages that are never touched take no memory.
std::size_t largeSize(std::size_t bytes) noexcept {
    const unsigned k = 63u - static_cast<unsigned>(__builtin_clzll(bytes - 1));  // 2^k < bytes <= 2^(k + 1)
    const std::size_t quarter = std::size_t{1} << (k - 2);
    return (bytes + quarter - 1) / quarter * quarter;
}

constexpr std::size_t kMostKeptBytes = std::size_t{128} << 20;
constexpr std::size_t kMostKeptBlocks = 32;

// The large blocks kept for reuse, oldest first, each with the number of
// analysis calls that had begun when it was released. Guarded by its mutex
// (the native methods hold the process lock, but objects behind handles are
// released by whatever thread frees them).
struct LargeBlocks {
    struct Block {
        void* p;
        std::size_t bytes;
        std::uint64_t released;
    };
    std::mutex mutex;
    Block blocks[kMostKeptBlocks];
    std::size_t count = 0, bytes = 0;
    std::uint64_t callsBegun = 0;

    // Block k no longer kept; the caller frees it or hands it out.
    void remove(std::size_t k) noexcept {
        bytes -= blocks[k].bytes;
        for (std::size_t j = k + 1; j < count; ++j) blocks[j - 1] = blocks[j];
        --count;
    }
    // Blocks released before `call` began that no allocation has taken
    // since (all of them for a `call` past every stamp) go back to malloc.
    void releaseBefore(std::uint64_t call) noexcept {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (blocks[k].released < call) {
                bytes -= blocks[k].bytes;
                alignedFree(blocks[k].p);
            } else {
                blocks[kept++] = blocks[k];
            }
        }
        count = kept;
    }
};

LargeBlocks& largeBlocks() noexcept { return mclrt::lasting<LargeBlocks>(); }

void* takeLarge(std::size_t bytes) {
    LargeBlocks& cache = largeBlocks();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (std::size_t k = cache.count; k-- > 0;) {  // the most recently released first
            if (cache.blocks[k].bytes != bytes) continue;
            void* p = cache.blocks[k].p;
            cache.remove(k);
            return p;
        }
    }
    return alignedMalloc(bytes);
}

void keepLarge(void* p, std::size_t bytes) noexcept {
    if (bytes > kMostKeptBytes) {
        alignedFree(p);
        return;
    }
    LargeBlocks& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Room for it, made by releasing the oldest.
    while (cache.count == kMostKeptBlocks || cache.bytes + bytes > kMostKeptBytes) {
        alignedFree(cache.blocks[0].p);
        cache.remove(0);
    }
    cache.blocks[cache.count++] = {p, bytes, cache.callsBegun};
    cache.bytes += bytes;
}

// Built when the run-time is loaded: its first use may come while memory is
// exhausted, in a release (noexcept).
[[maybe_unused]] const bool largeBlocksBuilt = (largeBlocks(), true);

}  // namespace

void* mxAllocStorage(std::size_t bytes) {
    if constexpr (!mclrt::kKeepReleased) return exactBlock(bytes);
    if (bytes > kLargestSmall) return takeLarge(largeSize(bytes));
    const int c = sizeClass(bytes);
    BlockCache& cache = blockCache;
    if (cache.alive && cache.count[c] > 0) return cache.blocks[c][--cache.count[c]];
    return alignedMalloc(kAlign << c);
}

void mxFreeStorage(void* p, std::size_t bytes) noexcept {
    if constexpr (!mclrt::kKeepReleased) {
        std::free(p);
        return;
    }
    if (!p) return;
    if (bytes > kLargestSmall) {
        keepLarge(p, largeSize(bytes));
        return;
    }
    const int c = sizeClass(bytes);
    BlockCache& cache = blockCache;
    if (cache.alive && cache.count[c] < kKeptPerClass) {
        cache.blocks[c][cache.count[c]++] = p;
        return;
    }
    alignedFree(p);
}

mxAnalysisCall::mxAnalysisCall() noexcept {
    LargeBlocks& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    call_ = ++cache.callsBegun;
}

mxAnalysisCall::~mxAnalysisCall() {
    LargeBlocks& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.releaseBefore(call_);  // kept through the whole call, and not taken
}

void mxReleaseKeptStorage() noexcept {
    LargeBlocks& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.releaseBefore(~std::uint64_t{0});
}

std::size_t mclKeptStorageBytes() noexcept {
    LargeBlocks& cache = largeBlocks();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.bytes;
}
