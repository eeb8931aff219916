// Exhausted memory through the native call sequence of every native method:
// each allocation of a call failing in turn, inputs that ask for more memory
// than any machine has, and a result object that cannot be allocated. A call
// then ends in matlab/MathLibException with every object as it was (for
// nativeCval in its own failure path, with empty results and no exception),
// or returns 0 without an exception when only the result object is missing;
// nothing is left allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runtime/handlers.h"
#include "runtime/mwarray.h"
#include "runtime/testing.h"
#include "tests/cpp/robust/allocation_failure.h"
#include "tests/cpp/matrix_testing.h"
#include "tests/cpp/robust/fake_jni.h"
#include "tests/cpp/robust/native_methods.h"

namespace {

// One call of a native method on given inputs, every result requested into
// an object that holds a sentinel.
class Call {
public:
    Call(const NativeMethod& method, const std::vector<mwArray>& inputs) : method_(method), inputs_(inputs) {
        for (std::size_t k = 0; k < method.results; ++k) handles_.push_back(make(sentinel_));
        for (const mwArray& x : inputs) handles_.push_back(make(x));
    }
    Call(const Call&) = delete;
    ~Call() {
        delete arrayOfHandle(result_);
        for (mwArray* object : owned_) delete object;
    }

    // Runs the call with the given failure armed (armed() is called just
    // before it, and every failure is disarmed after it).
    template <class Arm>
    void run(Arm armed) {
        armed();
        try {
            result_ = method_.call(jni_.env(), handles_);
        } catch (...) {
            escaped_ = true;  // into the virtual machine, which cannot take it
        }
        failAllocationAfter(-1);
        mclFailNextMallocs(0);
    }
    bool escaped() const { return escaped_; }

    const FakeJni& jni() const { return jni_; }
    jlong result() const { return result_; }
    const mwArray& resultObject(std::size_t k) const { return *owned_[k]; }  // result k + 2
    bool resultHoldsSentinel(std::size_t k) const { return owned_[k]->sharesWith(sentinel_); }
    bool inputsUnchanged() const {
        for (std::size_t k = 0; k < inputs_.size(); ++k)
            if (!owned_[method_.results + k]->sharesWith(inputs_[k])) return false;
        return true;
    }

private:
    jlong make(const mwArray& value) {
        owned_.push_back(new mwArray(value));
        return handleOfArray(owned_.back());
    }

    const NativeMethod& method_;
    const std::vector<mwArray>& inputs_;
    const mwArray sentinel_{-1.0};
    std::vector<mwArray*> owned_;
    std::vector<jlong> handles_;
    FakeJni jni_;
    jlong result_ = 0;
    bool escaped_ = false;
};

// What a call gives: result 1 (uninitialised when there is none) and the
// values of the result objects.
struct Results {
    mwArray first = mwArray::uninitialized();
    std::vector<mwArray> others;
};

Results resultsOf(const Call& call, std::size_t count) {
    Results r;
    if (mwArray* first = arrayOfHandle(call.result())) r.first = *first;
    for (std::size_t k = 0; k < count; ++k) r.others.push_back(call.resultObject(k));
    return r;
}

class ExhaustedMemory : public ManyCalls, public ::testing::WithParamInterface<NativeMethod> {
protected:
    const NativeMethod& method() const { return GetParam(); }

    void eachAllocationFailing(void (*arm)(long), bool persistent);

    // The outcome of a call in which memory ran out somewhere, against the
    // results of the same call with memory to spare.
    void expectRefusedOrUnharmed(const Call& call, const Results& full, bool persistent) {
        const std::size_t M = method().results;
        const Results got = resultsOf(call, M);
        ASSERT_FALSE(call.escaped()) << "a C++ exception left the native method";
        EXPECT_EQ(call.jni().thrownWhilePending(), 0);
        EXPECT_EQ(call.jni().liveLocalRefs(), 0);
        EXPECT_TRUE(call.inputsUnchanged());
        if (call.jni().pending()) {
            // cval catches its own failures, unless memory runs out for good
            // (its failure path needs some to print).
            EXPECT_TRUE(persistent || method().name != "nativeCval") << call.jni().message();
            EXPECT_EQ(call.jni().pendingClass(), "matlab/MathLibException");
            EXPECT_NE(call.jni().message().find("\n    Out of memory.\n"), std::string::npos) << call.jni().message();
            EXPECT_EQ(call.result(), 0);
            for (std::size_t k = 0; k < M; ++k)
                EXPECT_TRUE(call.resultHoldsSentinel(k)) << "result object " << k + 2 << " changed";
            return;
        }
        const bool cvalFailurePath = method().name == "nativeCval" && call.result() != 0 && got.first.isEmpty();
        if (cvalFailurePath) {  // empty results, no exception, and the cause named
            for (std::size_t k = 0; k < M; ++k) EXPECT_TRUE(got.others[k].isEmpty()) << "result " << k + 2;
            EXPECT_EQ(mclLastError(), "Out of memory.");
            return;
        }
        // The failure was met another way (a sort without its buffer, the
        // result object not allocated): every result there is is right.
        EXPECT_TRUE(call.result() == 0 || Same(got.first, full.first)) << "result 1";
        for (std::size_t k = 0; k < M; ++k) EXPECT_TRUE(Same(got.others[k], full.others[k])) << "result " << k + 2;
    }
};

// Runs the call with allocation k failing (once, or from k on), for
// k = 0, 1, ... until the call needs no more than k allocations; of a call
// that needs many (cval, unif), every stride-th, so that the calls stay
// under a thousand.
void ExhaustedMemory::eachAllocationFailing(void (*arm)(long), bool persistent) {
    const std::size_t live = mclHeapArrayCount();
    Results full;
    long needed;
    {
        Call call(method(), method().valid);
        const long before = allocationsMade();
        call.run([] {});
        needed = allocationsMade() - before;
        ASSERT_FALSE(call.jni().pending()) << call.jni().message();
        full = resultsOf(call, method().results);
    }
    const long stride = std::max(1L, needed / 800);
    for (long k = 0;; k += stride) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        {
            Call call(method(), method().valid);
            call.run([arm, k] { arm(k); });
            if (!allocationFailed()) {
                EXPECT_FALSE(call.jni().pending()) << call.jni().message();
                EXPECT_NE(call.result(), 0);
                break;
            }
            expectRefusedOrUnharmed(call, full, persistent);
        }
        ASSERT_EQ(mclHeapArrayCount(), live) << "objects left behind";
        if (HasFailure()) break;
    }
}

