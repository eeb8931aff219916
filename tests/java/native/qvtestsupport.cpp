// Test support for the Java tests: reaches into the run-time's heap of matrix
// objects, which the Java API does not expose.
#include <jni.h>

#include <cstdint>
#include <vector>

#include "runtime/mwarray.h"
#include "runtime/testing.h"

extern "C" {

JNIEXPORT void JNICALL Java_QvTestSupport_failNextMallocs(JNIEnv*, jclass, jint count) { mclFailNextMallocs(count); }

JNIEXPORT jlong JNICALL Java_QvTestSupport_heapArrayCount(JNIEnv*, jclass) {
    return static_cast<jlong>(mclHeapArrayCount());
}

// A new matrix object holding the uninitialised value (0 when out of memory).
JNIEXPORT jlong JNICALL Java_QvTestSupport_newUninitialized(JNIEnv*, jclass) {
    return static_cast<jlong>(mclHandleOf(new mwArray(mwArray::uninitialized())));
}

// A new matrix object of zeros of the given dimensions, which only native code
// can make when one exceeds a jint (an empty 0 x 2^32); 0 when the run-time
// refuses them or memory is exhausted.
JNIEXPORT jlong JNICALL Java_QvTestSupport_newZeros(JNIEnv* env, jclass, jlongArray dims) {
    const jsize nd = env->GetArrayLength(dims);
    std::vector<jlong> d(static_cast<std::size_t>(nd));
    env->GetLongArrayRegion(dims, 0, nd, d.data());
    try {
        return static_cast<jlong>(mclHandleOf(new mwArray(mwArray::zeros(mwDims(d.begin(), d.end())))));
    } catch (...) {
        return 0;  // no C++ exception may cross into the JVM
    }
}

}  // extern "C"
