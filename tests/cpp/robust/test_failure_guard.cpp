// The guard of every native method (guardedCall): whatever C++ exception
// leaves its body, the method returns the zero value of its result type with
// one Java exception pending, of the class and text that the method's family
// gives that failure: the analyses' (matlab.Quorvex, matlab.Tolvane) or the
// matrix library's (matlab.NativeMatrix).
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "native/jni_call.h"
#include "tests/cpp/robust/allocation_failure.h"
#include "tests/cpp/robust/fake_jni.h"

namespace {

constexpr const char* kMathLib = "matlab/MathLibException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kOutOfMemory = "java/lang/OutOfMemoryError";

struct Failure {
    const char* name;
    std::function<void()> thrown;
    // Class and text in each family; the guard's own line numbers read "N".
    const char* analysisClass;
    std::string analysisText;
    const char* matrixClass;
    std::string matrixText;
};

const std::string kFullBadAlloc = "RuntimeError\nException!  File: runtime/mwarray.cpp, Line: 7\n    Out of memory.\n";
const std::string kGuardBadAlloc = "RuntimeError\nException!  File: native/bridge.cpp, Line: N\n    Out of memory.\n";
const std::string kMatrixNoMemory = "no memory for a matrix object";

const std::vector<Failure>& failures() {
    static const std::vector<Failure> all = {
        {"an error of the run-time",
         [] { throw mwRuntimeError("Matrix dimensions must agree.", "runtime/elementwise.cpp", 18); },
         kMathLib, "RuntimeError\nException!  File: runtime/elementwise.cpp, Line: 18\n    Matrix dimensions must agree.\n",
         kIllegalArgument, "Matrix dimensions must agree."},
        {"a refused input",
         [] { throw mwLogicError("handle 0 names no matrix object", "native/jni_call.h", 3, "Pass a live handle."); },
         kMathLib, "LogicError\nException!  File: native/jni_call.h, Line: 3\n    handle 0 names no matrix object\n"
                   "Pass a live handle.\n",
         kIllegalArgument, "handle 0 names no matrix object"},
        {"mwBadAlloc", [] { throw mwBadAlloc("runtime/mwarray.cpp", 7); }, kMathLib, kFullBadAlloc, kOutOfMemory,
         kMatrixNoMemory},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, kMathLib, kGuardBadAlloc, kOutOfMemory, kMatrixNoMemory},
        {"another std::exception", [] { throw std::out_of_range("vector::_M_range_check"); }, kMathLib,
         "RuntimeError\nException!  File: native/bridge.cpp, Line: N\n    vector::_M_range_check\n", kMathLib,
         "RuntimeError\nException!  File: native/bridge.cpp, Line: N\n    vector::_M_range_check\n"},
        {"not an exception class", [] { throw 42; }, kMathLib,
         "RuntimeError\nException!  File: native/bridge.cpp, Line: N\n    Unknown failure in native code.\n", kMathLib,
         "RuntimeError\nException!  File: native/bridge.cpp, Line: N\n    Unknown failure in native code.\n"},
    };
    return all;
}

// The text with the guard's own line numbers as "N".
std::string withoutGuardLines(std::string text) {
    const std::string guard = "File: native/bridge.cpp, Line: ";
    for (std::size_t at = text.find(guard); at != std::string::npos; at = text.find(guard, at)) {
        at += guard.size();
        const std::size_t digits = text.find_first_not_of("0123456789", at);
        text.replace(at, (digits == std::string::npos ? text.size() : digits) - at, "N");
    }
    return text;
}

struct Family {
    const char* name;
    const JavaFailures& failures;
    const char* Failure::*javaClass;
    std::string Failure::*text;
};

const Family kFamilies[] = {
    {"analyses", kAnalysisFailures, &Failure::analysisClass, &Failure::analysisText},
    {"matrix library", kMatrixLibraryFailures, &Failure::matrixClass, &Failure::matrixText},
};

// The guard returns what the body returns, whatever its type, and nothing is
// pending after a body that completes.
TEST(FailureGuard, ABodyThatCompletesReturnsItsValue) {
    for (const Family& family : kFamilies) {
        FakeJni jni;
        EXPECT_EQ(guardedCall(jni.env(), family.failures, [] { return jlong{42}; }), 42) << family.name;
        EXPECT_EQ(guardedCall(jni.env(), family.failures, [] { return jboolean{JNI_TRUE}; }), JNI_TRUE);
        bool ran = false;
        guardedCall(jni.env(), family.failures, [&] { ran = true; });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(jni.pending()) << family.name;
    }
}

TEST(FailureGuard, EachFailureBecomesItsFamilysJavaException) {
    for (const Family& family : kFamilies) {
        for (const Failure& failure : failures()) {
            SCOPED_TRACE(std::string(family.name) + ", " + failure.name);
            FakeJni jni;
            EXPECT_EQ(guardedCall(jni.env(), family.failures, [&]() -> jlong { failure.thrown(); return 1; }), 0);
            EXPECT_EQ(jni.pendingClass(), failure.*family.javaClass);
            EXPECT_EQ(withoutGuardLines(jni.message()), failure.*family.text);
            EXPECT_EQ(jni.thrownWhilePending(), 0);
            EXPECT_EQ(jni.liveLocalRefs(), 0);
            // The other result types: null, false, nothing.
            FakeJni again;
            EXPECT_EQ(guardedCall(again.env(), family.failures, [&]() -> jintArray { failure.thrown(); return nullptr; }),
                      nullptr);
            EXPECT_EQ(guardedCall(again.env(), family.failures, [&]() -> jboolean { failure.thrown(); return JNI_TRUE; }),
                      JNI_FALSE);
            guardedCall(again.env(), family.failures, [&] { failure.thrown(); });
            EXPECT_EQ(again.pendingClass(), failure.*family.javaClass);
        }
    }
}

// With memory exhausted for good, the text of the Java exception cannot be
// built: each family raises its fixed text instead, which needs none.
TEST(FailureGuard, WithNoMemoryLeftTheFamilysFixedTextIsRaised) {
    const std::pair<const Family&, std::pair<const char*, std::string>> expected[] = {
        {kFamilies[0], {kMathLib, kGuardBadAlloc}},
        {kFamilies[1], {kOutOfMemory, kMatrixNoMemory}},
    };
    for (const auto& [family, raised] : expected) {
        FakeJni jni;
        const jlong result = guardedCall(jni.env(), family.failures, []() -> jlong {
            failAllocationsAfter(0);
            throw std::bad_alloc();
        });
        const bool exhausted = allocationFailed();
        failAllocationAfter(-1);
        EXPECT_EQ(result, 0) << family.name;
        EXPECT_TRUE(exhausted) << family.name << ": the text was built without memory";
        EXPECT_EQ(jni.pendingClass(), raised.first) << family.name;
        EXPECT_EQ(withoutGuardLines(jni.message()), raised.second) << family.name;
        EXPECT_EQ(jni.thrownWhilePending(), 0) << family.name;
    }
}

}  // namespace
