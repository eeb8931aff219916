// Construction, size and error operations.
#include <algorithm>
#include <cmath>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

mwArray colon() { return mwArray(":"); }

// The type is tested as well as the content, so the number 58 is an ordinary value while the text
// ":" is the colon.
bool isColon(const mwArray& s) noexcept { return s.isText() && s.numel() == 1 && s.get(0) == ':'; }

mwArray colon(const mwArray& first, const mwArray& last) { return colon(first, mwArray(1.0), last); }

// Only the first element of each argument is read, and an empty argument gives a 1-by-0 row
// instead of an error.
mwArray colon(const mwArray& first, const mwArray& step, const mwArray& last) {
    requireValue(first);
    requireValue(step);
    requireValue(last);
    if (first.isEmpty() || step.isEmpty() || last.isEmpty()) return mwArray::zeros(1, 0);
    double a = first.get(0), s = step.get(0), b = last.get(0);
    // A range that runs the wrong way is empty, not an error: msort of empty data asks for 0:-1:1,
    // where s < 0 and b > a, and so gets no positions.
    if (std::isnan(a) || std::isnan(s) || std::isnan(b) || s == 0 || (s > 0 && b < a) || (s < 0 && b > a))
        return mwArray::zeros(1, 0);
    if (std::isinf(a) || std::isinf(b) || std::isinf(s)) mclError("Maximum variable size allowed by the program is exceeded.");
    // The count is taken with a little slack so that 0:0.1:1 reaches 1, as the
    // matrix language does; every element is first + k * step.
    double span = (b - a) / s;
    // For 1:2:6 the span is 2.5, floored to 2, so there are three elements: 1, 3, 5. For 3:-1:1 it
    // is 2, which gives 3, 2, 1.
    double n = std::floor(span + span * 1e-10 + 1e-10);
    std::size_t count = countOf(n + 1);
    mwArray r = unfilled({1, count});
    double* d = r.mutableData();
    for (std::size_t k = 0; k < count; ++k) d[k] = a + static_cast<double>(k) * s;
    return r;
}

// The counts come from the first element of each argument, and an empty argument counts as 0, so
// ones([], 3) is a 0-by-3 array.
static mwArray filledFromCounts(const mwArray& rows, const mwArray& cols, double value) {
    requireValue(rows);
    requireValue(cols);
    std::size_t r = rows.isEmpty() ? 0 : countOf(rows.get(0));
    std::size_t c = cols.isEmpty() ? 0 : countOf(cols.get(0));
    return value == 0 ? mwArray::zeros(r, c) : mwArray::filled(r, c, value);
}

mwArray zeros(const mwArray& rows, const mwArray& cols) { return filledFromCounts(rows, cols, 0.0); }

mwArray ones(const mwArray& rows, const mwArray& cols) { return filledFromCounts(rows, cols, 1.0); }

// Concatenation along dimension `dim` (0 rows, 1 columns) of two-dimensional
// parts; empty 0-by-0 parts are left out, as the matrix language does.
template <class Parts>
static mwArray concat(const Parts& parts, std::size_t dim) {
    std::vector<const mwArray*> kept;
    for (const mwArray& p : parts) {
        requireValue(p);
        if (p.ndims() > 2) mclError("Concatenation of arrays of more than two dimensions is not supported.");
        // A 1-by-0 part is kept and has to match, so beside a part of two rows it raises the
        // row-count error.
        if (!(p.rows() == 0 && p.cols() == 0)) kept.push_back(&p);
    }
    if (kept.empty()) return mwArray::zeros(0, 0);
    std::size_t other = dim == 1 ? kept[0]->rows() : kept[0]->cols(), total = 0;
    // The result is text only if all kept parts are; one numeric part turns the whole into
    // doubles, with characters as their codes.
    bool text = true;
    for (const mwArray* p : kept) {
        std::size_t o = dim == 1 ? p->rows() : p->cols();
        if (o != other)
            mclError(dim == 1 ? "All matrices on a row in the bracketed expression must have the same number of rows."
                              : "All rows in the bracketed expression must have the same number of columns.");
        total += dim == 1 ? p->cols() : p->rows();
        text = text && p->isText();
    }
    std::size_t R = dim == 1 ? other : total, C = dim == 1 ? total : other;
    // The elements start out unset; the copies below fill them all, because total is the sum of
    // the sizes that offset steps through.
    mxArray_tag* out = mxCreateUninitArray(text ? mxCHAR_CLASS : mxDOUBLE_CLASS, {R, C});
    std::size_t offset = 0;
    for (const mwArray* p : kept) {
        // Column j of the part lands, whole, in column j (+ offset) of the result;
        // side by side the part's columns stand together, as in the part.
        const double* x = p->data();
        const std::size_t pr = p->rows(), pc = p->cols();
        double* o = out->data.data();
        // Storage is by column, so side by side a part is a single run. Stacked, its columns are
        // copied one by one: a 2-by-2 part under a 1-by-2 one has R = 3 and offset 1, so its
        // columns go to elements 1-2 and 4-5, counted from 0.
        if (dim == 1) std::copy(x, x + pr * pc, o + offset * R);
        else if (pr != 0)  // a part of no rows adds nothing, however many columns it spans
            for (std::size_t j = 0; j < pc; ++j) std::copy(x + j * pr, x + (j + 1) * pr, o + offset + j * R);
        offset += dim == 1 ? pc : pr;
    }
    return mwArray(out);
}

