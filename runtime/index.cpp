// Indexed reads and writes with 1-based subscripts.
#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

const char* const kBadSubscript = "Subscript indices must either be real positive integers or logicals.";
const char* const kIndexExceeds = "Index exceeds matrix dimensions.";

// The 0-based position that one element of a subscript names: a positive
// integer, below 9e15 (where doubles still hold every integer and a position
// still fits a count), else the subscript error.
inline std::size_t positionOf(double v) {
    if (!(v >= 1) || v != std::floor(v) || v > 9.0e15) mclError(kBadSubscript);
    return static_cast<std::size_t>(v) - 1;
}

// The 0-based positions a subscript selects; a colon selects 0..extent-1,
// without a list of them.
class Positions {
public:
    Positions(const mwArray& s, std::size_t extent, std::size_t* largest) {
        *largest = 0;
        if (isColon(s)) {
            all_ = true;
            n_ = extent;
            *largest = extent;
            return;
        }
        if (s.isUninitialized()) mclError("An uninitialized value was used as a subscript.");
        n_ = s.numel();
        p_.resize(n_);
        const double* x = s.data();
        for (std::size_t k = 0; k < n_; ++k) {
            p_[k] = positionOf(x[k]);
            *largest = std::max(*largest, p_[k] + 1);
        }
    }
    std::size_t size() const noexcept { return n_; }
    std::size_t operator[](std::size_t k) const noexcept { return all_ ? k : p_[k]; }
    bool all() const noexcept { return all_; }
    // The positions 0, 1, ..., extent - 1, in order.
    bool inOrder(std::size_t extent) const noexcept {
        if (all_) return n_ == extent;
        if (n_ != extent) return false;
        for (std::size_t k = 0; k < n_; ++k)
            if (p_[k] != k) return false;
        return true;
    }
    // Every position the same one (and more than one of them).
    bool repeatsOne() const noexcept {
        return !all_ && n_ > 1 && std::all_of(p_.begin(), p_.end(), [&](std::size_t r) { return r == p_[0]; });
    }

private:
    bool all_ = false;
    std::size_t n_ = 0;
    std::vector<std::size_t> p_;
};

mxClassID resultClass(const mwArray& target, const mwArray& value) {
    if (target.isUninitialized() || target.isEmpty()) return value.classID();
    return target.isText() && value.isText() ? mxCHAR_CLASS : mxDOUBLE_CLASS;
}

// The extents of `a` seen through three subscripts: rows, columns, and the
// product of every dimension after the second.
std::array<std::size_t, 3> extents3(const mwArray& a) {
    const mwDims& d = a.dims();
    std::size_t pages = 1;
    for (std::size_t k = 2; k < d.size(); ++k) pages *= d[k];
    return {d[0], d[1], pages};
}

// Make `self` an array of dimensions `to` (each at least its own) and class
// cls that holds its elements at their subscripts and zeros elsewhere, and
// give its elements for writing, with the distance between columns in
// *stride. In place where it can be (see mwArray::growInPlace), so that a
// loop that adds a row, a column or an element at a time costs time in
// proportion to what it writes; otherwise a grown copy. `to` has two
// dimensions, or three when self has at most three.
double* prepareWrite(mwArray& self, const mwDims& to, mxClassID cls, std::size_t* stride) {
    if (self.isUninitialized()) self = mwArray(mxCreateArray(cls, to));
    if (self.dims() == to && self.classID() == cls) return self.mutableColumns(stride);
    if (self.growInPlace(to, cls)) return self.mutableColumns(stride);
    const std::array<std::size_t, 3> old = extents3(self);
    const std::size_t cols = to[1];
    mxArray_tag* out = mxCreateArray(cls, to);
    if (!self.isEmpty()) {
        mwColumns x(self);
        for (std::size_t p = 0; p < old[2]; ++p)
            for (std::size_t c = 0; c < old[1]; ++c)
                std::copy(x.column(c + p * old[1]), x.column(c + p * old[1]) + old[0],
                          out->data.begin() + (c + p * cols) * to[0]);
    }
    self = mwArray(out);
    return self.mutableColumns(stride);
}

}  // namespace

