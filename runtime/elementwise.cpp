// Elementwise arithmetic, comparison and logic.
#include <cmath>

#include "runtime/elementwise.h"
#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

void mclrt::raiseDimensionsMustAgree() { mclError("Matrix dimensions must agree."); }

namespace {

// The result starts unfilled, so the loop has to write each element; an empty input gives an empty
// result of the same dimensions.
template <class Op>
mwArray unary(const mwArray& a, Op op) {
    requireValue(a);
    mwArray r = unfilled(a.dims());
    double* out = r.mutableData();
    const double* x = a.data();
    for (std::size_t k = 0, n = r.numel(); k < n; ++k) out[k] = op(x[k]);
    return r;
}

// Reduces an elementwise comparison to one truth value for an if. neBool is therefore not the
// opposite of eqBool: for [1 2] against [1 3] the elements give 1, 0 and 0, 1, so both are false.
// Sizes that differ, with neither operand a single element, raise the dimension error instead of
// giving false.
template <class Op>
bool conditionForm(const mwArray& a, const mwArray& b, Op op) {
    mwArray r = binary(a, b, op);
    // Without this test an empty comparison would skip the loop and count as true.
    if (r.isEmpty()) return false;
    for (std::size_t k = 0; k < r.numel(); ++k)
        if (r.get(k) == 0) return false;
    return true;
}

double truth(bool v) { return v ? 1.0 : 0.0; }

}  // namespace

mwArray operator+(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x + y; }); }
mwArray operator-(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return x - y; }); }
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

// NaN equals nothing, itself included: NaN == NaN gives 0 and NaN != NaN gives 1.
mwArray operator==(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x == y); }); }
mwArray operator!=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x != y); }); }
mwArray operator<(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x < y); }); }
mwArray operator>(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x > y); }); }
mwArray operator<=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x <= y); }); }
mwArray operator>=(const mwArray& a, const mwArray& b) { return binary(a, b, [](double x, double y) { return truth(x >= y); }); }

// As an overloaded operator this evaluates both operands, with no short cut, so the right one
// cannot rely on a test made in the left. NaN is not 0 and counts as true.
mwArray operator&&(const mwArray& a, const mwArray& b) {
    return binary(a, b, [](double x, double y) { return truth(x != 0 && y != 0); });
}
mwArray operator||(const mwArray& a, const mwArray& b) {
    return binary(a, b, [](double x, double y) { return truth(x != 0 || y != 0); });
}
mwArray operator!(const mwArray& a) { return unary(a, [](double x) { return truth(x == 0); }); }

bool eqBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x == y); }); }
bool neBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x != y); }); }
bool ltBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x < y); }); }
bool gtBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x > y); }); }
// With NaN on either side both this and ltBool are false, so neither can stand in for the negation
// of the other.
bool geBool(const mwArray& a, const mwArray& b) { return conditionForm(a, b, [](double x, double y) { return truth(x >= y); }); }

// The rule of conditionForm for a value already computed: true when it has elements and none is 0,
// so NaN passes and [1 0] does not.
bool tobool(const mwArray& a) {
    requireValue(a);
    if (a.isEmpty()) return false;
    for (std::size_t k = 0; k < a.numel(); ++k)
        if (a.get(k) == 0) return false;
    return true;
}
