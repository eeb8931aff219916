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

// A copy of `a` (two-dimensional view) grown with zeros to rows x cols.
mwArray grown(const mwArray& a, std::size_t rows, std::size_t cols, mxClassID cls) {
    if (a.rows() == rows && a.cols() == cols && a.classID() == cls && a.ndims() == 2) return a;
    if (a.ndims() > 2 && (rows != a.rows() || cols != a.cols()))
        mclError("Growing an array of more than two dimensions by indexed assignment is not supported.");
    mwDims dims = a.ndims() > 2 && rows == a.rows() && cols == a.cols() ? a.dims() : mwDims{rows, cols};
    mxArray_tag* out = mxCreateArray(cls, dims);
    if (a.isEmpty()) return mwArray(out);  // no elements to copy, however many columns of no rows it has
    for (std::size_t j = 0; j < a.cols(); ++j)
        std::copy(a.data() + j * a.rows(), a.data() + (j + 1) * a.rows(), out->data.begin() + j * rows);
    return mwArray(out);
}

// Store the written `target` into `self`. When the target is still self's own
// storage it is written in place (copied first only if a third holder shares
// it), so a loop of element writes does not copy the matrix on every pass.
template <class Write>
void writeInto(mwArray& self, mwArray& target, Write write) {
    if (target.sharesWith(self)) {
        target = mwArray();
        write(self.mutableData());
    } else {
        write(target.mutableData());
        self = std::move(target);
    }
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
    // Nothing to copy when either subscript selects nothing. The loops below
    // would still walk every selected column, and an array without rows may
    // have billions of them.
    if (pi.size() == 0 || pj.size() == 0) return mwArray(mxCreateUninitArray(classID(), {pi.size(), pj.size()}));
    const double* x = data();
    // One row repeated on many rows (m(ones(n, 1), :), as the centring and
    // scaling of every column forms it): the result writes out its repeats
    // only when something reads its elements, which the elementwise operations
    // do not. Small results are written at once: there the bookkeeping would
    // cost more than the writing.
    constexpr std::size_t kRepeatLazilyFrom = 4096;
    if (pi.size() * pj.size() >= kRepeatLazilyFrom && pi.repeatsOne()) {
        std::vector<double> row(pj.size());
        for (std::size_t c = 0; c < pj.size(); ++c) row[c] = x[pi[0] + pj[c] * R];
        return repeatedRow(classID(), pi.size(), std::move(row));
    }
    // A whole column of a long matrix: the copy is kept with the matrix, for
    // the next read of the same column (see mxArray_tag).
    constexpr std::size_t kKeepColumnFrom = 1024;
    const bool oneColumn = pi.all() && pj.size() == 1 && R >= kKeepColumnFrom;
    mwArray kept;
    if (oneColumn && keptColumn(pj[0], &kept)) return kept;
    mxArray_tag* out = mxCreateUninitArray(classID(), {pi.size(), pj.size()});
    double* o = out->data.data();
    const bool wholeColumns = pi.all();
    for (std::size_t c = 0; c < pj.size(); ++c) {
        const double* col = x + pj[c] * R;
        if (wholeColumns) o = std::copy(col, col + R, o);
        else
            for (std::size_t r = 0; r < pi.size(); ++r) *o++ = col[pi[r]];
    }
    mwArray r(out);
    if (oneColumn) keepColumn(pj[0], r);
    return r;
}

void mwArray::set(const mwArray& i, const mwArray& value) {
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    mwArray target = isUninitialized() ? mwArray::zeros(0, 0) : *this;
    std::size_t largest;
    std::size_t extent = isColon(i) && target.isEmpty() ? value.numel() : target.numel();
    Positions p(i, extent, &largest);
    if (value.numel() != 1 && value.numel() != p.size())
        mclError("In an assignment A(I) = B, the number of elements in B and I must be the same.");
    mxClassID cls = resultClass(target, value);
    if (largest > target.numel()) {
        if (target.numel() == 0 && target.rows() == 0 && target.cols() == 0)
            target = grown(target, 1, largest, cls);
        else if (target.rows() == 1 && target.ndims() == 2)
            target = grown(target, 1, largest, cls);
        else if (target.cols() == 1 && target.ndims() == 2)
            target = grown(target, largest, 1, cls);
        else
            mclError("In an assignment A(I) = B, a matrix A cannot be resized.");
    } else if (target.classID() != cls) {
        target = grown(target, target.rows(), target.cols(), cls);
    }
    writeInto(*this, target, [&](double* o) {
        const double* v = value.data();
        const std::size_t step = value.numel() == 1 ? 0 : 1;
        for (std::size_t k = 0; k < p.size(); ++k) o[p[k]] = v[k * step];
    });
}

