// Values whose elements are not where a plain array keeps them, and are put
// there when first read: a row repeated on every row, a transpose, an array
// with spare rows (see mxArray_tag); and the last whole column that a long
// matrix keeps.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "runtime/array_internal.h"
#include "runtime/mwarray.h"

using mclrt::forgetColumn;
using mclrt::retain;

namespace {

// One of an array's spin flags taken: held only for a few instructions or one
// copy, so a waiter yields rather than sleeps.
void acquire(std::atomic_flag& flag) noexcept {
    while (flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

// Write out the elements of a value that repeats a row, transposes a matrix
// or keeps spare rows. The storage is already allocated, so this cannot fail;
// should two threads read the same value at once, one writes and the other
// waits for it.
void writeOutElements(mxArray_tag& a) noexcept {
    int expected = 3;
    if (a.pending.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) {
        // Spare rows: the columns move together, each to the end of the one
        // before. No view may be reading them meanwhile.
        acquire(a.layoutLock);
        const std::size_t rows = a.dims[0], cols = a.elements / std::max<std::size_t>(rows, 1);
        double* d = a.data.data();
        for (std::size_t j = 1; j < cols; ++j) std::memmove(d + j * rows, d + j * a.stride, rows * sizeof(double));
        a.data.resize(a.elements);  // smaller: no allocation
        a.stride = 0;
        a.layoutLock.clear(std::memory_order_release);
        a.pending.store(0, std::memory_order_release);
        return;
    }
    if (expected == 1 && a.pending.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) {
        const std::size_t rows = a.dims[0], cols = a.dims[1];
        double* d = a.data.data();
        if (a.transposeOf) {
            // In blocks of 32 x 32, so that both sides stay in the cache.
            const double* x = a.transposeOf->data();
            constexpr std::size_t B = 32;
            for (std::size_t j0 = 0; j0 < cols; j0 += B)
                for (std::size_t i0 = 0; i0 < rows; i0 += B)
                    for (std::size_t j = j0; j < std::min(j0 + B, cols); ++j)
                        for (std::size_t i = i0; i < std::min(i0 + B, rows); ++i) d[i + j * rows] = x[j + i * cols];
        } else {
            for (std::size_t j = 0; j < cols; ++j) std::fill(d + j * rows, d + (j + 1) * rows, a.repeated[j]);
        }
        a.pending.store(0, std::memory_order_release);
        return;
    }
    while (a.pending.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

struct ColumnLock {
    explicit ColumnLock(mxArray_tag& a) noexcept : a_(a) { acquire(a_.columnLock); }
    ~ColumnLock() { a_.columnLock.clear(std::memory_order_release); }
    mxArray_tag& a_;
};
}  // namespace

mwArray mwArray::repeatedRow(mxClassID cls, std::size_t rows, std::vector<double> row) {
    mwArray a(mxCreateUninitArray(cls, {rows, row.size()}));
    a.ref_->array->repeated = std::move(row);
    a.ref_->array->pending.store(1, std::memory_order_release);
    return a;
}

mwArray mwArray::transposeLazily(const mwArray& a) {
    mwArray t(mxCreateUninitArray(a.classID(), {a.cols(), a.rows()}));
    t.ref_->array->transposeOf = std::make_shared<const mwArray>(a);
    t.ref_->array->pending.store(1, std::memory_order_release);
    return t;
}

const double* mwArray::pendingRow() const noexcept {
    const mxArray_tag& a = *ref_->array;
    return a.pending.load(std::memory_order_acquire) == 1 && !a.transposeOf ? a.repeated.data() : nullptr;
}

const mwArray* mwArray::pendingTransposeOf() const noexcept {
    const mxArray_tag& a = *ref_->array;
    return a.pending.load(std::memory_order_acquire) == 1 ? a.transposeOf.get() : nullptr;
}

void mwArray::writeOut() const noexcept { writeOutElements(*ref_->array); }

mwColumns::mwColumns(const mwArray& a) noexcept {
    mxArray_tag& t = *a.ref_->array;
    if (t.pending.load(std::memory_order_acquire) == 3) {
        acquire(t.layoutLock);
        if (t.pending.load(std::memory_order_acquire) == 3) {  // not being moved together meanwhile
            held_ = &t;
            data_ = t.data.data();
            stride_ = t.stride;
            return;
        }
        t.layoutLock.clear(std::memory_order_release);
    }
    data_ = a.data();
    stride_ = a.rows();
}

mwColumns::~mwColumns() {
    if (held_) held_->layoutLock.clear(std::memory_order_release);
}

double* mwArray::mutableColumns(std::size_t* stride) {
    mxArray_tag& a = *ref_->array;
    if (ref_->count.load(std::memory_order_acquire) == 1 && ref_->owned &&
        a.pending.load(std::memory_order_acquire) == 3) {
        forgetColumn(a);
        *stride = a.stride;
        return a.data.data();
    }
    double* d = mutableData();
    *stride = rows();
    return d;
}

bool mwArray::keptColumn(std::size_t j, mwArray* column) const {
    mxArray_tag& a = *ref_->array;
    if (!a.lastColumn.load(std::memory_order_acquire)) return false;
    ColumnLock lock(a);
    MatrixRef* kept = a.lastColumn.load(std::memory_order_relaxed);
    if (!kept || a.lastColumnIndex != j) return false;
    *column = mwArray(retain(kept));
    return true;
}

void mwArray::keepColumn(std::size_t j, const mwArray& column) const noexcept {
    mxArray_tag& a = *ref_->array;
    MatrixRef* previous;
    {
        ColumnLock lock(a);
        previous = a.lastColumn.exchange(retain(column.ref_), std::memory_order_acq_rel);
        a.lastColumnIndex = j;
    }
    if (previous) mclrt::releaseRef(previous);
}
