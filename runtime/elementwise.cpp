// Elementwise arithmetic, comparison and logic.
#include <cmath>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// Operands of equal size of which one or both repeat a row whose repeats are
// not written out (mwArray::pendingRow): each element is op(a's, b's) as in
// the plain loop, the repeating operand's element read from its row.
template <class Op>
void repeatedRowOperand(const mwArray& a, const mwArray& b, const double* rowA, const double* rowB, double* out,
                        Op op) {
    // Both operands have the same dimensions here, and at least one of rowA and rowB is set, so
    // the last branch may rely on rowB.
    const std::size_t R = a.rows(), C = a.cols();
    // data() is asked only of the operand that is written out in full; asking the repeating one
    // would make it write out its repeats, which this path exists to avoid. The null pointer is
    // not read in the branches below.
    const double* x = rowA ? nullptr : a.data();
    const double* y = rowB ? nullptr : b.data();
    for (std::size_t j = 0; j < C; ++j) {
        double* o = out + j * R;
        // With both rows repeating, a column holds one value throughout: rows {1, 2} and {10, 20}
        // under + fill column 0 with 11 and column 1 with 22.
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

// Applies op to two arrays of equal dimensions, or to a scalar and an array of any size. The
// result takes the non-scalar operand's dimensions, so a scalar with an empty array gives an empty
// array.
template <class Op>
mwArray binary(const mwArray& a, const mwArray& b, Op op) {
    requireValue(a);
    requireValue(b);
    const mwArray* shape;
    if (a.isScalar()) shape = &b;
    else if (b.isScalar() || sameDims(a, b)) shape = &a;
    else mclError("Matrix dimensions must agree.");
    // The result starts without set elements, so whichever path follows has to write all of them.
    mwArray r = unfilled(shape->dims());
    double* out = r.mutableData();
    // Asked before any call of data(), which would write the repeats out.
    const double* rowA = a.pendingRow();
    const double* rowB = b.pendingRow();
    // A repeated row paired with a scalar has to take the plain loops below, since the helper
    // walks both operands by a's rows and columns.
    if ((rowA || rowB) && sameDims(a, b)) {
        repeatedRowOperand(a, b, rowA, rowB, out, op);
        return r;
    }
    const double* x = a.data();
    const double* y = b.data();
    std::size_t n = r.numel();
    // Two scalars fall through to the next branch, which handles them with n = 1.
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

template <class Op>
mwArray unary(const mwArray& a, Op op) {
    requireValue(a);
    mwArray r = unfilled(a.dims());
    double* out = r.mutableData();
    const double* x = a.data();
    for (std::size_t k = 0, n = r.numel(); k < n; ++k) out[k] = op(x[k]);
    return r;
}

// Reduces an elementwise comparison to one condition, true only when the result is non-empty and
// has no zero. Operands of different sizes raise the error of binary instead of giving false.
template <class Op>
bool conditionForm(const mwArray& a, const mwArray& b, Op op) {
    mwArray r = binary(a, b, op);
    if (r.isEmpty()) return false;
    for (std::size_t k = 0; k < r.numel(); ++k)
        if (r.get(k) == 0) return false;
    return true;
}

double truth(bool v) { return v ? 1.0 : 0.0; }

}  // namespace

mwArray operator+(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x + y; }); }
mwArray operator-(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x - y; }); }
// Negation proper, not 0 - x: a zero element becomes -0.0, which a later division turns into -Inf.
mwArray operator-(const mwArray& a) { return unary(a, [](double x) { return -x; }); }
mwArray times(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x * y; }); }
mwArray rdivide(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x / y; }); }
mwArray abs(const mwArray& a) { return unary(a, [](double x) { return std::fabs(x); }); }
mwArray atan2(const mwArray& y, const mwArray& x) { return binary(y, x, [](double p, double q) { return std::atan2(p, q); }); }

mwArray sqrt(const mwArray& a) {
    // The run-time holds real values only: the root of a negative number,
    // complex in the matrix language, is NaN here.
    return unary(a, [](double x) { return std::sqrt(x); });
}

// Comparisons follow IEEE rules: with a NaN on either side != gives 1 and the other five give 0.
mwArray operator==(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x == y); }); }
mwArray operator!=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x != y); }); }
mwArray operator<(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x < y); }); }
mwArray operator>(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x > y); }); }
mwArray operator<=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x <= y); }); }
mwArray operator>=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x >= y); }); }

// Being an overload, this evaluates both operands, without the short circuit of the built-in
// operator. NaN differs from 0 and so counts as true.
mwArray operator&&(const mwArray& a, const mwArray& b) {
    return binary(a, b, [](double x, double y) { return truth(x != 0 && y != 0); });
}
mwArray operator||(const mwArray& a, const mwArray& b) {
    return binary(a, b, [](double x, double y) { return truth(x != 0 || y != 0); });
}
mwArray operator!(const mwArray& a) { return unary(a, [](double x) { return truth(x == 0); }); }

bool eqBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x == y); }); }
// True when all pairs differ, so it is not the negation of eqBool: for [1 2] and [1 3] both are
// false.
bool neBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x != y); }); }
bool ltBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x < y); }); }
bool gtBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x > y); }); }
bool geBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x >= y); }); }

// The same rule as conditionForm for an array used directly as a condition: [1 0] and an empty
// array are false, NaN is true.
bool tobool(const mwArray& a) {
    requireValue(a);
    if (a.isEmpty()) return false;
    for (std::size_t k = 0; k < a.numel(); ++k)
        if (a.get(k) == 0) return false;
    return true;
}