void mwArray::set(const mwArray& i, const mwArray& j, const mwArray& value) {
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    mwArray target = isUninitialized() ? mwArray::zeros(0, 0) : *this;
    bool fresh = target.ndims() == 2 && target.rows() == 0 && target.cols() == 0;
    bool ci = isColon(i), cj = isColon(j);
    // A colon over a 0-by-0 target takes its extent from the value.
    std::size_t ei = target.rows(), ej = target.cols();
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
    std::size_t R = std::max(target.rows(), li), C = std::max(target.cols(), lj);
    if (fresh) {
        R = std::max(R, ei);
        C = std::max(C, ej);
    }
    target = grown(target, R, C, resultClass(target, value));
    writeInto(*this, target, [&](double* o) {
        if (n == 0) return;  // no position selected: the column loop below would still walk every column
        const double* v = value.data();
        const std::size_t step = value.numel() == 1 ? 0 : 1;
        std::size_t k = 0;
        const bool wholeColumns = pi.all() && pi.size() == R && step == 1;
        for (std::size_t c = 0; c < pj.size(); ++c) {
            double* col = o + pj[c] * R;
            if (wholeColumns) {
                std::copy(v + k, v + k + R, col);
                k += R;
            } else {
                for (std::size_t r = 0; r < pi.size(); ++r, ++k) col[pi[r]] = v[k * step];
            }
        }
    });
}

// ---- three subscripts ------------------------------------------------------

namespace {

// The extents of `a` seen through three subscripts: rows, columns, and the
// product of every dimension after the second.
std::array<std::size_t, 3> extents3(const mwArray& a) {
    const mwDims& d = a.dims();
    std::size_t pages = 1;
    for (std::size_t k = 2; k < d.size(); ++k) pages *= d[k];
    return {d[0], d[1], pages};
}

// The dimensions other than 1, in order: what two shapes must share for one to
// be stored in the other's place.
mwDims nonSingleton(const mwDims& d) {
    mwDims out;
    for (std::size_t v : d)
        if (v != 1) out.push_back(v);
    return out;
}

// A copy of `a` grown with zeros to the extents e, or `a` itself when it has
// them already.
mwArray grown3(const mwArray& a, const std::array<std::size_t, 3>& e, mxClassID cls) {
    const std::array<std::size_t, 3> old = extents3(a);
    if (old == e && a.classID() == cls && a.ndims() <= 3) return a;
    if (a.ndims() > 3) mclError("Growing an array of more than three dimensions by indexed assignment is not supported.");
    mxArray_tag* out = mxCreateArray(cls, {e[0], e[1], e[2]});
    if (a.isEmpty()) return mwArray(out);  // as in grown
    const double* x = a.data();
    for (std::size_t p = 0; p < old[2]; ++p)
        for (std::size_t c = 0; c < old[1]; ++c)
            std::copy(x + (c + p * old[1]) * old[0], x + (c + 1 + p * old[1]) * old[0],
                      out->data.begin() + (c + p * e[1]) * e[0]);
    return mwArray(out);
}

}  // namespace

mwArray mwArray::operator()(const mwArray& i, const mwArray& j, const mwArray& k) const {
    if (isUninitialized()) return mwArray::uninitialized();
    const std::array<std::size_t, 3> e = extents3(*this);
    std::size_t li, lj, lk;
    Positions pi(i, e[0], &li), pj(j, e[1], &lj), pk(k, e[2], &lk);
    if (li > e[0] || lj > e[1] || lk > e[2]) mclError(kIndexExceeds);
    mxArray_tag* out = mxCreateUninitArray(classID(), {pi.size(), pj.size(), pk.size()});
    if (out->data.empty()) return mwArray(out);  // as in the read of two subscripts: no pages of nothing walked
    const double* x = data();
    double* o = out->data.data();
    for (std::size_t p = 0; p < pk.size(); ++p)
        for (std::size_t c = 0; c < pj.size(); ++c) {
            const double* col = x + (pj[c] + pk[p] * e[1]) * e[0];
            for (std::size_t r = 0; r < pi.size(); ++r) *o++ = col[pi[r]];
        }
    return mwArray(out);
}

void mwArray::set(const mwArray& i, const mwArray& j, const mwArray& k, const mwArray& value) {
    if (value.isUninitialized()) mclError("An uninitialized value cannot be stored by an indexed assignment.");
    mwArray target = isUninitialized() ? mwArray::zeros(0, 0) : *this;
    const bool fresh = target.ndims() == 2 && target.rows() == 0 && target.cols() == 0;
    const mwArray* subs[3] = {&i, &j, &k};
    std::array<std::size_t, 3> extent = extents3(target);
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
    std::array<std::size_t, 3> e = extents3(target);
    for (std::size_t d = 0; d < 3; ++d) e[d] = std::max({e[d], largest[d], fresh ? extent[d] : 0});
    target = grown3(target, e, resultClass(target, value));
    writeInto(*this, target, [&](double* o) {
        if (n == 0) return;  // as in the write of two subscripts
        std::size_t t = 0;
        for (std::size_t c3 = 0; c3 < p[2].size(); ++c3)
            for (std::size_t c2 = 0; c2 < p[1].size(); ++c2)
                for (std::size_t c1 = 0; c1 < p[0].size(); ++c1, ++t)
                    o[p[0][c1] + (p[1][c2] + p[2][c3] * e[1]) * e[0]] = value.get(value.numel() == 1 ? 0 : t);
    });
}