TEST_P(ExhaustedMemory, EachAllocationOfACallFailingInTurn) { eachAllocationFailing(failAllocationAfter, false); }

// Memory that stays exhausted: the failure must still be reported, with
// nothing to spare for building its text.
TEST_P(ExhaustedMemory, MemoryRunningOutAtEachAllocationOfACall) {
    eachAllocationFailing(failAllocationsAfter, true);
}

// Inputs whose results no machine has memory for: a count of 1e15 (8 PB of
// positions), or a width of 5e6 where the analysis forms a square of it
// (200 TB). Both are beyond every address space, so the allocation fails at
// once, whatever the system's overcommitting.
struct HugeInput {
    const char* method;
    std::vector<std::pair<std::size_t, mwArray>> inputs;  // in place of the valid ones: (position, value)
};

std::vector<HugeInput> hugeInputs() {
    const mwArray wide = mwArray::filled(1, 5000000, 1.0);
    const mwArray classOf1e15 = mwArray::row({1, 1, 1, 2, 2, 1e15});
    return {
        {"nativeFda_repre_eig", {{0, wide}}},     // data: its 5e6 x 5e6 scatter matrices
        {"nativeFda_pred", {{4, 1e15}}},          // tnd_genes: the first 1e15 genes of the list
        {"nativePca_model", {{3, 1e15}}},         // lv: the first 1e15 components
        {"nativeUnif", {{1, classOf1e15}}},       // tree: classes 1 to 1e15
        {"nativeCval", {{1, classOf1e15}}},       // the same: cval's failure path
        {"nativeCval", {{4, 2.0}, {5, 1e15}}},    // method 2, num: 1e15 iterations
        {"nativeMinimalSet", {{0, wide}}},        // S: its null space basis, 5e6 x (5e6 - 1)
    };
}

using ExhaustedMemoryByInputs = ManyCalls;

TEST_F(ExhaustedMemoryByInputs, ResultsThatNoMachineHasMemoryFor) {
    const std::size_t live = mclHeapArrayCount();
    for (const HugeInput& c : hugeInputs()) {
        SCOPED_TRACE(std::string(c.method) + ", input " + std::to_string(c.inputs.back().first + 1));
        const auto method = std::find_if(exportedMethods().begin(), exportedMethods().end(),
                                         [&](const NativeMethod& m) { return m.name == c.method; });
        ASSERT_NE(method, exportedMethods().end());
        std::vector<mwArray> inputs = method->valid;
        for (const auto& [k, value] : c.inputs) inputs[k] = value;
        {
            Call call(*method, inputs);
            call.run([] {});
            ASSERT_FALSE(call.escaped());
            EXPECT_TRUE(call.inputsUnchanged());
            if (method->name == "nativeCval") {  // its failure path: empty results, no exception
                EXPECT_FALSE(call.jni().pending()) << call.jni().message();
                ASSERT_NE(call.result(), 0);
                EXPECT_TRUE(arrayOfHandle(call.result())->isEmpty());
                for (std::size_t k = 0; k < method->results; ++k) EXPECT_TRUE(call.resultObject(k).isEmpty());
                EXPECT_EQ(mclLastError(), "Out of memory.");
            } else {
                EXPECT_NE(call.jni().message().find("\n    Out of memory.\n"), std::string::npos)
                    << call.jni().message();
                EXPECT_EQ(call.result(), 0);
                for (std::size_t k = 0; k < method->results; ++k) EXPECT_TRUE(call.resultHoldsSentinel(k));
            }
        }
        EXPECT_EQ(mclHeapArrayCount(), live);
    }
}

// The new object for result 1 cannot be allocated: 0 without an exception,
// and results 2..M are in the caller's objects.
TEST_P(ExhaustedMemory, ResultObjectThatCannotBeAllocated) {
    const std::size_t live = mclHeapArrayCount();
    {
        Call full(method(), method().valid);
        full.run([] {});
        Call call(method(), method().valid);
        call.run([] { mclFailNextMallocs(1); });
        ASSERT_FALSE(call.escaped());
        EXPECT_FALSE(call.jni().pending()) << call.jni().message();
        EXPECT_EQ(call.result(), 0);
        for (std::size_t k = 0; k < method().results; ++k)
            EXPECT_TRUE(Same(call.resultObject(k), full.resultObject(k))) << "result " << k + 2;
    }
    EXPECT_EQ(mclHeapArrayCount(), live);
}

INSTANTIATE_TEST_SUITE_P(NativeMethods, ExhaustedMemory, ::testing::ValuesIn(exportedMethods()),
                         [](const ::testing::TestParamInfo<NativeMethod>& info) { return info.param.name; });

}  // namespace