mwArray mwArray::operator()(const mwArray& i) const {
    if (isUninitialized()) return mwArray::uninitialized();
    const std::size_t n = numel();
    const double* x = data();
    if (isColon(i)) {
        mxArray_tag* out = mxCreateUninitArray(classID(), {n, 1});
        std::copy(x, x + n, out->data.begin());
        return mwArray(out);
    }
    if (i.isUninitialized()) mclError("An uninitialized value was used as a subscript.");
    mwDims dims;
    if ((i.isVector() || (i.rows() == 0 && i.cols() == 0 && i.ndims() == 2)) && isVector() && !isScalar())
        dims = rows() == 1 ? mwDims{1, i.numel()} : mwDims{i.numel(), 1};
    else dims = i.dims();
    mwArray r(mxCreateUninitArray(classID(), dims));
    // The positions are read and the elements copied in one visit; a position
    // past the end is an error only once every subscript is known to be a
    // position, as a bad subscript takes precedence.
    double* o = r.ref_->array->data.data();
    const double* s = i.data();
    bool exceeds = false;
    for (std::size_t k = 0, count = i.numel(); k < count; ++k) {
        const std::size_t at = positionOf(s[k]);
        if (at < n) o[k] = x[at];
        else exceeds = true;
    }
    if (exceeds) mclError(kIndexExceeds);
    return r;
}

mwArray mwArray::operator()(const mwArray& i, const mwArray& j) const {
    if (isUninitialized()) return mwArray::uninitialized();
    std::size_t R = rows(), C = cols(), li, lj;
    Positions pi(i, R, &li), pj(j, C, &lj);
    if (li > R || lj > C) mclError(kIndexExceeds);
    // Every element in its place (a(:, 1:end), as a body trims a list to the
    // length it has): the value itself, shared rather than copied.
    if (pi.all() && ndims() == 2 && pj.inOrder(C)) return *this;
    // Nothing to copy when either subscript selects nothing. The loops below
    // would still walk every selected column, and an array without rows may
    // have billions of them.
    if (pi.size() == 0 || pj.size() == 0) return mwArray(mxCreateUninitArray(classID(), {pi.size(), pj.size()}));
    // One row repeated on many rows (m(ones(n, 1), :), as the centring and
    // scaling of every column forms it): the result writes out its repeats
    // only when something reads its elements, which the elementwise operations
    // do not. Small results are written at once: there the bookkeeping would
    // cost more than the writing.
    constexpr std::size_t kRepeatLazilyFrom = 4096;
    if (pi.size() * pj.size() >= kRepeatLazilyFrom && pi.repeatsOne()) {
        std::vector<double> row(pj.size());
        {
            mwColumns x(*this);
            for (std::size_t c = 0; c < pj.size(); ++c) row[c] = x.column(pj[c])[pi[0]];
        }
        return repeatedRow(classID(), pi.size(), std::move(row));
    }
    // A whole column of a long matrix: the copy is kept with the matrix, for
    // the next read of the same column (see mxArray_tag).
    constexpr std::size_t kKeepColumnFrom = 1024;
    const bool oneColumn = pi.all() && pj.size() == 1 && R >= kKeepColumnFrom;
    mwArray kept;
    if (oneColumn && keptColumn(pj[0], &kept)) return kept;
    mxArray_tag* out = mxCreateUninitArray(classID(), {pi.size(), pj.size()});
    mwArray r(out);
    if (out->elements != 0) {
        double* o = out->data.data();
        const bool wholeColumns = pi.all();
        mwColumns x(*this);
        for (std::size_t c = 0; c < pj.size(); ++c) {
            const double* col = x.column(pj[c]);
            if (wholeColumns) o = std::copy(col, col + R, o);
            else
                for (std::size_t r = 0; r < pi.size(); ++r) *o++ = col[pi[r]];
        }
    }
    if (oneColumn) keepColumn(pj[0], r);
    return r;
}

