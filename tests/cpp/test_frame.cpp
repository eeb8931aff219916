// The module frame: requested-result counts, exit checks, results handed back
// to the caller, guarded reads of variables, and the native call sequence
// around an analysis function.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "include/frame.h"
#include "native/jni_call.h"
#include "runtime/testing.h"
#include "tests/cpp/matrix_testing.h"

namespace {

// ---- test-only modules ------------------------------------------------------
// They hold no library object: the libraries linked into the test start the
// run-time.

const mwArray one(1.0);
const mwArray three(3.0);

// What `probe` assigns, and whether it fails after computing everything.
struct Script {
    // The members are filled by position: r1, r2, r3, then fail. A switch set to false leaves that
    // result unassigned, which is different from assigning it an empty array.
    bool r1 = true, r2 = true, r3 = true, fail = false;
};
// Settings and observations pass between a test and probe through these globals, because probe
// takes only its array arguments. Script is set before the call; seenNargout and trace are read
// after it.
Script script;
int seenNargout = 0;
std::string trace;

// [r1, r2, r3] = probe(a): r1 = a + 1, r2 = a (sharing a's storage), r3 = a + 3.
mwArray probe(mwArray* r2_out, mwArray* r3_out, mwArray a_in) {
    // Result 1 is the return value, so only results 2 and 3 have addresses here, null when the
    // caller does not want them. The names listed are the ones the exit warnings print.
    Frame<3> f("probe", {"r1", "r2", "r3"}, {r2_out, r3_out});
    Var &r1 = f.result(1), &r2 = f.result(2), &r3 = f.result(3);
    Var a("a", a_in);
    // Recorded before anything is assigned or thrown, so the count is known whatever the script
    // does afterwards.
    seenNargout = f.nargout();
    trace += "probe ";
    if (script.r1) r1 = a + one;
    if (script.r2) r2 = a;
    if (script.r3) r3 = a + three;
    // Thrown when the selected results already sit in the frame but before finish() runs, so a
    // test can see that computed values do not leak out to the caller.
    if (script.fail) mclError("The probe failed.");
    return f.finish();
}

// out = relay(a): asks probe for r2 into its variable `got`, then reads it.
mwArray relay(mwArray a_in) {
    Frame<1> f("relay", {"out"}, {});
    Var& out = f.result(1);
    Var a("a", a_in), got("got"), first("first");
    // Passing the address of got and null for r3 makes the requested count 2, so probe checks r1
    // and r2 on exit. If r2 was left unassigned, got comes back uninitialised.
    first = probe(got.addr(), nullptr, a);
    // This read is the one that warns when got is uninitialised; size then sees an empty value and
    // gives [0 0].
    out = size(got);
    return f.finish();
}

// y = scribble(x): writes into its own input.
mwArray scribble(mwArray x_in) {
    Frame<1> f("scribble", {"y"}, {});
    Var& y = f.result(1);
    Var x("x", x_in);
    // The write goes through the variable, not the caller's array: for [1 2 3] y becomes [1 99 3]
    // while the caller still holds [1 2 3].
    x(mwArray(2.0)) = 99.0;
    y = x;
    return f.finish();
}

// ---- helpers ------------------------------------------------------------------

std::string unassigned(const char* output, const char* function = "probe") {
    // The expected text is compared exactly, newline included, so warnings for several results are
    // joined in the order of their positions.
    return std::string("Warning: Output argument '") + output + "' was not assigned during the call to '" + function +
           "'.\n";
}

std::string uninitRead(const char* variable) {
    return std::string("Warning: Variable '") + variable + "' is used before it is assigned a value.\n";
}

// The globals outlive each test, so they are reset here. A test that calls probe outside this
// fixture would inherit the script and trace of whichever test ran before it.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = Script{};
        seenNargout = 0;
        trace.clear();
    }
};

// ---- requested results and exit checks -------------------------------------

