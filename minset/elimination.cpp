#include "minset/elimination.h"

#include <cmath>

EliminationPasses::EliminationPasses(const mwArray& rows, double tolerance)
    : R_(rows.rows()), n_(rows.cols()), words_((R_ + 63) / 64), tol_(tolerance), a_(R_ * n_), support_(R_),
      pivotRows_(n_ * words_, 0) {
    const double* x = rows.data();
    for (std::size_t j = 0; j < (R_ == 0 ? 0 : n_); ++j)  // no rows: no columns walked
        for (std::size_t i = 0; i < R_; ++i) a_[i * n_ + j] = x[i + j * R_];
    for (std::size_t i = 0; i < R_; ++i) index(i);
}

mwArray EliminationPasses::rows() const {
    mwArray out = mwArray::zeros(R_, n_);
    if (out.isEmpty()) return out;
    double* o = out.mutableData();
    for (std::size_t i = 0; i < R_; ++i)
        for (std::size_t j = 0; j < n_; ++j) o[i + j * R_] = a_[i * n_ + j];
    return out;
}

void EliminationPasses::index(std::size_t i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const std::size_t word = i / 64;
    for (std::uint32_t c : support_[i]) pivotRows_[c * words_ + word] &= ~bit;
    support_[i].clear();
    const double* r = row(i);
    for (std::size_t c = 0; c < n_; ++c) {
        if (r[c] == 0) continue;  // +0 and -0 alike; NaN is part of the support
        support_[i].push_back(static_cast<std::uint32_t>(c));
        if (std::fabs(r[c]) > tol_) pivotRows_[c * words_ + word] |= bit;
    }
}

std::size_t EliminationPasses::countNearZero(const double* r) const {
    std::size_t count = 0;
    for (std::size_t c = 0; c < n_; ++c) count += std::fabs(r[c]) < tol_;
    return count;
}

std::size_t EliminationPasses::countCandidate(const double* ri, const double* rk, double q) const {
    std::size_t count = 0;
    for (std::size_t c = 0; c < n_; ++c) count += std::fabs(ri[c] - q * rk[c]) < tol_;
    return count;
}

std::ptrdiff_t EliminationPasses::gain(const double* ri, std::size_t k, double q) const {
    const double* rk = a_.data() + k * n_;
    std::ptrdiff_t change = 0;
    for (std::uint32_t c : support_[k]) {
        const double before = ri[c];
        const double after = before - q * rk[c];  // the candidate's entry, as the row operation computes it
        change += static_cast<std::ptrdiff_t>(std::fabs(after) < tol_) - static_cast<std::ptrdiff_t>(std::fabs(before) < tol_);
    }
    return change;
}

bool EliminationPasses::pass() {
    bool changed = false;
    for (std::size_t i = 0; i < R_; ++i) {
        double* ri = row(i);
        std::size_t zeros = countNearZero(ri);  // the row's own count, always current
        std::size_t Nzeros = zeros;             // the visit's count: not updated when an entry is set to 0
        for (std::size_t j = 0; j < n_; ++j) {
            if (!(std::fabs(ri[j]) > tol_)) {
                if (!(std::fabs(ri[j]) < tol_)) ++zeros;  // exactly the tolerance, or NaN: a zero from now on
                ri[j] = 0;
                continue;
            }
            // Every other row whose entry in column j is above the tolerance, ascending.
            const std::uint64_t* set = pivotRows_.data() + j * words_;
            for (std::size_t w = 0; w < words_; ++w) {
                for (std::uint64_t bits = set[w]; bits != 0; bits &= bits - 1) {
                    const std::size_t k = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
                    if (k == i) continue;
                    const double* rk = a_.data() + k * n_;
                    // Read afresh for each k: after a replacement the later k work on the new row.
                    const double q = ri[j] / rk[j];
                    const std::size_t count = std::isfinite(q)
                                                  ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(zeros) + gain(ri, k, q))
                                                  : countCandidate(ri, rk, q);
                    if (Nzeros < count) {
                        for (std::size_t c = 0; c < n_; ++c) ri[c] = ri[c] - q * rk[c];
                        Nzeros = zeros = count;
                        changed = true;
                    }
                }
            }
        }
        index(i);
    }
    return changed;
}
