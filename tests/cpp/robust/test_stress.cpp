// Seeded random inputs through the native call sequence: every native method
// of both libraries and every analysis function behind them, called a few
// thousand times with inputs that fit, inputs that do not, and handles that
// name nothing. Each call must return a new object, or leave one
// matlab/MathLibException pending and return 0; after a failure no object has
// changed, after a return only the objects named by result handles; and no
// object is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/handlers.h"
#include "runtime/mwarray.h"
#include "runtime/testing.h"
#include "tests/cpp/robust/fake_jni.h"
#include "tests/cpp/robust/native_methods.h"
#include "tests/cpp/robust/stress_inputs.h"

namespace {

// The objects of one call, owned by the test.
class CallObjects {
public:
    CallObjects() = default;
    CallObjects(const CallObjects&) = delete;
    ~CallObjects() {
        for (mwArray* object : owned_) delete object;
    }
    jlong make(const mwArray& value) {
        owned_.push_back(new mwArray(value));
        return handleOfArray(owned_.back());
    }

private:
    std::vector<mwArray*> owned_;
};

// A handle that names no live object: one freed, one never made, or a live
// object's address under another tag or none.
jlong deadHandle(StressInputs& in, jlong live) {
    switch (in.below(4)) {
        case 0: {
            mwArray* gone = new mwArray(1.0);
            const jlong h = handleOfArray(gone);
            delete gone;
            return h;
        }
        case 1: return static_cast<jlong>(in.pick<std::uint64_t>({1, 0x12345, ~std::uint64_t{0}, 1ull << 63}));
        case 2: return live ^ (jlong{1} << 48);
        default: return live & ((jlong{1} << 48) - 1);
    }
}

struct Outcomes {
    int returned = 0, failed = 0;
};

class Stress : public ManyCalls {
protected:
    // One call of `method` with inputs from `in`.
    void call(const NativeMethod& method, StressInputs& in, Outcomes& outcomes) {
        CallObjects objects;
        std::vector<mwArray> inputs = in.fitting(method.name);
        ASSERT_EQ(inputs.size(), method.inputs);
        for (mwArray& x : inputs)
            if (in.chance(0.15)) x = in.fault(x);

        std::vector<jlong> handles(method.results + method.inputs, 0);
        for (std::size_t k = 0; k < method.inputs; ++k) handles[method.results + k] = objects.make(inputs[k]);
        // Some results are not wanted, and now and then a result handle names
        // an input's object or another result's.
        for (std::size_t k = 0; k < method.results; ++k) {
            if (in.chance(0.3)) continue;
            if (in.chance(0.1)) handles[k] = handles[method.results + in.below(method.inputs)];
            else if (k > 0 && in.chance(0.1)) handles[k] = handles[in.below(k)];
            else handles[k] = objects.make(mwArray(-1.0));
        }
        if (in.chance(0.05)) {
            const std::size_t k = in.below(handles.size());
            handles[k] = deadHandle(in, handles[method.results]);
        }
        // What each object holds before the call (compared by identity).
        std::vector<std::pair<jlong, mwArray>> before;
        for (jlong h : handles)
            if (mwArray* object = arrayOfHandle(h)) before.emplace_back(h, *object);

        FakeJni jni;
        const jlong result = method.call(jni.env(), handles);

        EXPECT_EQ(jni.thrownWhilePending(), 0);
        EXPECT_EQ(jni.liveLocalRefs(), 0);
        const bool failed = jni.pending();
        if (failed) {
            ++outcomes.failed;
            EXPECT_EQ(jni.pendingClass(), "matlab/MathLibException");
            EXPECT_NE(jni.message().find("Exception!  File: "), std::string::npos) << jni.message();
            EXPECT_EQ(result, 0);
        } else {
            ++outcomes.returned;
            mwArray* object = arrayOfHandle(result);
            EXPECT_NE(object, nullptr) << "a return without an exception names a new object";
            delete object;
        }
        const auto resultsEnd = handles.begin() + static_cast<std::ptrdiff_t>(method.results);
        for (const auto& [h, value] : before) {
            const bool written = !failed && std::find(handles.begin(), resultsEnd, h) != resultsEnd;
            EXPECT_TRUE(written || arrayOfHandle(h)->sharesWith(value)) << "an object changed; " << jni.message();
        }
    }
};

TEST_F(Stress, EveryNativeMethodAndAnalysisFunctionOnRandomInputs) {
    std::vector<const NativeMethod*> methods;
    for (const NativeMethod& m : exportedMethods()) methods.push_back(&m);
    for (const NativeMethod& m : innerModules()) methods.push_back(&m);
    std::map<std::string, Outcomes> outcomes;

    StressInputs in(20240611);
    const std::size_t live = mclHeapArrayCount();
    for (int k = 0; k < 5000; ++k) {
        const NativeMethod& method = *methods[in.below(methods.size())];
        SCOPED_TRACE(method.name + ", call " + std::to_string(k));
        call(method, in, outcomes[method.name]);
        EXPECT_EQ(mclHeapArrayCount(), live) << "objects left behind";
        if (HasFailure()) break;  // the first failing call is the one to look at
    }
    // The inputs reach past the first checks of every method.
    for (const auto& [name, o] : outcomes) {
        std::printf("%-22s %4d returned, %4d failed\n", name.c_str(), o.returned, o.failed);
        EXPECT_GE(o.returned, (o.returned + o.failed) / 5) << name;
    }
}

}  // namespace
