// Helpers shared by the run-time's own sources.
#pragma once

#include <cmath>
#include <cstddef>
#include <new>

#include "runtime/handlers.h"
#include "runtime/mwarray.h"

namespace mclrt {

// A process-wide object of the run-time, built on first use and never
// destroyed: static destructors (of module constants, of heap objects the
// Java side still holds) may reach it after the run-time's own statics are
// gone. It lives in static storage, so that building it needs no memory: its
// first use may come inside a noexcept function (the call lock at the first
// native call, the heap registry at the first object) while memory is
// exhausted. There is one such object of each type.
template <class T>
T& lasting() noexcept {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

// The end of the process (runtime/process_end.cpp). watchProcessEnd registers,
// once, the exit hook that tells the end of the process from an unload; the
// run-time's start calls it. Every call into OpenBLAS runs inside a
// BlasRoutine, so that the end of the process waits for it, and one that
// would start after the end began waits for the end instead.
void watchProcessEnd() noexcept;
class BlasRoutine {
public:
    BlasRoutine() noexcept;
    ~BlasRoutine();
    BlasRoutine(const BlasRoutine&) = delete;
    BlasRoutine& operator=(const BlasRoutine&) = delete;
};

// The operand of an operation: an uninitialised value never gets this far
// (the module frame replaces it), so reaching here is a misuse of the library.
inline void requireValue(const mwArray& a) {
    if (a.isUninitialized()) mclError("An uninitialized value was used as an operand.");
}

// A subscript or count held as a double, read as an integer count
// (a fraction is cut towards zero; negatives and NaN count as 0).
inline std::size_t countOf(double v) {
    if (!(v > 0)) return 0;
    if (v >= 9.0e15) mclRaiseOutOfMemory(__FILE__, __LINE__);
    return static_cast<std::size_t>(v);
}

// The dimension along which a reduction without a dimension works (0-based).
inline std::size_t firstNonSingleton(const mwArray& a) {
    const mwDims& d = a.dims();
    for (std::size_t k = 0; k < d.size(); ++k)
        if (d[k] != 1) return k;
    return 0;
}

inline bool sameDims(const mwArray& a, const mwArray& b) { return a.dims() == b.dims(); }

// A new double array of the given dimensions whose elements are left unset:
// for a result whose every element the operation writes before it returns.
inline mwArray unfilled(const mwDims& dims) { return mwArray(mxCreateUninitArray(mxDOUBLE_CLASS, dims)); }

// Views of an operand as (outer, length along dim, inner) for reductions along dim.
struct Stride {
    std::size_t before = 1, along = 1, after = 1;
};
inline Stride strideAlong(const mwDims& d, std::size_t dim) {
    Stride s;
    for (std::size_t k = 0; k < d.size(); ++k) {
        if (k < dim) s.before *= d[k];
        else if (k == dim) s.along = d[k];
        else s.after *= d[k];
    }
    return s;
}

}  // namespace mclrt