void mwArray::set(const mwArray& i, const mwArray& value) {
    if (&value == this) return set(i, mwArray(value));  // the old elements are what is stored
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    // The uninitialised value is 0 x 0, as an empty matrix reads.
    const std::size_t count = numel();
    std::size_t largest;
    std::size_t extent = isColon(i) && count == 0 ? value.numel() : count;
    Positions p(i, extent, &largest);
    if (value.numel() != 1 && value.numel() != p.size())
        mclError("In an assignment A(I) = B, the number of elements in B and I must be the same.");
    const mxClassID cls = resultClass(*this, value);
    mwDims to = dims();
    if (largest > count) {
        if ((count == 0 && rows() == 0 && cols() == 0) || (rows() == 1 && ndims() == 2))
            to = {1, largest};
        else if (cols() == 1 && ndims() == 2)
            to = {largest, 1};
        else
            mclError("In an assignment A(I) = B, a matrix A cannot be resized.");
    }
    std::size_t stride;
    double* o = prepareWrite(*this, to, cls, &stride);
    if (stride != rows()) o = mutableData();  // linear positions need the columns together
    const double* v = value.data();
    const std::size_t step = value.numel() == 1 ? 0 : 1;
    for (std::size_t k = 0; k < p.size(); ++k) o[p[k]] = v[k * step];
}

void mwArray::set(const mwArray& i, const mwArray& j, const mwArray& value) {
    if (&value == this) return set(i, j, mwArray(value));
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    // The uninitialised value is 0 x 0, as an empty matrix reads.
    const bool fresh = ndims() == 2 && rows() == 0 && cols() == 0;
    bool ci = isColon(i), cj = isColon(j);
    // A colon over a 0-by-0 target takes its extent from the value.
    std::size_t ei = rows(), ej = cols();
    if (fresh && (ci || cj)) {
        if (ci && cj) {
            ei = value.rows();
            ej = value.cols();
        } else {
            std::size_t other = ci ? (isColon(j) ? 0 : j.numel()) : i.numel();
            std::size_t extent = value.numel() == 1 ? 1 : other == 1 ? value.numel() : value.dims()[ci ? 0 : 1];
            (ci ? ei : ej) = extent;
        }
    }
    std::size_t li, lj;
    Positions pi(i, ei, &li), pj(j, ej, &lj);
    std::size_t n = pi.size() * pj.size();
    bool fits = value.numel() == 1 ||
                (value.numel() == n && ((value.rows() == pi.size() && value.cols() == pj.size()) ||
                                        ((pi.size() == 1 || pj.size() == 1) && value.isVector())));
    if (!fits) mclError("Subscripted assignment dimension mismatch.");
    std::size_t R = std::max(ei, li), C = std::max(ej, lj);
    const mxClassID cls = resultClass(*this, value);
    mwDims to{R, C};
    if (ndims() > 2) {
        if (R != rows() || C != cols())
            mclError("Growing an array of more than two dimensions by indexed assignment is not supported.");
        to = dims();
    }
    std::size_t stride;
    double* o = prepareWrite(*this, to, cls, &stride);
    if (n == 0) return;  // no position selected: the column loop below would still walk every column
    const double* v = value.data();
    const std::size_t step = value.numel() == 1 ? 0 : 1;
    std::size_t k = 0;
    const bool wholeColumns = pi.all() && pi.size() == R && step == 1;
    for (std::size_t c = 0; c < pj.size(); ++c) {
        double* col = o + pj[c] * stride;
        if (wholeColumns) {
            std::copy(v + k, v + k + R, col);
            k += R;
        } else {
            for (std::size_t r = 0; r < pi.size(); ++r, ++k) col[pi[r]] = v[k * step];
        }
    }
}

// ---- three subscripts ------------------------------------------------------

namespace {

// The dimensions other than 1, in order: what two shapes must share for one to
// be stored in the other's place.
mwDims nonSingleton(const mwDims& d) {
    mwDims out;
    for (std::size_t v : d)
        if (v != 1) out.push_back(v);
    return out;
}

}  // namespace