mwArray horzcat(std::initializer_list<mwArray> parts) { return concat(parts, 1); }

mwArray horzcat(const std::vector<mwArray>& parts) { return concat(parts, 1); }

mwArray vertcat(std::initializer_list<mwArray> parts) { return concat(parts, 0); }

mwArray size(const mwArray& a) {
    requireValue(a);
    const mwDims& d = a.dims();
    mwArray r = mwArray::zeros(1, d.size());
    double* out = r.mutableData();
    for (std::size_t k = 0; k < d.size(); ++k) out[k] = static_cast<double>(d[k]);
    return r;
}

mwArray size(const mwArray& a, const mwArray& dim) {
    requireValue(a);
    requireValue(dim);
    // Written as !(x >= 1) so that NaN, for which such comparisons are false, is refused too.
    if (dim.isEmpty() || !(dim.get(0) >= 1) || dim.get(0) != std::floor(dim.get(0)))
        mclError("Dimension argument must be a positive integer scalar.");
    std::size_t k = static_cast<std::size_t>(dim.get(0)) - 1;
    // Dimensions past the last stored one have size 1: a 2-by-3 array gives 1 for dimension 3.
    return mwArray(k < a.ndims() ? static_cast<double>(a.dims()[k]) : 1.0);
}

mwArray size(mwArray* cols, const mwArray& a) {
    requireValue(a);
    if (cols) *cols = mwArray(static_cast<double>(a.cols()));
    return mwArray(static_cast<double>(a.rows()));
}

// One zero dimension makes the length 0, so a 5-by-0 array has length 0, not 5.
int lengthInt(const mwArray& a) noexcept {
    std::size_t n = 0;
    for (std::size_t d : a.dims()) {
        if (d == 0) return 0;
        n = std::max(n, d);
    }
    return static_cast<int>(n);
}

mwArray length(const mwArray& a) {
    requireValue(a);
    return mwArray(static_cast<double>(lengthInt(a)));
}

// The value of end inside a subscript, position being counted from 1 among count subscripts. For a
// 2-by-3-by-4 array it is 24 as the lone subscript, 12 as the second of two and 3 as the second of
// three.
mwArray end(const mwArray& a, int position, int count) {
    requireValue(a);
    const mwDims& d = a.dims();
    if (count == 1) return mwArray(static_cast<double>(a.numel()));
    std::size_t k = static_cast<std::size_t>(position - 1);
    if (position == count) {  // the last subscript spans the remaining dimensions
        std::size_t n = 1;
        for (std::size_t j = k; j < d.size(); ++j) n *= d[j];
        return mwArray(static_cast<double>(n));
    }
    return mwArray(k < d.size() ? static_cast<double>(d[k]) : 1.0);
}

void error(const mwArray& message, const char* file, int line) {
    mclRaiseError(message.isUninitialized() ? std::string() : message.text(), file, line);
}
