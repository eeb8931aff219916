// The value type, the heap objects behind handles, the error handler and the
// print path of the run-time.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/handlers.h"
#include "runtime/kept_objects.h"
#include "runtime/mwarray.h"
#include "runtime/ops.h"
#include "runtime/testing.h"
#include "tests/cpp/matrix_testing.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

namespace {

TEST(MwArray, CopySharesAndAssignmentReleases) {
    mwArray a = mwArray::row({1, 2, 3});
    ASSERT_EQ(mclUseCount(a), 1);
    mwArray b = a;
    EXPECT_TRUE(b.sharesWith(a));
    EXPECT_EQ(a.data(), b.data()) << "a copy must not copy the elements";
    EXPECT_EQ(mclUseCount(a), 2);
    b = mwArray(7.0);
    EXPECT_FALSE(b.sharesWith(a));
    EXPECT_EQ(mclUseCount(a), 1);
    b = a;
    b = b;  // self-assignment keeps the one reference
    EXPECT_EQ(mclUseCount(a), 2);
}

// A write through either subscript form into a shared value leaves every other
// holder as it was; into a value of one holder it writes in place.
TEST(MwArray, IndexedWriteIntoSharedValueMakesPrivateCopyFirst) {
    struct Case {
        const char* form;
        std::function<void(mwArray&)> write;
    };
    const Case cases[] = {
        {"a(i) = v", [](mwArray& v) { v.set(2.0, 9.0); }},
        {"a(i, j) = v", [](mwArray& v) { v.set(2.0, 1.0, 9.0); }},
        {"mutableData", [](mwArray& v) { v.mutableData()[1] = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        mwArray a = mwArray::column({1, 2, 3});
        mwArray b = a;
        c.write(b);
        EXPECT_EQ(values(a), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(values(b), (std::vector<double>{1, 9, 3}));
        EXPECT_FALSE(a.sharesWith(b));
        EXPECT_EQ(mclUseCount(a), 1);
        EXPECT_EQ(mclUseCount(b), 1);

        const double* before = b.data();
        c.write(b);
        EXPECT_EQ(b.data(), before) << "a value with one holder is written in place";
    }
}

// A whole column read out of a long matrix is kept with it for the next read
// of that column, and given up when the matrix is written: each read still
// gives the column as the matrix holds it at that moment, and a write into a
// read copy is that copy's own.
TEST(MwArray, RepeatedColumnReadsShareOneCopyUntilTheMatrixIsWritten) {
    const std::size_t n = 3000;
    mwArray a = mwArray::zeros(n, 3);
    for (std::size_t k = 0; k < 3 * n; ++k) a.mutableData()[k] = static_cast<double>(k);
    const mwArray two(2.0), column = colon();
    auto expected = [&](double first) {
        std::vector<double> e(n);
        for (std::size_t i = 0; i < n; ++i) e[i] = first + static_cast<double>(i);
        return e;
    };

    mwArray first = a(column, two);
    mwArray again = a(column, two);
    EXPECT_TRUE(again.sharesWith(first)) << "the second read of the column is the kept copy";
    EXPECT_EQ(values(again), expected(n));
    EXPECT_FALSE(a(column, mwArray(3.0)).sharesWith(first));

    a.set(column, two, mwArray(-1.0));  // in place: a has one holder
    EXPECT_EQ(values(first), expected(n)) << "a read copy keeps the values it was read with";
    EXPECT_EQ(values(a(column, two)), std::vector<double>(n, -1.0));
    a.mutableData()[n] = 5;
    EXPECT_EQ(a(column, two).get(0), 5.0);

    mwArray mine = a(column, two);
    mine.set(mwArray(2.0), mwArray(7.0));
    EXPECT_EQ(a.get(n + 1), -1.0);
    EXPECT_EQ(a(column, two).get(1), -1.0);

    // Holders of a shared matrix keep their columns; the writer gets its own.
    mwArray b = a;
    mwArray fromB = b(column, two);
    a.set(column, two, mwArray(4.0));
    EXPECT_TRUE(b(column, two).sharesWith(fromB));
    EXPECT_EQ(values(b(column, two))[0], 5.0);
    EXPECT_EQ(values(a(column, two)), std::vector<double>(n, 4.0));
}

TEST(MwArray, DefaultConstructionSharesTheOneEmptyMatrix) {
    mwArray a;
    const long holders = mclUseCount(a);
    mwArray b;
    EXPECT_TRUE(a.sharesWith(b));
    EXPECT_EQ(mclUseCount(a), holders + 1);
    EXPECT_EQ(a.dims(), (mwDims{0, 0}));
    EXPECT_EQ(mxGetClassID(a), mxDOUBLE_CLASS);
    EXPECT_FALSE(a.isUninitialized());

    // Writing into a default value must not change the shared empty matrix.
    b.set(1.0, 5.0);
    EXPECT_EQ(values(b), (std::vector<double>{5}));
    EXPECT_EQ(mwArray().dims(), (mwDims{0, 0}));
    EXPECT_TRUE(mwArray().isEmpty());
}

TEST(MwArray, UninitializedIsAStateOfItsOwn) {
    mwArray u = mwArray::uninitialized();
    EXPECT_TRUE(u.isUninitialized());
    EXPECT_EQ(mxGetClassID(u), mxUNKNOWN_CLASS);
    EXPECT_TRUE(u.sharesWith(mclGetUninitializedArray())) << "one process-wide uninitialised array";
    mwArray copy = u;
    EXPECT_TRUE(copy.isUninitialized()) << "a copy passes the state on";

    const mwArray matrices[] = {mwArray(), mwArray::zeros(0, 0), mwArray::zeros(0, 3), mwArray(0.0),
                                mwArray(""), mwArray::matrix({{1, 2}, {3, 4}})};
    for (const mwArray& m : matrices) {
        EXPECT_FALSE(m.isUninitialized());
        EXPECT_NE(mxGetClassID(m), mxUNKNOWN_CLASS);
        EXPECT_FALSE(m.sharesWith(u));
    }
}

TEST(MwArray, HeapObjectsAreRegisteredUntilDeleted) {
    const mwArray v = mwArray::row({1, 2});
    const std::size_t live = mclHeapArrayCount();
    mwArray* object = new mwArray(v);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(mclIsHeapArray(object));
    EXPECT_TRUE(object->sharesWith(v));
    EXPECT_EQ(mclHeapArrayCount(), live + 1);
    const std::uint64_t h = mclHandleOf(object);
    EXPECT_EQ(mclArrayOfHandle(h), object);
    delete object;
    EXPECT_EQ(mclArrayOfHandle(h), nullptr);
    EXPECT_EQ(mclHeapArrayCount(), live);
    EXPECT_EQ(mclUseCount(v), 1);

    EXPECT_FALSE(mclIsHeapArray(&v)) << "a value on the stack names no heap object";
    EXPECT_EQ(mclHandleOf(&v), 0u);
    EXPECT_FALSE(mclIsHeapArray(nullptr));
    EXPECT_EQ(mclHandleOf(nullptr), 0u);
}

constexpr std::uint64_t kAddressBits = (std::uint64_t{1} << 48) - 1;

std::uint64_t tagOf(std::uint64_t handle) { return handle >> 48; }

// A handle is the object's address and the tag the registry gave it; nothing
// but that exact pair resolves.
TEST(MwArray, HandleResolvesOnlyWithItsAddressAndItsTag) {
    mwArray* object = new mwArray(mwArray::row({1, 2}));
    ASSERT_NE(object, nullptr);
    const std::uint64_t h = mclHandleOf(object);
    EXPECT_EQ(h & kAddressBits, reinterpret_cast<std::uintptr_t>(object));
    EXPECT_NE(tagOf(h), 0u);
    EXPECT_EQ(mclArrayOfHandle(h), object);

    struct Case {
        const char* name;
        std::uint64_t handle;
    };
    const Case refused[] = {
        {"0", 0},
        {"the bare address", h & kAddressBits},
        {"lowest tag bit flipped", h ^ std::uint64_t{1} << 48},
        {"highest tag bit flipped", h ^ std::uint64_t{1} << 63},
        {"every tag bit flipped", h ^ ~kAddressBits},
        {"the next address with the right tag", h + 8},
        {"an address never handed out with the right tag", (h & ~kAddressBits) | 0x1000},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mclArrayOfHandle(c.handle), nullptr);
    }
    EXPECT_EQ(object->numel(), 2u) << "a refused handle leaves the object alone";
    delete object;
}

// A create/free loop hands the same addresses out again and again: the handle
// of a freed object must stay refused when its address holds a new object,
// and the new object's own handle must resolve.
TEST(MwArray, StaleHandleIsRefusedOnceItsAddressIsReused) {
    const mwArray v(7.0);
    mwArray* first = new mwArray(v);
    ASSERT_NE(first, nullptr);
    const std::uint64_t stale = mclHandleOf(first);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(first);
    delete first;
    EXPECT_EQ(mclArrayOfHandle(stale), nullptr);

    // The address comes back at once from a plain allocator. AddressSanitizer
    // holds freed blocks back in a quarantine of some hundred megabytes, which
    // would take millions of objects to push through: it is emptied first.
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
    mwArray* reused = nullptr;
    for (long k = 0; k < 20'000'000 && !reused; ++k) {
        mwArray* object = new mwArray(v);
        ASSERT_NE(object, nullptr);
        if (reinterpret_cast<std::uintptr_t>(object) == address) reused = object;
        else delete object;
    }
    ASSERT_NE(reused, nullptr) << "the address was never handed out again";
    const std::uint64_t fresh = mclHandleOf(reused);
    EXPECT_EQ(fresh & kAddressBits, stale & kAddressBits);
    EXPECT_NE(tagOf(fresh), tagOf(stale));
    EXPECT_EQ(mclArrayOfHandle(stale), nullptr);
    EXPECT_EQ(mclArrayOfHandle(fresh), reused);
    delete reused;
}

// Through a whole cycle of the 16-bit tags (and past its wrap) every
// allocation gets a tag unlike the one before it, and never 0.
TEST(MwArray, TagsChangeWithEveryAllocationAndAreNeverZero) {
    const mwArray v(1.0);
    std::uint64_t previous = 0;
    for (long k = 0; k < 70'000; ++k) {
        mwArray* object = new mwArray(v);
        ASSERT_NE(object, nullptr);
        const std::uint64_t tag = tagOf(mclHandleOf(object));
        delete object;
        ASSERT_NE(tag, 0u) << "allocation " << k;
        ASSERT_NE(tag, previous) << "allocation " << k;
        previous = tag;
    }
}

TEST(MwArray, ExhaustedHeapGivesNullWithoutConstructing) {
    const mwArray v = mwArray::row({1, 2});
    mclFailNextMallocs(1);
    mwArray* object = new mwArray(v);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(mclUseCount(v), 1);
    object = new mwArray(v);  // the next allocation is met again
    ASSERT_NE(object, nullptr);
    delete object;
}

// The registered error handler: the text becomes the last error, then the
// error is thrown with the position it was raised at.
TEST(ErrorHandler, RecordsTheLastErrorAndThrowsRuntimeError) {
    ASSERT_TRUE(mclIsInitialized()) << "loading the libraries starts the run-time";
    struct Case {
        const char* message;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"Index exceeds matrix dimensions.", [] { mwArray::row({1, 2})(3.0); }},
        {"Matrix dimensions must agree.", [] { mwArray::row({1, 2}) + mwArray::row({1, 2, 3}); }},
        {"An error of the caller's own.", [] { mclError("An error of the caller's own."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        mclSetLastError("none");
        try {
            c.raise();
            ADD_FAILURE() << "no error raised";
        } catch (const mwRuntimeError& e) {
            EXPECT_STREQ(e.message(), c.message);
            EXPECT_STREQ(e.category(), "RuntimeError");
            ASSERT_NE(e.file(), nullptr);
            EXPECT_GT(e.line(), 0);
        }
        EXPECT_EQ(mclLastError(), c.message);
    }

    // The position is the one where the error was raised.
    int line = 0;
    try {
        line = __LINE__, mclError("here");  // one line: the raise's own line is recorded
    } catch (const mwRuntimeError& e) {
        EXPECT_STREQ(e.file(), __FILE__);
        EXPECT_EQ(e.line(), line);
    }
}

// Exhausted memory is recorded as its own text, which needs no memory, in
// place of the error recorded before it.
TEST(ErrorHandler, OutOfMemoryThrowsBadAllocAndRecordsItsText) {
    const std::function<void()> raises[] = {
        [] { mclRaiseOutOfMemory("runtime/somewhere.cpp", 17); },
        [] { mwArray::zeros(std::size_t{1} << 32, std::size_t{1} << 32); },  // 2^64 elements
        // 1.5 * 2^60 elements: their bytes fit a size_t, but they are more
        // than any vector may hold (std::length_error, unless refused first).
        [] { mwArray::zeros(std::size_t{1} << 30, std::size_t{3} << 29); },
    };
    for (const auto& raise : raises) {
        mclSetLastError("previous");
        try {
            raise();
            ADD_FAILURE() << "no error raised";
        } catch (const mwBadAlloc& e) {
            EXPECT_STREQ(e.category(), "RuntimeError");
            EXPECT_STREQ(e.message(), "Out of memory.");
            EXPECT_NE(e.file(), nullptr);
        }
        EXPECT_EQ(mclLastError(), "Out of memory.");
    }
    try {
        mclRaiseOutOfMemory("runtime/somewhere.cpp", 17);
    } catch (const mwBadAlloc& e) {
        EXPECT_STREQ(e.file(), "runtime/somewhere.cpp");
        EXPECT_EQ(e.line(), 17);
    }
}

TEST(PrintPath, WarningsAndTextGoToStandardOutput) {
    testing::internal::CaptureStdout();
    mclWarning("Divide by zero.");
    mclPrint("plain text, no newline added");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Divide by zero.\nplain text, no newline added");
}

// The storage of large arrays is kept for reuse by the run-time itself, not
// by retuning the host's allocator: a block released by one call serves the
// next; one that a whole call of an analysis leaves untaken is released at its
// end; what is kept stays within 128 MiB; and stopping the run-time releases
// it all.
TEST(Storage, LargeBlocksAreKeptForTheNextCallOnly) {
    if (!mclrt::kKeepReleased) GTEST_SKIP() << "no block is kept for reuse under AddressSanitizer";
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const auto large = [] { return mwArray::zeros(1000, 2000); };  // 16 MB
    mxReleaseKeptStorage();
    ASSERT_EQ(mclKeptStorageBytes(), 0u);
    {
        const mxAnalysisCall call;
        large();  // made and released during the call
    }
    const std::size_t kept = mclKeptStorageBytes();
    EXPECT_GE(kept, 16'000'000u) << "released during the call: kept for the next";
    {
        const mxAnalysisCall call;
        large();  // takes the kept block, and gives it back
    }
    EXPECT_EQ(mclKeptStorageBytes(), kept) << "taken and released again: still kept";
    {
        const mxAnalysisCall call;  // takes nothing
    }
    EXPECT_EQ(mclKeptStorageBytes(), 0u) << "kept through a whole call without being taken: released";

    {
        std::vector<mwArray> many;
        for (int k = 0; k < 12; ++k) many.push_back(large());
    }
    EXPECT_LE(mclKeptStorageBytes(), 128 * kMiB);
    EXPECT_GE(mclKeptStorageBytes(), 96 * kMiB);
    mxReleaseKeptStorage();
    EXPECT_EQ(mclKeptStorageBytes(), 0u);
}

// The first element of a 1 x n array, read after the array released its
// storage.
double readAfterRelease(std::size_t n) {
    const double* elements = nullptr;
    {
        const mwArray a = mwArray::filled(1, n, 1.0);
        elements = a.data();
    }
    return *static_cast<const volatile double*>(elements);
}

// Under AddressSanitizer a block of elements goes back to the allocator when
// its array releases it, a small one (of the per-thread cache's sizes) and a
// large one (of the process-wide cache's) alike, so a read after the release
// is caught.
TEST(StorageDeathTest, ReadAfterReleaseIsCaughtUnderAddressSanitizer) {
    if (mclrt::kKeepReleased) GTEST_SKIP() << "only the AddressSanitizer build sees a read of released storage";
    EXPECT_DEATH(readAfterRelease(3), "heap-use-after-free");
    EXPECT_DEATH(readAfterRelease(100'000), "heap-use-after-free");
}

}  // namespace
