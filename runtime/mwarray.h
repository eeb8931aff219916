// The matrix value type of the run-time.
//
// An mwArray is a single reference to a shared MatrixRef, which owns the array
// itself (mxArray_tag) and counts its holders. Copying an mwArray shares the
// storage, assignment releases the old reference, and every write goes through
// mutableData(), which first makes a private copy when the storage is shared.
// A default-constructed value shares the one process-wide empty 0-by-0 double
// matrix; the uninitialised state is a separate process-wide array of class 0.
//
// Threads and locks. Distinct mwArray objects may be used from any threads at
// once, whatever storage they share (holders are counted atomically, and a
// write copies shared storage first); one object may be read (const) by many
// threads at once, but not written while anyone else uses it. The run-time's
// locks, each guarding only what is named:
// - the process lock (mclProcessLock, runtime/handlers.cpp): held by every
//   native method for its whole call, so the analyses run one at a time per
//   process; the run-time itself never takes it;
// - the state lock (runtime/handlers.cpp): the last error text and the count
//   of libraries that started the run-time;
// - the heap registry's lock (runtime/handles.cpp): the live objects behind
//   handles and their tags;
// - the kept storage's lock (runtime/storage.cpp): the large blocks kept for
//   reuse (the small ones are kept per thread, unlocked);
// - the generator's lock (runtime/random.cpp): the state of rand;
// - per array, two spin flags and the pending state (runtime/lazy_values.cpp):
//   the column it keeps, and its elements written out once while concurrent
//   readers wait.
// The process lock is taken before any other, and nothing is locked while the
// heap registry's, the kept storage's or the generator's lock is held, so the
// locks cannot deadlock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

enum mxClassID : int {
    mxUNKNOWN_CLASS = 0,  // the uninitialised array
    mxCHAR_CLASS = 4,
    mxDOUBLE_CLASS = 6,
};

using mwDims = std::vector<std::size_t>;

// Blocks of `bytes` bytes on a 64-byte boundary for the elements of arrays,
// and their release (with the same size); std::bad_alloc when none is left.
void* mxAllocStorage(std::size_t bytes);
void mxFreeStorage(void* p, std::size_t bytes) noexcept;
// Released blocks are kept for reuse (runtime/storage.cpp). The native methods
// mark the span of each call of an analysis with an mxAnalysisCall: the large
// blocks that were kept when it began and that the call did not take are
// released when it ends.
class mxAnalysisCall {
public:
    mxAnalysisCall() noexcept;
    ~mxAnalysisCall();
    mxAnalysisCall(const mxAnalysisCall&) = delete;
    mxAnalysisCall& operator=(const mxAnalysisCall&) = delete;

private:
    std::uint64_t call_;
};
// Every large block kept, released: when the last library that uses the
// run-time stops it.
void mxReleaseKeptStorage() noexcept;

