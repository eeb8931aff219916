#include "runtime/mwarray.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "runtime/handlers.h"
#include "runtime/internal.h"
#include "runtime/testing.h"  // the heap's test hooks are defined here, with its registry

namespace {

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

thread_local KeptObjects<mxArray_tag> keptArrays;
thread_local KeptObjects<MatrixRef> keptRefs;

void releaseRef(MatrixRef* ref) noexcept;

// The column kept by an array, released (see mxArray_tag).
void forgetColumn(mxArray_tag& a) noexcept {
    if (MatrixRef* kept = a.lastColumn.exchange(nullptr, std::memory_order_acq_rel)) releaseRef(kept);
}

// A released array goes back with no elements and its plain state; its
// dimensions are left for the next one to overwrite.
void recycle(mxArray_tag* array) noexcept {
    forgetColumn(*array);
    mxStorage().swap(array->data);
    if (!array->repeated.empty()) std::vector<double>().swap(array->repeated);
    array->transposeOf.reset();
    array->pending.store(0, std::memory_order_relaxed);
    array->stride = 0;
    keptArrays.keep(array);
}

MatrixRef* newRef(mxArray_tag* array) {
    MatrixRef* ref;
    try {
        ref = keptRefs.take();
    } catch (const std::bad_alloc&) {
        recycle(array);
        mclRaiseOutOfMemory(__FILE__, __LINE__);
    }
    ref->array = array;
    ref->count.store(1, std::memory_order_relaxed);
    ref->owned = true;
    return ref;
}

// The process-wide shared values. They are built on first use and never
// destroyed, so module constants and heap objects that outlive static
// destruction still find them; one permanent reference keeps their count above 0.
MatrixRef* sharedRef(mxClassID cls) {
    auto* array = new mxArray_tag;
    array->classID = cls;
    return new MatrixRef{array, {1}, true};
}

MatrixRef* emptyRef() noexcept {
    static MatrixRef* ref = sharedRef(mxDOUBLE_CLASS);
    return ref;
}

MatrixRef* uninitRef() noexcept {
    static MatrixRef* ref = sharedRef(mxUNKNOWN_CLASS);
    return ref;
}

// Of the uninitialised class too, but a value of its own: told apart by identity.
MatrixRef* absentRef() noexcept {
    static MatrixRef* ref = sharedRef(mxUNKNOWN_CLASS);
    return ref;
}

// All three are built when the run-time is loaded, not at their first use,
// which may come inside a noexcept function (the first uninitialised
// variable of the first call) while memory is exhausted.
[[maybe_unused]] const bool sharedValuesBuilt = (emptyRef(), uninitRef(), absentRef(), true);

MatrixRef* retain(MatrixRef* ref) noexcept {
    ref->count.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

// The number of elements of an array of the given dimensions. More than
// the storage of an array can hold, or more bytes than memory has, is
// exhausted memory: beyond PTRDIFF_MAX bytes the standard library would throw
// std::length_error instead.
std::size_t product(const mwDims& dims) {
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(double);
    std::size_t n = 1;
    for (std::size_t d : dims) {
        if (d != 0 && n > most / d) mclRaiseOutOfMemory(__FILE__, __LINE__);
        n *= d;
    }
    return n;
}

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

}  // namespace

namespace {

mxArray_tag* createArray(mxClassID cls, const mwDims& dims, bool zeroed) {
    // Trailing singleton dimensions beyond the second carry no information.
    std::size_t count = dims.size();
    while (count > 2 && dims[count - 1] == 1) --count;
    const std::size_t n = dims.empty() ? 0 : product(dims);  // no dimensions read as 0 x 1, below
    mxArray_tag* array = nullptr;
    try {
        array = keptArrays.take();
        array->classID = cls;
        array->dims.assign(dims.begin(), dims.begin() + static_cast<std::ptrdiff_t>(count));
        while (array->dims.size() < 2) array->dims.push_back(array->dims.empty() ? 0 : 1);
        if (zeroed) array->data.assign(n, 0.0);
        else array->data.resize(n);
        array->elements = n;
        return array;
    } catch (const std::bad_alloc&) {
        if (array) recycle(array);
        mclRaiseOutOfMemory(__FILE__, __LINE__);
    }
}

}  // namespace

mxArray_tag* mxCreateArray(mxClassID cls, const mwDims& dims) { return createArray(cls, dims, true); }

mxArray_tag* mxCreateUninitArray(mxClassID cls, const mwDims& dims) { return createArray(cls, dims, false); }

mwArray::mwArray() noexcept : ref_(retain(emptyRef())) {}

mwArray::mwArray(double value) : mwArray(mxCreateArray(mxDOUBLE_CLASS, {1, 1})) {
    ref_->array->data[0] = value;
}

mwArray::mwArray(const char* text) : mwArray(std::string(text ? text : "")) {}

mwArray::mwArray(const std::string& text) : mwArray(mxCreateArray(mxCHAR_CLASS, {1, text.size()})) {
    for (std::size_t k = 0; k < text.size(); ++k)
        ref_->array->data[k] = static_cast<unsigned char>(text[k]);
}

mwArray::mwArray(mxArray_tag* array) : ref_(newRef(array)) {}

mwArray::mwArray(const mwArray& other) noexcept : ref_(retain(other.ref_)) {}

mwArray::mwArray(mwArray&& other) noexcept : ref_(other.ref_) { other.ref_ = retain(emptyRef()); }

mwArray& mwArray::operator=(const mwArray& other) noexcept {
    MatrixRef* incoming = retain(other.ref_);  // before the release: self-assignment stays safe
    release();
    ref_ = incoming;
    return *this;
}

mwArray& mwArray::operator=(mwArray&& other) noexcept {
    if (this != &other) {
        release();
        ref_ = other.ref_;
        other.ref_ = retain(emptyRef());
    }
    return *this;
}

mwArray::~mwArray() { release(); }

namespace {
void releaseRef(MatrixRef* ref) noexcept {
    // The sole holder (most temporaries) needs no atomic decrement: no other
    // thread can take a reference meanwhile, having none to copy from.
    if (ref->count.load(std::memory_order_acquire) == 1 || ref->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (ref->owned) recycle(ref->array);
        keptRefs.keep(ref);
    }
}
}  // namespace

void mwArray::release() noexcept { releaseRef(ref_); }

namespace {
struct ColumnLock {
    explicit ColumnLock(mxArray_tag& a) noexcept : a_(a) {
        while (a_.columnLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~ColumnLock() { a_.columnLock.clear(std::memory_order_release); }
    mxArray_tag& a_;
};
}  // namespace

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
    if (previous) releaseRef(previous);
}

mwArray mwArray::uninitialized() noexcept { return mwArray(retain(uninitRef())); }

mwArray mclGetUninitializedArray() noexcept { return mwArray::uninitialized(); }

mwArray mwArray::absent() noexcept { return mwArray(retain(absentRef())); }

bool mwArray::isAbsent() const noexcept { return ref_ == absentRef(); }

mwArray mclAbsentArgument() noexcept { return mwArray::absent(); }

mwArray mwArray::zeros(const mwDims& dims) { return mwArray(mxCreateArray(mxDOUBLE_CLASS, dims)); }

mwArray mwArray::zeros(std::size_t rows, std::size_t cols) { return zeros(mwDims{rows, cols}); }

mwArray mwArray::filled(std::size_t rows, std::size_t cols, double value) {
    mwArray a(mxCreateUninitArray(mxDOUBLE_CLASS, {rows, cols}));
    auto& d = a.ref_->array->data;
    std::fill(d.begin(), d.end(), value);
    return a;
}

mwArray mwArray::fromColumnMajor(const mwDims& dims, std::vector<double> data) {
    mwArray a(mxCreateUninitArray(mxDOUBLE_CLASS, dims));
    if (data.size() != a.numel()) mclError("The number of elements does not match the dimensions.");
    std::copy(data.begin(), data.end(), a.ref_->array->data.begin());
    return a;
}

mwArray mwArray::fromColumnMajor(std::size_t rows, std::size_t cols, const double* data) {
    mwArray a(mxCreateUninitArray(mxDOUBLE_CLASS, {rows, cols}));
    std::copy(data, data + rows * cols, a.ref_->array->data.begin());
    return a;
}

mwArray mwArray::row(std::initializer_list<double> values) {
    return fromColumnMajor(mwDims{1, values.size()}, std::vector<double>(values));
}

mwArray mwArray::column(std::initializer_list<double> values) {
    return fromColumnMajor(mwDims{values.size(), 1}, std::vector<double>(values));
}

mwArray mwArray::matrix(std::initializer_list<std::initializer_list<double>> rows) {
    std::size_t r = rows.size(), c = r ? rows.begin()->size() : 0;
    mwArray a = zeros(r, c);
    double* d = a.ref_->array->data.data();
    std::size_t i = 0;
    for (const auto& row : rows) {
        if (row.size() != c) mclError("Rows of a matrix must have the same length.");
        std::size_t j = 0;
        for (double v : row) d[i + j++ * r] = v;
        ++i;
    }
    return a;
}

void* mwArray::operator new(std::size_t size) noexcept { return mclMalloc(size); }

void mwArray::operator delete(void* p) noexcept { mxFree(p); }

std::size_t mwArray::cols() const noexcept {
    const mwDims& d = dims();
    std::size_t c = 1;
    for (std::size_t k = 1; k < d.size(); ++k) c *= d[k];
    return c;
}

bool mwArray::isVector() const noexcept {
    const mwDims& d = dims();
    return d.size() == 2 && (d[0] == 1 || d[1] == 1);
}

namespace {

// Write out the elements of a value that repeats a row or transposes a
// matrix. The storage is already allocated, so this cannot fail; should two
// threads read the same value at once, one writes and the other waits for it.
void writeOutElements(mxArray_tag& a) noexcept {
    int expected = 3;
    if (a.pending.compare_exchange_strong(expected, 2, std::memory_order_acq_rel)) {
        // Spare rows: the columns move together, each to the end of the one
        // before. No view may be reading them meanwhile.
        while (a.layoutLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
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
        while (t.layoutLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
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

namespace {

// The dimensions after the trailing ones beyond the second are dropped, as an
// array holds them.
mwDims trimmed(const mwDims& dims) {
    mwDims d = dims;
    while (d.size() > 2 && d.back() == 1) d.pop_back();
    while (d.size() < 2) d.push_back(d.empty() ? 0 : 1);
    return d;
}

// Whether every column of an array of dimensions `from` keeps its number in
// an array of dimensions `to` (each at least as large): the dimensions after
// the first must all equal, but for the last one of `from` that is not 1 and
// those after it.
bool columnsKeepNumbers(const mwDims& from, const mwDims& to) {
    std::size_t last = 1;  // the last dimension after the first that is not 1
    for (std::size_t k = 1; k < from.size(); ++k)
        if (from[k] != 1) last = k;
    for (std::size_t k = 1; k < last; ++k)
        if (k >= to.size() || to[k] != from[k]) return false;
    return true;
}

}  // namespace

bool mwArray::growInPlace(const mwDims& dims, mxClassID cls) {
    mxArray_tag& a = *ref_->array;
    if (ref_->count.load(std::memory_order_acquire) != 1 || !ref_->owned || isUninitialized()) return false;
    const int state = a.pending.load(std::memory_order_acquire);
    if (state != 0 && state != 3) return false;
    const mwDims to = trimmed(dims);
    if (to.size() < a.dims.size()) return false;
    for (std::size_t k = 0; k < a.dims.size(); ++k)
        if (to[k] < a.dims[k]) return false;
    if (a.elements != 0 && !columnsKeepNumbers(a.dims, to)) return false;
    const std::size_t n = product(to);  // exhausted memory when it cannot be held
    const std::size_t rows = a.dims[0], newRows = to[0], newCols = newRows ? n / newRows : 0;
    forgetColumn(a);
    try {
        a.dims.reserve(to.size());  // so that storing the dimensions below cannot fail
        std::size_t spacing = newRows;  // the distance between columns afterwards
        if (a.elements == 0) {
            a.data.assign(n, 0.0);  // nothing to keep: zeros of the new size
        } else {
            const std::size_t cols = a.elements / rows;
            const std::size_t stride = state == 3 ? a.stride : rows;
            if (newRows <= stride) {
                // The new rows fit into the spare ones; new columns follow the
                // last, where the storage grows geometrically.
                double* d = a.data.data();
                if (newRows > rows)
                    for (std::size_t j = 0; j < cols; ++j) std::fill(d + j * stride + rows, d + j * stride + newRows, 0.0);
                if (newCols > cols) a.data.resize(stride * newCols, 0.0);
                spacing = stride;
            } else if (newCols == 1) {
                a.data.resize(newRows, 0.0);  // one column: its rows are its elements
            } else {
                // Spare rows for as many again: a loop that adds a row at a
                // time copies the array only each time its rows double.
                spacing = std::max(newRows, 2 * stride);
                mxStorage spaced;
                spaced.resize(product({spacing, newCols}));
                const double* x = a.data.data();
                double* d = spaced.data();
                for (std::size_t j = 0; j < cols; ++j) {
                    std::copy(x + j * stride, x + j * stride + rows, d + j * spacing);
                    std::fill(d + j * spacing + rows, d + j * spacing + newRows, 0.0);
                }
                for (std::size_t j = cols; j < newCols; ++j) std::fill(d + j * spacing, d + j * spacing + newRows, 0.0);
                a.data.swap(spaced);
            }
        }
        const bool spare = newCols > 1 && spacing > newRows;
        a.stride = spare ? spacing : 0;
        a.pending.store(spare ? 3 : 0, std::memory_order_release);
    } catch (const std::bad_alloc&) {
        mclRaiseOutOfMemory(__FILE__, __LINE__);
    }
    a.classID = cls;
    a.dims.assign(to.begin(), to.end());
    a.elements = n;
    return true;
}

double* mwArray::mutableDataSlow() {
    if (isUninitialized()) mclError("An uninitialized value cannot be written into.");
    data();  // a pending value is written out before it is copied or written into
    if (ref_->count.load(std::memory_order_acquire) > 1 || !ref_->owned) {
        auto* copy = mxCreateUninitArray(ref_->array->classID, ref_->array->dims);
        std::copy(ref_->array->data.begin(), ref_->array->data.end(), copy->data.begin());
        *this = mwArray(copy);
    }
    forgetColumn(*ref_->array);  // written in place: a kept column would no longer be its own
    return ref_->array->data.data();
}

double mwArray::scalar() const {
    if (isEmpty()) mclError("Index exceeds matrix dimensions.");
    return data()[0];
}

std::string mwArray::text() const {
    std::string s;
    s.reserve(numel());
    for (std::size_t k = 0; k < numel(); ++k) s.push_back(static_cast<char>(static_cast<int>(data()[k])));
    return s;
}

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

namespace {
std::atomic<int> failingMallocs{0};
}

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
