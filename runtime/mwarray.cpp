// The value type: references that share an array, the arrays themselves
// (made, released and kept for reuse), the process-wide shared values, and
// the growth of an array in place.
#include "runtime/mwarray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "runtime/array_internal.h"
#include "runtime/handlers.h"
#include "runtime/internal.h"
#include "runtime/kept_objects.h"

using mclrt::forgetColumn;
using mclrt::retain;

namespace {

thread_local mclrt::KeptObjects<mxArray_tag> keptArrays;
thread_local mclrt::KeptObjects<MatrixRef> keptRefs;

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

// The number of elements of an array of the given dimensions. More than
// the storage of an array can hold, or more bytes than memory has, is
// exhausted memory: beyond PTRDIFF_MAX bytes the standard library would throw
// std::length_error instead. The dimensions other than 0 must multiply to a
// count too, though an array with a dimension of 0 holds nothing: its
// columns (the product of the dimensions after the first) and the extents
// of its subscripts are counted so. The product is judged whole, so that the
// verdict does not depend on where a 0 stands.
std::size_t product(const mwDims& dims) {
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(double);
    std::size_t span = 1;  // of the dimensions other than 0, while it is a count
    bool wraps = false, holdsNone = false;
    for (std::size_t d : dims) {
        if (d == 0) holdsNone = true;
        else if (wraps || span > std::numeric_limits<std::size_t>::max() / d) wraps = true;
        else span *= d;
    }
    if (holdsNone) {
        if (wraps) mclError("Maximum variable size allowed by the program is exceeded.");
        return 0;
    }
    if (wraps || span > most) mclRaiseOutOfMemory(__FILE__, __LINE__);
    return span;
}

// The dimensions as an array holds them, stored into `into` (in place, within
// its capacity): trailing singleton dimensions beyond the second carry no
// information, and there are at least two.
void storeDims(mwDims& into, const mwDims& dims) {
    std::size_t count = dims.size();
    while (count > 2 && dims[count - 1] == 1) --count;
    into.assign(dims.begin(), dims.begin() + static_cast<std::ptrdiff_t>(count));
    while (into.size() < 2) into.push_back(into.empty() ? 0 : 1);
}

mxArray_tag* createArray(mxClassID cls, const mwDims& dims, bool zeroed) {
    const std::size_t n = dims.empty() ? 0 : product(dims);  // no dimensions read as 0 x 1, in storeDims
    mxArray_tag* array = nullptr;
    try {
        array = keptArrays.take();
        array->classID = cls;
        storeDims(array->dims, dims);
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

void mclrt::releaseRef(MatrixRef* ref) noexcept {
    // The sole holder (most temporaries) needs no atomic decrement: no other
    // thread can take a reference meanwhile, having none to copy from.
    if (ref->count.load(std::memory_order_acquire) == 1 || ref->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (ref->owned) recycle(ref->array);
        keptRefs.keep(ref);
    }
}

void mwArray::release() noexcept { mclrt::releaseRef(ref_); }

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

bool mwArray::growInPlace(const mwDims& to, mxClassID cls) {
    mxArray_tag& a = *ref_->array;
    if (ref_->count.load(std::memory_order_acquire) != 1 || !ref_->owned || isUninitialized()) return false;
    const int state = a.pending.load(std::memory_order_acquire);
    if (state != 0 && state != 3) return false;
    // Trailing dimensions of 1 in `to` are dropped when it is stored, below.
    if (to.size() < a.dims.size()) return false;
    for (std::size_t k = 0; k < a.dims.size(); ++k)
        if (to[k] < a.dims[k]) return false;
    if (a.elements != 0 && !columnsKeepNumbers(a.dims, to)) return false;
    const std::size_t n = product(to);  // exhausted memory when it cannot be held
    const std::size_t rows = a.dims[0], newRows = to[0], newCols = newRows ? n / newRows : 0;
    forgetColumn(a);
    try {
        a.dims.reserve(std::max<std::size_t>(to.size(), 2));  // so that storing the dimensions below cannot fail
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
    storeDims(a.dims, to);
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
