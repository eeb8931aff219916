// The frame every analysis module runs in.
//
// A module is one analysis function: it takes the addresses of the caller's
// objects for results 2..M (null when a result is not wanted), then its inputs
// by value, and returns result 1. Its body works on named variables (Var),
// whose reads are guarded: reading a variable that was never assigned draws
// the run-time's uninitialised-variable warning with its name, and then
//   - as an operand (x - mx, mean(x), scaling == 1) the read uses an empty
//     0-by-0 matrix, the variable itself staying uninitialised;
//   - as a source of indexing (mx(i, :)) the uninitialised value is indexed,
//     and an uninitialised outcome is replaced by the empty matrix;
//   - as a whole (sdata = data, A(i, :) = v) the uninitialised value itself
//     passes on.
// A Frame holds the module's result holders. finish() makes the exit checks,
// assigns the requested results 2..M into the caller's objects and returns
// result 1; an error that leaves the body before finish() assigns nothing, so
// every caller's object keeps what it held.
#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <type_traits>

#include "runtime/handlers.h"
#include "runtime/mwarray.h"
#include "runtime/ops.h"

class Var;

// var(i), var(i, j) or var(i, j, k): read as an operand, or the target of an indexed write.
class Subscript {
public:
    Subscript(Var& var, mwArray i) : var_(var), i_(std::move(i)), count_(1) {}
    Subscript(Var& var, mwArray i, mwArray j) : var_(var), i_(std::move(i)), j_(std::move(j)), count_(2) {}
    Subscript(Var& var, mwArray i, mwArray j, mwArray k)
        : var_(var), i_(std::move(i)), j_(std::move(j)), k_(std::move(k)), count_(3) {}
    Subscript(const Subscript&) = delete;

    operator mwArray() const { return read(); }  // guarded indexed read
    mwArray read() const;

    Subscript& operator=(const mwArray& value);   // indexed write
    Subscript& operator=(const Var& value);       // the whole variable is stored: uninitialised passes on
    Subscript& operator=(const Subscript& value) { return *this = value.read(); }
    Subscript& operator=(double value) { return *this = mwArray(value); }

private:
    Var& var_;
    mwArray i_, j_, k_;
    int count_;
};

class Var {
public:
    explicit Var(const char* name) noexcept : name_(name), value_(mwArray::uninitialized()) {}
    Var(const char* name, mwArray value) noexcept : name_(name), value_(std::move(value)) {}
    Var(const Var&) = delete;

    Var& operator=(const mwArray& value) {
        value_ = value;
        return *this;
    }
    Var& operator=(mwArray&& value) {
        value_ = std::move(value);
        return *this;
    }
    Var& operator=(double value) { return *this = mwArray(value); }
    Var& operator=(const Var& source) { return *this = source.whole(); }  // plain copy
    Var& operator=(const Subscript& source) { return *this = source.read(); }

    // Guarded reads: as an operand (also the implicit conversion), or the whole
    // value. An input that was not passed is an undefined variable: any read of
    // it is an error naming it.
    operator mwArray() const { return operand(); }
    mwArray operand() const {
        if (value_.isAbsent()) mclValidateError(name_);
        if (value_.isUninitialized()) {
            mclUninitWarning(name_);
            return mwArray();
        }
        return value_;
    }
    mwArray whole() const { return warned(); }
    // Guarded read as a source of indexing (the read of the Subscript, below).
    mwArray indexed(const mwArray& i) const { return replaceUninit(warned()(i)); }
    mwArray indexed(const mwArray& i, const mwArray& j) const { return replaceUninit(warned()(i, j)); }
    mwArray indexed(const mwArray& i, const mwArray& j, const mwArray& k) const {
        return replaceUninit(warned()(i, j, k));
    }

    Subscript operator()(mwArray i) { return Subscript(*this, std::move(i)); }
    Subscript operator()(mwArray i, mwArray j) { return Subscript(*this, std::move(i), std::move(j)); }
    Subscript operator()(mwArray i, mwArray j, mwArray k) {
        return Subscript(*this, std::move(i), std::move(j), std::move(k));
    }
    mwArray operator()(const mwArray& i) const { return indexed(i); }
    mwArray operator()(const mwArray& i, const mwArray& j) const { return indexed(i, j); }
    mwArray operator()(const mwArray& i, const mwArray& j, const mwArray& k) const { return indexed(i, j, k); }

