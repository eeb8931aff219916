// The heap objects behind handles: their allocation, the registry of the live
// ones with their tags, and the handles that name them.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "runtime/internal.h"
#include "runtime/mwarray.h"
#include "runtime/testing.h"  // the heap's test hooks are defined here, with its registry

namespace {

// The live heap blocks and their tags. One hash lookup under the lock per
// handle resolved.
struct HeapRegistry {
    std::mutex mutex;
    std::unordered_map<const void*, std::uint16_t> blocks;
    std::uint16_t lastTag = 0;

    std::uint16_t nextTag() noexcept {
        if (++lastTag == 0) lastTag = 1;  // 0 is kept for what is not a handle
        return lastTag;
    }
};

constexpr unsigned kAddressBits = 48;
constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << kAddressBits) - 1;

HeapRegistry& registry() noexcept { return mclrt::lasting<HeapRegistry>(); }

// For tests: the number of coming allocations that are to fail.
std::atomic<int> failingMallocs{0};

}  // namespace

void* mwArray::operator new(std::size_t size) noexcept { return mclMalloc(size); }

void mwArray::operator delete(void* p) noexcept { mxFree(p); }

void mclFailNextMallocs(int count) noexcept { failingMallocs = count; }

void* mclMalloc(std::size_t size) noexcept {
    if (failingMallocs.load() > 0 && failingMallocs.fetch_sub(1) > 0) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(p) & ~kAddressMask) {  // no handle could name it
        std::free(p);
        return nullptr;
    }
    HeapRegistry& r = registry();
    try {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.blocks.insert_or_assign(p, r.nextTag());
    } catch (...) {
        std::free(p);
        return nullptr;
    }
    return p;
}

void mxFree(void* p) noexcept {
    if (!p) return;
    HeapRegistry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.blocks.erase(p);
    }
    std::free(p);
}

std::uint64_t mclHandleOf(const void* object) noexcept {
    if (!object) return 0;
    HeapRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blocks.find(object);
    if (it == r.blocks.end()) return 0;
    return std::uint64_t{it->second} << kAddressBits | reinterpret_cast<std::uintptr_t>(object);
}

mwArray* mclArrayOfHandle(std::uint64_t handle) noexcept {
    const auto tag = static_cast<std::uint16_t>(handle >> kAddressBits);
    if (tag == 0) return nullptr;  // 0, or a bare address: no handle
    const void* address = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(handle & kAddressMask));
    HeapRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blocks.find(address);
    if (it == r.blocks.end() || it->second != tag) return nullptr;
    return static_cast<mwArray*>(const_cast<void*>(address));
}

std::size_t mclHeapArrayCount() noexcept {
    HeapRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.blocks.size();
}
