// The run-time's operations with each of their allocations failing in turn,
// once and for good: each ends in exhausted memory (mwBadAlloc, or the C++
// library's std::bad_alloc) or gives its full result, and leaves nothing
// allocated (LeakSanitizer, in the sanitized build, reports what is lost).
// Every allocation point of every operation is reached, which the sampled
// runs of whole analyses (test_exhausted_memory.cpp) cannot promise.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "runtime/mwexception.h"
#include "runtime/ops.h"
#include "tests/cpp/matrix_testing.h"
#include "tests/cpp/robust/allocation_failure.h"
#include "tests/cpp/robust/native_methods.h"

namespace {

// One entry of the table. run is called once with memory to spare and then again for each failing
// allocation, so it has to start from the same operands each time and return its results in a
// fixed number and order: they are compared position by position.
struct Operation {
    const char* name;
    // The operation's results, all of them (several for those with more
    // than one result).
    std::function<std::vector<mwArray>()> run;
};

// The operands are built before any failure is armed, so their own allocations are not among those
// counted. With 4 rows and 3 columns, A * S and A / S conform, and A' * A is 3 x 3.
const mwArray A = mwArray::matrix({{4, 1, 0.5}, {1, 3, 2}, {0.5, 2, 5}, {2, 0, 1}});  // 4 x 3
// Its determinant is 40.25, so inv(S) and A / S have a regular matrix to work on.
const mwArray S = mwArray::matrix({{4, 1, 0.5}, {1, 3, 2}, {0.5, 2, 5}});            // symmetric, 3 x 3
// The repeated 1 and the NaN give sort and unique a tie and an unordered value; setdiff(R, L)
// drops 1 and 2 and keeps 3 and 7.
const mwArray R = mwArray::row({3, 1, 2, 1, kNaN, 7});
const mwArray L = mwArray::row({1, 2, 1, 2, 2, 1});

const std::vector<Operation>& operations() {
    using V = std::vector<mwArray>;
    using M = mwArray;
    // Built on the first call. The entries hold only the functions, and nothing is computed until
    // run is called, so the work of an operation falls under the armed failure.
    static const std::vector<Operation> all = {
        {"colon", [] { return V{colon(M(1.0), M(0.5), M(4.0))}; }},
        {"zeros, ones", [] { return V{zeros(M(2.0), M(3.0)), ones(M(3.0), M(2.0))}; }},
        {"horzcat, vertcat", [] { return V{horzcat({A, A}), vertcat({A, M::zeros(0, 0), A})}; }},
        {"size", [] { return V{size(A), size(A, M(2.0))}; }},
        {"elementwise, a row on every row",
         [] {
             // Used as a row index, four ones repeat row 1: the 1 x 3 mean and deviation become 4
             // x 3, the size of A.
             const M every = ones(M(4.0), M(1.0));
             return V{rdivide(A - mean(A)(every, colon()), stdev(A)(every, colon())), times(A, M(2.0))};
         }},
        {"comparison and logic", [] { return V{(A > M(1.0)) && !(A == M(2.0)), abs(-A), sqrt(A), atan2(A, A)}; }},
        {"mtimes, mrdivide", [] { return V{ctranspose(A) * A, A * S, A / S, A / M(2.0)}; }},
        {"ctranspose, diag", [] { return V{ctranspose(A), diag(S), diag(M::row({1, 2}))}; }},
        {"inv, pinv", [] { return V{inv(S), pinv(A), pinv(ctranspose(A) * A)}; }},
        {"svd", [] {
             M s, v;
             M u = svd(&s, &v, A);
             return V{u, s, v, svd(A)};
         }},
        {"eig", [] {
             M d;
             M v = eig(&d, S);
             return V{v, d};
         }},
        {"norm, corrcoef, null",
         [] { return V{norm(A), norm(A, M(1.0)), corrcoef(A), null(M::matrix({{1, -1, 0, 0}, {0, 1, -1, -1}}), M("r"))}; }},
        {"reductions", [] { return V{sum(A), sum(A, M(2.0)), cumsum(A), prod(A), stdev(A), any(A), max(A), min(A)}; }},
        {"max and min with positions", [] {
             M i, j;
             M a = max(&i, A, M::zeros(0, 0), M(2.0));
             M b = min(&j, A, M::zeros(0, 0), M(1.0));
             return V{a, i, b, j, max(A, M(2.0))};
         }},
        {"find", [] {
             M c;
             M r = find(&c, A > M(1.0));
             return V{find(A > M(1.0)), r, c};
         }},
        {"sort, sortrows", [] {
             M i, j;
             M s = sort(&i, R);
             // Column 2 of A is the first key (1, 3, 2, 0), so the rows come out in the order 4,
             // 1, 3, 2.
             M t = sortrows(&j, A, M::row({2, 1}));
             return V{s, i, t, j};
         }},
        {"unique, setdiff", [] { return V{unique(R), setdiff(R, L)}; }},
        {"isnan, floor, betainc", [] { return V{isnan(R), floor(R), betainc(M(0.3), M(2.0), M(3.0))}; }},
        {"hist", [] {
             M c;
             M n = hist(&c, R, M(3.0));
             return V{n, c, hist(nullptr, R, M::row({0, 2, 4}))};
         }},
        {"indexed reads", [] { return V{A(M(2.0), colon()), A(colon(), M::row({3, 1})), A(M(1.0), M(2.0), M(1.0))}; }},
        {"indexed writes that grow", [] {
             M x = A, y = M::zeros(0, 0);
             // Indices come first and the value last: element (6, 4) makes the 4 x 3 copy 6 x 4,
             // and the next write makes an empty array 2 x 3 x 3.
             x.set(M(6.0), M(4.0), M(9.0));
             y.set(M(2.0), M(3.0), colon(), M::row({1, 2, 3}));
             M z = R;
             z.set(M(9.0), M(1.0));
             return V{x, y, z};
         }},
        {"indexed writes that grow in place", [] {
             M rows, elements, pages;
             // Twenty writes, each one past the end, so that growth is met again and again: rows
             // ends as 20 x 2 and pages as 20 x 2 x 2.
             for (double k = 1; k <= 20; ++k) {
                 rows.set(M(k), colon(), M::row({k, -k}));
                 elements.set(M(k), M(k));
                 pages.set(M(k), M(2.0), colon(), M::row({k, 2 * k}));
             }
             return V{rows, elements, pages};
         }},
        {"printing", [] {
             disp(A);
             mclPrintArray(R, "r");
             fprintf(M("%d and %5.2f\n"), A);
             // What is printed is not compared; a run that survives is judged by this text alone.
             return V{lasterr()};
         }},
    };
    return all;
}

class RunTimeExhausted : public ManyCalls, public ::testing::WithParamInterface<Operation> {
protected:
    // Runs the operation with allocation k failing (once, or from k on) for
    // every k until it needs no more than k allocations.
    void eachAllocationFailing(void (*arm)(long)) {
        // The reference results, computed before a failure is armed.
        const std::vector<mwArray> full = GetParam().run();
        // No upper bound is needed: an operation with 3 allocations fails at k = 0, 1 and 2, and
        // at k = 3 nothing fails, which ends the loop.
        for (long k = 0;; ++k) {
            std::vector<mwArray> got;
            bool failed = false;
            arm(k);
            try {
                got = GetParam().run();
            } catch (const mwBadAlloc&) {
                failed = true;
            } catch (const std::bad_alloc&) {
                failed = true;
            } catch (const mwException& e) {
                // Disarmed first, because building the failure message takes memory itself.
                failAllocationAfter(-1);
                FAIL() << "allocation " << k << ": not exhausted memory but " << e.message();
            }
            // Disarmed before the comparison, which may allocate too. allocationFailed() still
            // tells afterwards whether the armed allocation was reached.
            failAllocationAfter(-1);
            if (!allocationFailed()) break;
            // Past this line an allocation failed and the operation still finished, so it must
            // have its full results.
            if (failed) continue;
            ASSERT_EQ(got.size(), full.size());
            for (std::size_t r = 0; r < full.size(); ++r)
                ASSERT_TRUE(Same(got[r], full[r])) << "allocation " << k << ", result " << r + 1;
        }
    }
};

// Later allocations succeed here, so an operation that can do without one buffer may still finish.
TEST_P(RunTimeExhausted, EachAllocationFailingOnce) { eachAllocationFailing(failAllocationAfter); }

TEST_P(RunTimeExhausted, MemoryRunningOutForGood) { eachAllocationFailing(failAllocationsAfter); }

// A write that would grow an array in place and finds memory exhausted
// leaves the array as it was, its dimensions and every element.
TEST(GrowthExhausted, LeavesTheArrayAsItWas) {
    struct Case {
        const char* name;
        // Writes the slice numbered k; called with k one past the end, it grows the array by one.
        std::function<void(mwArray&, double)> write;
    };
    const Case cases[] = {
        {"a(k, :) = v", [](mwArray& a, double k) { a.set(mwArray(k), colon(), mwArray::row({k, -k, k})); }},
        {"a(k) = v", [](mwArray& a, double k) { a.set(mwArray(k), mwArray(k)); }},
        {"a(:, k) = v", [](mwArray& a, double k) { a.set(colon(), mwArray(k), mwArray::column({k, -k})); }},
        {"a(k, j, :) = v", [](mwArray& a, double k) { a.set(mwArray(k), mwArray(2.0), colon(), mwArray::row({k, -k})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mwArray a;
        for (double k = 1; k <= 64; ++k) c.write(a, k);  // its spare capacity used up: the next write moves it
        const mwDims dims = a.dims();
        // Kept as plain numbers: a second mwArray would share its data with a, which could change
        // how the next write grows it.
        const std::vector<double> elements = values(a);
        // The same array serves every k, since a refused write must leave it ready for the next
        // attempt. The write that meets no failure grows it, and the loop ends before the
        // comparison.
        for (long k = 0;; ++k) {
            failAllocationAfter(k);
            try {
                c.write(a, 65);
            } catch (const mwBadAlloc&) {
            } catch (const std::bad_alloc&) {
            }
            failAllocationAfter(-1);
            if (!allocationFailed()) break;
            ASSERT_EQ(a.dims(), dims) << "allocation " << k;
            ASSERT_EQ(values(a), elements) << "allocation " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, RunTimeExhausted, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             // Test names may hold only letters, digits and underscores: "inv,
                             // pinv" becomes "invpinv". The names in the table must stay distinct
                             // after this.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
