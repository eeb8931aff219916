// Allocation failures on demand, for the tests of exhausted memory: the
// program's operator new (operator_new.cpp) throws std::bad_alloc once the
// given number of allocations has been made.
#pragma once

// The allocation after the next `count` fails (count 0: the next one), once;
// a negative count fails none (and leaves allocationFailed() as it is).
void failAllocationAfter(long count) noexcept;

// The same, and every allocation after that one fails too, until the next
// call of either function: memory that stays exhausted.
void failAllocationsAfter(long count) noexcept;

// Whether the failure armed last has happened.
bool allocationFailed() noexcept;

// The number of allocations made so far.
long allocationsMade() noexcept;