TEST_F(FrameTest, CountAndExitChecksGoByPosition) {
    const Script all{}, none{false, false, false, false};
    const Script noR1{false, true, true, false}, noR3{true, true, false, false};
    struct Case {
        const char* name;
        bool want2, want3;
        Script script;
        int nargout;
        std::string output;
    };
    // The expected count is 1 plus the number of addresses given, not the position of the last
    // one. Asking for result 3 alone therefore gives 2, and the exit checks cover r1 and r2: an
    // unrequested r2 can warn while the requested r3 stays silent.
    const Case cases[] = {
        {"no address: result 1 only", false, false, all, 1, ""},
        {"no address, nothing assigned: checks cover result 1 alone", false, false, none, 1, unassigned("r1")},
        {"result 1 unassigned reaches the caller uninitialised", false, false, noR1, 1, unassigned("r1")},
        {"only result 3 asked for", false, true, all, 2, ""},
        {"only result 3, nothing assigned: checks cover 1 and 2", false, true, none, 2,
         unassigned("r1") + unassigned("r2")},
        {"only result 3, left unassigned: past the count, no warning", false, true, noR3, 2, ""},
        {"only result 2, nothing assigned", true, false, none, 2, unassigned("r1") + unassigned("r2")},
        {"every result, nothing assigned", true, true, none, 3,
         unassigned("r1") + unassigned("r2") + unassigned("r3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = c.script;
        // Made anew for each case, so that its use count starts at 1 and the count at the end of
        // the pass shows only what the call left behind.
        const mwArray input = mwArray::row({1, 2});
        // The value -1 cannot come from probe with this input, so an untouched object is told
        // apart from one that was written.
        mwArray b(-1.0), c3(-1.0);
        testing::internal::CaptureStdout();
        mwArray r1 = probe(c.want2 ? &b : nullptr, c.want3 ? &c3 : nullptr, input);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(seenNargout, c.nargout);

        // Result 1 is checked in every case, since it is returned whether or not any address is
        // given: [1 2] + 1 is [2 3].
        EXPECT_TRUE(Same(r1, c.script.r1 ? mwArray::row({2, 3}) : mwArray::uninitialized()));
        if (!c.want2) {
            EXPECT_TRUE(Same(b, mwArray(-1.0)));
        } else if (c.script.r2) {
            // r2 = a copies no elements, and handing the result back keeps that sharing. Equal
            // values alone would not show it.
            EXPECT_TRUE(b.sharesWith(input));
        } else {
            EXPECT_TRUE(b.isUninitialized()) << "an unassigned result leaves the object uninitialised, not empty";
        }
        if (c.want3) {
            // The requested r3 is handed over even when it is past the checked count: left
            // unassigned, it replaces the -1 with an uninitialised value, without a warning.
            EXPECT_TRUE(Same(c3, c.script.r3 ? mwArray::row({4, 5}) : mwArray::uninitialized()));
        }
        // Every holder is gone, the unrequested result 2 among them: the input
        // is held by the caller and by a requested r2 only.
        EXPECT_EQ(mclUseCount(input), 1 + (c.want2 && c.script.r2 ? 1 : 0));
    }
}

TEST_F(FrameTest, FailureLeavesTheCallersObjectsAsTheyWere) {
    script.fail = true;  // after every result has been computed
    const mwArray input = mwArray::row({1, 2});
    mwArray b(-1.0), c("old");
    // These copies share storage with b and c, so the sharing checks below detect even a
    // replacement by an equal value.
    const mwArray b0 = b, c0 = c;
    testing::internal::CaptureStdout();
    EXPECT_THROW(probe(&b, &c, input), mwRuntimeError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no exit checks on the error path";
    EXPECT_TRUE(b.sharesWith(b0));
    EXPECT_TRUE(c.sharesWith(c0));
    EXPECT_EQ(mclUseCount(input), 1) << "every holder and variable of the call is released";
}

TEST_F(FrameTest, UninitialisedResultIsReadInTheCallingModuleAsEmpty) {
    // Two warnings follow in order: probe's exit check names r2, then relay's own read names got.
    // The same missing value is reported once on each side of the call.
    script.r2 = false;
    testing::internal::CaptureStdout();
    mwArray out = relay(mwArray::row({1, 2}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), unassigned("r2") + uninitRead("got"));
    EXPECT_TRUE(Same(out, mwArray::row({0, 0})));
}

TEST_F(FrameTest, InputsReachTheModuleAsValues) {
    const mwArray x = mwArray::row({1, 2, 3});
    mwArray y = scribble(x);
    EXPECT_EQ(values(x), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(y), (std::vector<double>{1, 99, 3}));
}

// ---- guarded reads ---------------------------------------------------------

TEST(GuardedRead, EachFormOfReadOfAnUninitialisedVariable) {
    struct Case {
        const char* form;
        std::function<mwArray(Var&)> read;
        mwArray uses;
    };
    // Operand and indexed reads put the empty matrix in place of the missing value; only the plain
    // copy passes the uninitialised state on.
    const Case cases[] = {
        {"operand: the value", [](Var& u) -> mwArray { return u; }, mwArray()},
        {"operand: an argument, size(u)", [](Var& u) { return size(u); }, mwArray::row({0, 0})},
        {"indexed: u(1)", [](Var& u) -> mwArray { return u(one); }, mwArray()},
        {"indexed: u(1, :)", [](Var& u) -> mwArray { return u(one, colon()); }, mwArray()},
        {"whole: a plain copy t = u",
         [](Var& u) {
             Var t("t");
             t = u;
             // raw() takes the value without a guard, so the single warning expected below is the
             // one for u, not a second one for t.
             return t.raw();
         },
         mwArray::uninitialized()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        Var u("u");
        testing::internal::CaptureStdout();
        mwArray used = c.read(u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), uninitRead("u"));
        EXPECT_TRUE(Same(used, c.uses));
        EXPECT_TRUE(u.isUninitialized()) << "a read never assigns the variable";
    }
}

// Three reads, one as operand, one indexed and one whole, must give three warnings: the first does
// not silence the later ones. After the assignment the same variable reads without output.
TEST(GuardedRead, EveryReadWarnsAnewUntilTheVariableIsAssigned) {
    Var u("data");
    testing::internal::CaptureStdout();
    mwArray a = u;
    mwArray b = u(one);
    mwArray c = u.whole();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), uninitRead("data") + uninitRead("data") + uninitRead("data"));

    const mwArray value = mwArray::row({4, 5});
    u = value;
    testing::internal::CaptureStdout();
    mwArray d = u;
    mwArray e = u(mwArray(2.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(d.sharesWith(value));
    EXPECT_TRUE(Same(e, mwArray(5.0)));
}

// ---- the native call sequence --------------------------------------------------
// On its success path the sequence does not touch the JNIEnv, so it runs here
// without a virtual machine; its exception path is tested through the JVM.

void initA() { trace += "initA "; }
void termA() { trace += "termA "; }
void initB() { trace += "initB "; }
void termB() { trace += "termB "; }

TEST_F(FrameTest, CallSequenceRunsHooksInListOrderAndReturnsANewObject) {
    mwArray* x = new mwArray(mwArray::row({1, 2}));
    mwArray* b = new mwArray(-1.0);
    // Counted after x and b exist, so the rise of exactly one checked below is the returned object
    // alone.
    const std::size_t live = mclHeapArrayCount();
    // A zero handle stands for a result not asked for: b is given and r3 is not, which makes the
    // count 2.
    jlong h = callAnalysis(nullptr, probe, {ModuleHooks{initA, termA}, ModuleHooks{initB, termB}},
                           handleOfArray(b), jlong{0}, handleOfArray(x));
    EXPECT_EQ(trace, "initA initB probe termA termB ") << "exit hooks in the entry order, not reversed";
    EXPECT_EQ(seenNargout, 2);
    mwArray* result = arrayOfHandle(h);
    ASSERT_TRUE(mclIsHeapArray(result));
    EXPECT_EQ(mclHeapArrayCount(), live + 1);
    EXPECT_TRUE(Same(*result, mwArray::row({2, 3})));
    EXPECT_EQ(mclUseCount(*result), 1) << "the local and the returned value are released";
    EXPECT_TRUE(b->sharesWith(*x));
    EXPECT_TRUE(Same(*x, mwArray::row({1, 2})));
    // r2 = a makes b share x's storage, which accounts for the second holder. A third would mean
    // that the call kept its copy of the input.
    EXPECT_EQ(mclUseCount(*x), 2) << "the input copy is released: x and b hold the value";
    // The returned object belongs to the caller, like the two made here, and each is deleted once.
    delete result;
    delete b;
    delete x;
}

TEST_F(FrameTest, CallSequenceHandsBackAnUninitialisedResult1AsItIs) {
    script.r1 = false;
    mwArray* x = new mwArray(mwArray::row({1, 2}));
    testing::internal::CaptureStdout();
    // An empty hook list is accepted, and with both result handles zero only result 1 is counted
    // and checked.
    jlong h = callAnalysis(nullptr, probe, {}, jlong{0}, jlong{0}, handleOfArray(x));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), unassigned("r1"));
    EXPECT_EQ(seenNargout, 1);
    mwArray* result = arrayOfHandle(h);
    ASSERT_TRUE(mclIsHeapArray(result));
    EXPECT_TRUE(result->isUninitialized()) << "not replaced by the empty matrix";
    delete result;
    delete x;
}

}  // namespace
