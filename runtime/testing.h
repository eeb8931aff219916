// Hooks into the run-time for tests only: counts of holders and of heap
// objects, and failure injection into the heap of objects behind handles.
// Production code never includes this header; the hooks are defined in the
// run-time library, so that every test program and test support library
// reaches the one process-wide state that the libraries under test use.
#pragma once

#include <cstddef>

#include "runtime/mwarray.h"

// The number of mwArray values that share a's storage.
long mclUseCount(const mwArray& a) noexcept;

// The number of live heap objects behind handles (made by mclMalloc, not yet
// released by mxFree).
std::size_t mclHeapArrayCount() noexcept;

// Make the next `count` calls of mclMalloc give no memory (0 disarms).
void mclFailNextMallocs(int count) noexcept;

// The bytes of the large blocks of storage that the run-time keeps for reuse
// (runtime/storage.cpp).
std::size_t mclKeptStorageBytes() noexcept;