    // The value itself, unguarded: for the frame, for result addresses passed
    // to other modules and operations, and for indexed writes.
    mwArray* addr() noexcept { return &value_; }
    const mwArray& raw() const noexcept { return value_; }
    bool isUninitialized() const noexcept { return value_.isUninitialized(); }
    const char* name() const noexcept { return name_; }

private:
    const mwArray& warned() const {
        if (value_.isAbsent()) mclValidateError(name_);
        if (value_.isUninitialized()) mclUninitWarning(name_);
        return value_;
    }
    static mwArray replaceUninit(mwArray v) { return v.isUninitialized() ? mwArray() : v; }

    const char* name_;
    mwArray value_;
};

inline mwArray Subscript::read() const {
    return count_ == 1 ? var_.indexed(i_) : count_ == 2 ? var_.indexed(i_, j_) : var_.indexed(i_, j_, k_);
}

inline Subscript& Subscript::operator=(const mwArray& value) {
    if (count_ == 1) var_.addr()->set(i_, value);
    else if (count_ == 2) var_.addr()->set(i_, j_, value);
    else var_.addr()->set(i_, j_, k_, value);
    return *this;
}

inline Subscript& Subscript::operator=(const Var& value) { return *this = value.whole(); }

// The counted loop `for k = first:last`: the range is formed once, before the
// first pass (so a body that changes the bounds' variables does not change the
// passes), and makes no pass when it is empty. Each pass gives k as a 1-by-1
// value:   for (const mwArray& k : loop(one, nc)) { ... }
class CountedLoop {
public:
    explicit CountedLoop(mwArray range) : range_(std::move(range)) {}
    class iterator {
    public:
        iterator(const mwArray& range, std::size_t k) : range_(range), k_(k) {}
        mwArray operator*() const { return mwArray(range_.get(k_)); }
        iterator& operator++() {
            ++k_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return k_ != other.k_; }

    private:
        const mwArray& range_;
        std::size_t k_;
    };
    iterator begin() const { return iterator(range_, 0); }
    iterator end() const { return iterator(range_, range_.numel()); }

private:
    mwArray range_;
};

inline CountedLoop loop(const mwArray& first, const mwArray& last) { return CountedLoop(colon(first, last)); }

// nargin: the number of inputs given, counted from the first up to the first
// that takes the absent-argument value (an input not passed).
template <class... Inputs>
int nargin(const Inputs&... inputs) noexcept {
    int count = 0;
    bool given = true;
    ((given = given && !static_cast<const mwArray&>(inputs).isAbsent(), count += given ? 1 : 0), ...);
    return count;
}

// The result holders of one call of an analysis function with M results.
template <std::size_t M>
class Frame {
    static_assert(M >= 1, "a module has at least one result");

public:
    // names: the results' names; out: the caller's addresses for results 2..M.
    Frame(const char* function, const std::array<const char*, M>& names,
          const std::array<mwArray*, M - 1>& out) noexcept
        : function_(function), names_(names), out_(out) {
        for (mwArray* p : out_)
            if (p) ++nargout_;
        for (std::size_t k = 0; k < M; ++k) new (&holders_[k]) Var(names_[k]);
    }
    ~Frame() {
        for (std::size_t k = 0; k < M; ++k) holder(k).~Var();
    }
    Frame(const Frame&) = delete;

    // Result k, 1-based.
    Var& result(std::size_t k) noexcept { return holder(k - 1); }
    int nargout() const noexcept { return nargout_; }

    // The exit checks, then the assignment of results 2..M, in order, into the
    // caller's objects (an uninitialised result leaves its object
    // uninitialised), then result 1.
    mwArray finish() {
        for (std::size_t k = 0; k < M && static_cast<int>(k) < nargout_; ++k)
            if (holder(k).isUninitialized()) mclValidateOutputWarning(names_[k], function_);
        for (std::size_t k = 1; k < M; ++k)
            if (out_[k - 1]) *out_[k - 1] = holder(k).raw();
        return holder(0).raw();
    }

private:
    Var& holder(std::size_t k) noexcept { return *reinterpret_cast<Var*>(&holders_[k]); }

    const char* function_;
    std::array<const char*, M> names_;
    std::array<mwArray*, M - 1> out_;
    int nargout_ = 1;
    typename std::aligned_storage<sizeof(Var), alignof(Var)>::type holders_[M];
};