// The allocator of the elements of run-time arrays.
// - Every block starts on a 64-byte boundary (a cache line, and a multiple of
//   every vector width): the kernels of a product peel off unaligned leading
//   elements, and so round differently, by where the operands lie; with every
//   array aligned alike, equal operands give equal bits on every call.
// - resize() leaves new elements unset (default- rather than value-
//   initialised): an operation that writes every element of its result does
//   not pay for zero-filling it first. Zero-filled storage is asked for
//   explicitly (mxCreateArray, assign).
template <class T>
struct mxStorageAllocator {
    using value_type = T;
    mxStorageAllocator() noexcept = default;
    template <class U>
    mxStorageAllocator(const mxStorageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > (static_cast<std::size_t>(-1) >> 1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(mxAllocStorage(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { mxFreeStorage(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    struct rebind {
        using other = mxStorageAllocator<U>;
    };
    friend bool operator==(const mxStorageAllocator&, const mxStorageAllocator&) noexcept { return true; }
    friend bool operator!=(const mxStorageAllocator&, const mxStorageAllocator&) noexcept { return false; }
};

using mxStorage = std::vector<double, mxStorageAllocator<double>>;

// The run-time array: its class, its dimensions (always at least two) and its
// elements in column-major order. A text holds its character codes as doubles.
//
// A large value formed from another by repeating one of its rows (an indexed
// read such as m(ones(n, 1), :)) or by transposing it may hold off writing
// its elements: `repeated` then holds the row, or `transposeOf` the matrix,
// `data` is allocated but unwritten, and `pending` is set until the first
// read of the elements (mwArray::data()) writes them out. The elementwise
// operations take a repeated row directly, and the matrix product takes a
// transposed operand as the transpose of its source, so neither is written
// out, nor read again, when nothing else looks at its elements.
//
// A large array also keeps the last whole column read out of it (m(:, j)),
// until it is next written or released: a body that reads the same column
// twice, as in v(:, i) / norm(v(:, i)), copies it once.
//
// An array that an indexed write grows along its first dimension (A(i, :) = v
// with i one past the last row) keeps spare rows, so that a loop of such
// writes does not copy the whole array each time: its columns then lie
// `stride` elements apart in `data` (stride > dims[0]), `pending` is 3, and
// the first read of the elements through data() moves the columns together.
// The indexed reads and writes work on the spaced columns as they are.
class mwArray;
struct MatrixRef;
struct mxArray_tag {
    mxClassID classID = mxDOUBLE_CLASS;
    mwDims dims{0, 0};
    std::size_t elements = 0;  // the product of dims; data holds at least as many
    mxStorage data;
    std::vector<double> repeated;
    std::shared_ptr<const mwArray> transposeOf;
    std::atomic<int> pending{0};  // 0 written, 1 pending, 2 being written out, 3 spare rows
    std::size_t stride = 0;       // while pending is 3: the distance between columns
    std::atomic_flag layoutLock = ATOMIC_FLAG_INIT;  // held by readers of spaced columns
    std::atomic<MatrixRef*> lastColumn{nullptr};  // a reference held, or null
    std::size_t lastColumnIndex = 0;
    std::atomic_flag columnLock = ATOMIC_FLAG_INIT;  // guards the two above
};

// The shared representation: the array, the number of mwArray values that
// hold it (1 at creation) and whether the array is destroyed with it.
struct MatrixRef {
    mxArray_tag* array;
    std::atomic<long> count;
    bool owned;
};

class mwArray {
public:
    mwArray() noexcept;                 // shares the empty 0-by-0 double matrix
    mwArray(double value);              // a 1-by-1 double (implicit, as in formulas)
    explicit mwArray(const char* text); // a 1-by-n text
    explicit mwArray(const std::string& text);
    mwArray(const mwArray& other) noexcept;
    mwArray(mwArray&& other) noexcept;
    mwArray& operator=(const mwArray& other) noexcept;
    mwArray& operator=(mwArray&& other) noexcept;
    ~mwArray();

    // Constructors of the run-time.
    static mwArray uninitialized() noexcept;
    // The value of an input that the caller did not pass. It is a state of its
    // own, never a matrix: the module frame reads it as an undefined variable
    // (an error naming the input), and it counts as uninitialised for every
    // other purpose, so no operation accepts it.
    static mwArray absent() noexcept;
    static mwArray zeros(const mwDims& dims);
    static mwArray zeros(std::size_t rows, std::size_t cols);
    static mwArray filled(std::size_t rows, std::size_t cols, double value);
    static mwArray fromColumnMajor(const mwDims& dims, std::vector<double> data);
    static mwArray fromColumnMajor(std::size_t rows, std::size_t cols, const double* data);
    static mwArray row(std::initializer_list<double> values);
    static mwArray column(std::initializer_list<double> values);
    // Rows as written: matrix({{1, 2}, {3, 4}}) is [1 2; 3 4].
    static mwArray matrix(std::initializer_list<std::initializer_list<double>> rows);

    // Heap objects behind handles come from the run-time's allocator (mclMalloc)
    // and go back to it (mxFree). The allocator returns null when memory is
    // exhausted, and then `new mwArray(v)` yields null without constructing.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* p) noexcept;

    mxClassID classID() const noexcept { return ref_->array->classID; }
    bool isUninitialized() const noexcept { return classID() == mxUNKNOWN_CLASS; }
    bool isAbsent() const noexcept;
    bool isText() const noexcept { return classID() == mxCHAR_CLASS; }
    const mwDims& dims() const noexcept { return ref_->array->dims; }
    std::size_t ndims() const noexcept { return dims().size(); }
    std::size_t rows() const noexcept { return dims()[0]; }
    std::size_t cols() const noexcept;  // product of the dimensions after the first
    std::size_t numel() const noexcept { return ref_->array->elements; }
    bool isEmpty() const noexcept { return numel() == 0; }
    bool isScalar() const noexcept { return numel() == 1; }
    bool isVector() const noexcept;  // two dimensions, one of them 1

    // The elements; a pending value is written out first (out of line: the
    // test of the flag is all that the common case pays).
    const double* data() const noexcept {
        mxArray_tag& a = *ref_->array;
        if (a.pending.load(std::memory_order_acquire) != 0) writeOut();
        return a.data.data();
    }
    // The elements for writing: a private copy first when the storage is
    // shared (the process-wide values always are), a pending value written
    // out first.
    double* mutableData() {
        mxArray_tag& a = *ref_->array;
        if (ref_->count.load(std::memory_order_acquire) == 1 && ref_->owned &&
            a.pending.load(std::memory_order_acquire) == 0 && !a.lastColumn.load(std::memory_order_relaxed))
            return a.data.data();
        return mutableDataSlow();
    }
    // The row this value repeats on every row while its elements are not yet
    // written out (cols() values); null otherwise.
    const double* pendingRow() const noexcept;
    // The matrix whose transpose this value is while its elements are not yet
    // written out; null otherwise.
    const mwArray* pendingTransposeOf() const noexcept;
    double get(std::size_t linear) const noexcept { return data()[linear]; }
    double get(std::size_t r, std::size_t c) const noexcept { return data()[r + c * rows()]; }
    double scalar() const;  // the first element; an error for an empty value
    std::string text() const;

    // Indexing with 1-based subscripts held as doubles; colon() is the
    // whole-dimension subscript.
    mwArray operator()(const mwArray& i) const;
    mwArray operator()(const mwArray& i, const mwArray& j) const;
    void set(const mwArray& i, const mwArray& value);
    void set(const mwArray& i, const mwArray& j, const mwArray& value);
    // Three subscripts; the third spans every dimension after the second. A
    // write grows the array as needed; a colon over an empty 0-by-0 array
    // takes its extent from the value (one for a single value), so
    // A(i, j, :) = v puts the entries of v along the third dimension, and a
    // single value fills every entry of A(i, j, :) that exists.
    mwArray operator()(const mwArray& i, const mwArray& j, const mwArray& k) const;
    void set(const mwArray& i, const mwArray& j, const mwArray& k, const mwArray& value);

    bool sharesWith(const mwArray& other) const noexcept { return ref_ == other.ref_; }

    // For the run-time's own operations: wrap a new array (taking ownership).
    explicit mwArray(mxArray_tag* array);
    const mxArray_tag& array() const noexcept {
        data();  // its elements written out
        return *ref_->array;
    }
    // For the run-time's indexing: a rows x row.size() value of class cls that
    // repeats `row` on every row, its elements written out when first read.
    static mwArray repeatedRow(mxClassID cls, std::size_t rows, std::vector<double> row);
    // For the run-time's transpose: the transpose of the two-dimensional a,
    // its elements written out when first read.
    static mwArray transposeLazily(const mwArray& a);
    // For the run-time's indexing: the copy of column j last read out of this
    // value, if it is still kept; and keeping one.
    bool keptColumn(std::size_t j, mwArray* column) const;
    void keepColumn(std::size_t j, const mwArray& column) const noexcept;
    // For the run-time's indexed writes: this value grown in place to `dims`
    // and class cls (each dimension at least as large as now, the new elements
    // 0), which it can be when it is the only holder of its storage and its
    // columns keep their numbers (it grows along the first dimension, or along
    // the last that is not 1). Spare capacity makes a loop of such growths
    // cost time in proportion to what it writes. False, and nothing changed,
    // when it cannot; the caller then copies.
    bool growInPlace(const mwDims& dims, mxClassID cls);
    // For the run-time's indexed writes: the elements for writing as
    // mutableData() gives them, but with spare rows kept; *stride receives the
    // distance between columns.
    double* mutableColumns(std::size_t* stride);
    friend class mwColumns;

private:
    friend long mclUseCount(const mwArray& a) noexcept;  // for tests (runtime/testing.h)
    explicit mwArray(MatrixRef* ref) noexcept : ref_(ref) {}
    void release() noexcept;
    void writeOut() const noexcept;
    double* mutableDataSlow();
    MatrixRef* ref_;
};

// For the run-time's indexed reads: the elements of a value column by column,
// as they lie (with spare rows, see mxArray_tag) or as data() gives them. While
// the view lives, the columns stay where they are: a data() of the same value
// on another thread waits. It is not to be held across other operations on
// the value.
class mwColumns {
public:
    explicit mwColumns(const mwArray& a) noexcept;
    ~mwColumns();
    mwColumns(const mwColumns&) = delete;
    mwColumns& operator=(const mwColumns&) = delete;
    const double* data() const noexcept { return data_; }
    std::size_t stride() const noexcept { return stride_; }
    const double* column(std::size_t j) const noexcept { return data_ + j * stride_; }

private:
    mxArray_tag* held_ = nullptr;
    const double* data_;
    std::size_t stride_;
};

// The uninitialised array and its class id, as the frame tests them.
mwArray mclGetUninitializedArray() noexcept;
// The absent-argument value, passed in place of an input that is not given.
mwArray mclAbsentArgument() noexcept;
inline mxClassID mxGetClassID(const mwArray& a) noexcept { return a.classID(); }

// A new run-time array of the given class and dimensions, zero-filled. An
// allocation that cannot be met raises the out-of-memory error (mwBadAlloc).
mxArray_tag* mxCreateArray(mxClassID cls, const mwDims& dims);
// The same with its elements unset, for a caller that writes every one of
// them before the array is read.
mxArray_tag* mxCreateUninitArray(mxClassID cls, const mwDims& dims);

// The allocator of the heap mwArray objects behind handles. Every block it
// hands out is registered until mxFree releases it, with a tag of 16 bits
// that the registry draws anew at every allocation and never makes 0.
void* mclMalloc(std::size_t size) noexcept;
void mxFree(void* p) noexcept;

// A handle names a heap object by its address in the low 48 bits (every user
// address of x86-64 lies below 2^47; mclMalloc gives out no block it could not
// name) and its tag in the high 16 bits. A handle that outlived its object is
// refused even when its address has since been handed out again, because the
// new object carries another tag; 0 and a bare address (tag 0) never name an
// object. Tags repeat only after 65535 allocations, so a stale handle can be
// taken for a new object at its old address only if exactly a multiple of
// 65535 allocations separates the two.
std::uint64_t mclHandleOf(const void* object) noexcept;  // 0 when object is no live heap object
mwArray* mclArrayOfHandle(std::uint64_t handle) noexcept; // null when the handle names no live object

// Whether a pointer that the caller holds is a live heap object. A handle
// is resolved with mclArrayOfHandle instead: an address alone cannot tell an
// object from a later one at the same place.
inline bool mclIsHeapArray(const void* p) noexcept { return mclHandleOf(p) != 0; }
