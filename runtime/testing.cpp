// The test hooks that read mwArray's representation. Those of the heap of
// objects behind handles are defined beside its registry (mwarray.cpp).
#include "runtime/testing.h"

long mclUseCount(const mwArray& a) noexcept { return a.ref_->count.load(std::memory_order_relaxed); }
