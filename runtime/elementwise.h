// Elementwise operations of two operands, for the run-time's own sources: the
// one rule of scalar expansion and the one loop that every such operation
// runs (arithmetic and comparisons in elementwise.cpp, the larger and smaller
// of two in reduce.cpp).
#pragma once

#include <initializer_list>

#include "runtime/internal.h"

namespace mclrt {

// "Matrix dimensions must agree.", raised from elementwise.cpp (the
// position an error reports is a source file of the run-time).
[[noreturn]] void raiseDimensionsMustAgree();

// The shape of an elementwise operation with scalar expansion: the operands
// that are not single elements are of one size, which is the result's, and a
// single element is applied to every element of the others (1 x 1 when every
// operand is one). Any other sizes are an error.
inline const mwDims& expandedShape(std::initializer_list<const mwArray*> operands) {
    const mwArray* shape = *operands.begin();
    for (const mwArray* p : operands)
        if (!p->isScalar()) {
            shape = p;
            break;
        }
    for (const mwArray* p : operands)
        if (!p->isScalar() && !sameDims(*p, *shape)) raiseDimensionsMustAgree();
    return shape->dims();
}

// Operands of equal size of which one or both repeat a row whose repeats are
// not written out (mwArray::pendingRow): each element is op(a's, b's) as in
// the plain loop, the repeating operand's element read from its row.
template <class Op>
void repeatedRowOperand(const mwArray& a, const mwArray& b, const double* rowA, const double* rowB, double* out,
                        Op op) {
    const std::size_t R = a.rows(), C = a.cols();
    const double* x = rowA ? nullptr : a.data();
    const double* y = rowB ? nullptr : b.data();
    for (std::size_t j = 0; j < C; ++j) {
        double* o = out + j * R;
        if (rowA && rowB) {
            const double u = rowA[j], v = rowB[j];
            for (std::size_t i = 0; i < R; ++i) o[i] = op(u, v);
        } else if (rowA) {
            const double u = rowA[j];
            const double* col = y + j * R;
            for (std::size_t i = 0; i < R; ++i) o[i] = op(u, col[i]);
        } else {
            const double v = rowB[j];
            const double* col = x + j * R;
            for (std::size_t i = 0; i < R; ++i) o[i] = op(col[i], v);
        }
    }
}

// The double array of op(a's element, b's element), a single element of
// either applied to every element of the other.
template <class Op>
mwArray binary(const mwArray& a, const mwArray& b, Op op) {
    requireValue(a);
    requireValue(b);
    mwArray r = unfilled(expandedShape({&a, &b}));
    double* out = r.mutableData();
    const double* rowA = a.pendingRow();
    const double* rowB = b.pendingRow();
    if ((rowA || rowB) && sameDims(a, b)) {
        repeatedRowOperand(a, b, rowA, rowB, out, op);
        return r;
    }
    const double* x = a.data();
    const double* y = b.data();
    std::size_t n = r.numel();
    if (a.isScalar() && !b.isScalar()) {
        double s = x[0];
        for (std::size_t k = 0; k < n; ++k) out[k] = op(s, y[k]);
    } else if (b.isScalar()) {
        double s = y[0];
        for (std::size_t k = 0; k < n; ++k) out[k] = op(x[k], s);
    } else {
        for (std::size_t k = 0; k < n; ++k) out[k] = op(x[k], y[k]);
    }
    return r;
}

}  // namespace mclrt