mwArray mwArray::operator()(const mwArray& i, const mwArray& j, const mwArray& k) const {
    if (isUninitialized()) return mwArray::uninitialized();
    const std::array<std::size_t, 3> e = extents3(*this);
    std::size_t li, lj, lk;
    Positions pi(i, e[0], &li), pj(j, e[1], &lj), pk(k, e[2], &lk);
    if (li > e[0] || lj > e[1] || lk > e[2]) mclError(kIndexExceeds);
    mxArray_tag* out = mxCreateUninitArray(classID(), {pi.size(), pj.size(), pk.size()});
    double* o = out->data.data();
    if (out->elements != 0) {
        mwColumns x(*this);
        for (std::size_t p = 0; p < pk.size(); ++p)
            for (std::size_t c = 0; c < pj.size(); ++c) {
                const double* col = x.column(pj[c] + pk[p] * e[1]);
                for (std::size_t r = 0; r < pi.size(); ++r) *o++ = col[pi[r]];
            }
    }
    return mwArray(out);
}

void mwArray::set(const mwArray& i, const mwArray& j, const mwArray& k, const mwArray& value) {
    if (&value == this) return set(i, j, k, mwArray(value));
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    // The uninitialised value is 0 x 0, as an empty matrix reads.
    const bool fresh = ndims() == 2 && rows() == 0 && cols() == 0;
    const mwArray* subs[3] = {&i, &j, &k};
    const std::array<std::size_t, 3> old = extents3(*this);
    std::array<std::size_t, 3> extent = old;
    if (fresh) {
        // A colon over a 0-by-0 target takes its extent from the value: a single
        // value gives 1; with one colon, the value's elements are spread along it
        // (divided among the positions the other subscripts select); with more,
        // the value's dimensions go to the colons in order.
        std::size_t colons = 0, others = 1;
        for (const mwArray* s : subs) {
            if (isColon(*s)) ++colons;
            else others *= s->numel();
        }
        for (std::size_t d = 0; d < 3; ++d) {
            if (!isColon(*subs[d])) continue;
            if (value.numel() == 1) extent[d] = 1;
            else if (colons == 1) extent[d] = others == 0 ? 0 : value.numel() / others;
            else extent[d] = d < value.ndims() ? value.dims()[d] : 1;
        }
    }
    std::array<std::size_t, 3> largest;
    const std::array<Positions, 3> p{Positions(i, extent[0], &largest[0]), Positions(j, extent[1], &largest[1]),
                                     Positions(k, extent[2], &largest[2])};
    const std::size_t n = p[0].size() * p[1].size() * p[2].size();
    const bool fits = value.numel() == 1 || (value.numel() == n && (n == 0 || nonSingleton(value.dims()) ==
                                                                                 nonSingleton({p[0].size(), p[1].size(), p[2].size()})));
    if (!fits) mclError("Subscripted assignment dimension mismatch.");
    std::array<std::size_t, 3> e = old;
    for (std::size_t d = 0; d < 3; ++d) e[d] = std::max({e[d], largest[d], fresh ? extent[d] : 0});
    const mxClassID cls = resultClass(*this, value);
    if (ndims() > 3 && e != old)
        mclError("Growing an array of more than three dimensions by indexed assignment is not supported.");
    const mwDims to = ndims() > 3 ? dims() : mwDims{e[0], e[1], e[2]};
    std::size_t stride;
    double* o = prepareWrite(*this, to, cls, &stride);
    if (n == 0) return;  // as in the write of two subscripts
    const double* v = value.data();
    const std::size_t step = value.numel() == 1 ? 0 : 1;
    std::size_t t = 0;
    for (std::size_t c3 = 0; c3 < p[2].size(); ++c3)
        for (std::size_t c2 = 0; c2 < p[1].size(); ++c2)
            for (std::size_t c1 = 0; c1 < p[0].size(); ++c1, ++t)
                o[p[0][c1] + (p[1][c2] + p[2][c3] * e[1]) * stride] = v[t * step];
}
