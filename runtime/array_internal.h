// The representation behind mwArray values, for the run-time's sources that
// make, release and lay out arrays: the references that share an array, and
// the column an array keeps (see mxArray_tag).
#pragma once

#include <atomic>

#include "runtime/mwarray.h"

namespace mclrt {

// One more holder of ref.
inline MatrixRef* retain(MatrixRef* ref) noexcept {
    ref->count.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

// One holder fewer: the last one releases the array (when it owns it) and the
// reference, keeping both for reuse.
void releaseRef(MatrixRef* ref) noexcept;

// The column kept by an array, released (see mxArray_tag).
inline void forgetColumn(mxArray_tag& a) noexcept {
    if (MatrixRef* kept = a.lastColumn.exchange(nullptr, std::memory_order_acq_rel)) releaseRef(kept);
}

}  // namespace mclrt
