// Tolvane and Quorvex loaded and unloaded in one process. Each counts only its
// own library objects and starts the run-time when it loads; the run-time stays
// up while either is loaded. This test links the run-time alone, so the two
// libraries come and go with dlopen and dlclose.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdint>
#include <string>

#include "runtime/handlers.h"
#include "runtime/mwarray.h"
#include "tests/cpp/matrix_testing.h"

namespace {

using MinimalSetExport = jlong (*)(JNIEnv*, jclass, jlong, jlong);
using AutoscExport = jlong (*)(JNIEnv*, jclass, jlong, jlong, jlong);

void* load(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return library;
}

// dlopen reports whether a library is still in the process.
bool loaded(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

jlong handle(const mwArray& value) { return static_cast<jlong>(mclHandleOf(new mwArray(value))); }
mwArray* object(jlong h) { return mclArrayOfHandle(static_cast<std::uint64_t>(h)); }

// The native methods as the virtual machine calls them. The JNIEnv pointer is
// used only on the failure path, which these calls do not take.
void expectMinimalSetWorks(void* tolvane) {
    auto call = reinterpret_cast<MinimalSetExport>(dlsym(tolvane, "Java_matlab_Tolvane_nativeMinimalSet"));
    ASSERT_NE(call, nullptr);
    const jlong S = handle(mwArray::matrix({{1, -1, 0, 0}, {0, 1, -1, -1}})), iflag = handle(mwArray());
    const jlong A = call(nullptr, nullptr, iflag, S);
    ASSERT_NE(A, 0);
    EXPECT_TRUE(Same(*object(A), mwArray::matrix({{0, 0, 1, -1}, {1, 1, 0, 1}})));
    EXPECT_TRUE(Same(*object(iflag), mwArray(1.0)));
    for (jlong h : {S, iflag, A}) delete object(h);
}

void expectAutoscWorks(void* quorvex) {
    auto call = reinterpret_cast<AutoscExport>(dlsym(quorvex, "Java_matlab_Quorvex_nativeAutosc"));
    ASSERT_NE(call, nullptr);
    const jlong x = handle(mwArray::row({1, 2, 3}));
    const jlong ax = call(nullptr, nullptr, 0, 0, x);
    ASSERT_NE(ax, 0);
    EXPECT_TRUE(Same(*object(ax), mwArray::row({-1, 0, 1})));
    for (jlong h : {x, ax}) delete object(h);
}

TEST(LibraryObjects, EachLibraryStartsAndStopsTheRunTimeForItself) {
    ASSERT_FALSE(mclIsInitialized()) << "nothing but the run-time is loaded yet";

    // Tolvane alone.
    void* tolvane = load(TOLVANE_LIBRARY);
    EXPECT_TRUE(mclIsInitialized());
    expectMinimalSetWorks(tolvane);
    dlclose(tolvane);
    EXPECT_FALSE(loaded(TOLVANE_LIBRARY));
    EXPECT_FALSE(mclIsInitialized());

    // Both, then Tolvane goes: Quorvex keeps the run-time.
    tolvane = load(TOLVANE_LIBRARY);
    void* quorvex = load(QUORVEX_LIBRARY);
    dlclose(tolvane);
    EXPECT_FALSE(loaded(TOLVANE_LIBRARY));
    EXPECT_TRUE(mclIsInitialized());
    expectAutoscWorks(quorvex);

    // Both again, then Quorvex goes: Tolvane keeps it.
    tolvane = load(TOLVANE_LIBRARY);
    dlclose(quorvex);
    EXPECT_FALSE(loaded(QUORVEX_LIBRARY));
    EXPECT_TRUE(mclIsInitialized());
    expectMinimalSetWorks(tolvane);

    dlclose(tolvane);
    EXPECT_FALSE(mclIsInitialized());
}

}  // namespace
