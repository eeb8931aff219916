// Test support for the Java tests: reaches into the run-time's heap of matrix
// objects, which the Java API does not expose.
#include <jni.h>

#include <cstdint>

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

}  // extern "C"
