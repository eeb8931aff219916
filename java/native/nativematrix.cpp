// The native part of matlab.NativeMatrix: the heap matrix objects behind handles.
#include <jni.h>

#include <new>
#include <vector>

#include "native/jni_call.h"
#include "runtime/handlers.h"
#include "runtime/mwarray.h"

namespace {

// A namespace-scope object, so its constructor has run before any method of this unit touches a
// matrix object.
mwLibraryInitBuiltins library;

void throwIllegalArgument(JNIEnv* env, const char* message) {
    throwJavaException(env, "java/lang/IllegalArgumentException", message);
}

// The object behind a handle, or null with IllegalArgumentException pending.
// A handle whose object was freed is refused even when its address holds a
// newer object: that object belongs to another handle.
mwArray* liveObject(JNIEnv* env, jlong h) {
    // Null comes back for handle 0 as well as for a stale handle; the test of h below only picks
    // the message. A caller that gets null must return at once, since the Java exception is
    // already pending.
    mwArray* object = arrayOfHandle(h);
    if (!object) {
        throwIllegalArgument(env, h == 0 ? "handle 0 names no matrix object"
                                         : "the handle names no live matrix object (never made, or already freed)");
        return nullptr;
    }
    return object;
}

// Nothing here keeps the pointer: the heap object lives until its handle is passed to nFree, so a
// handle dropped on the Java side leaks the matrix.
jlong newObject(JNIEnv* env, const mwArray& value) {
    mwArray* object = new mwArray(value);
    if (!object) throwJavaException(env, "java/lang/OutOfMemoryError", "no memory for a matrix object");
    return handleOfArray(object);
}

}  // namespace

extern "C" {

// The data are in column-major order: with dims {2, 3} and six values, data[1] is row 2, column 1
// and data[2] is row 1, column 2. Both Java arrays are copied, so later changes to them do not
// reach the matrix.
JNIEXPORT jlong JNICALL Java_matlab_NativeMatrix_nCreate(JNIEnv* env, jclass, jintArray dims, jdoubleArray data) {
    // The process lock is held for the whole call, here and in the methods below, so no other
    // thread can free an object between the lookup of its handle and its use.
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    try {
        jsize nd = env->GetArrayLength(dims), n = env->GetArrayLength(data);
        std::vector<jint> d(static_cast<std::size_t>(nd));
        env->GetIntArrayRegion(dims, 0, nd, d.data());
        mwDims shape(d.begin(), d.end());
        std::vector<double> values(static_cast<std::size_t>(n));
        env->GetDoubleArrayRegion(data, 0, n, values.data());
        // The vector is moved from here and must not be read afterwards.
        return newObject(env, mwArray::fromColumnMajor(shape, std::move(values)));
    } catch (const mwException& e) {
        // A C++ exception must not unwind into the virtual machine, so failures while building the
        // matrix are turned into Java exceptions here.
        throwIllegalArgument(env, e.message());
    } catch (const std::bad_alloc&) {
        throwJavaException(env, "java/lang/OutOfMemoryError", "no memory for a matrix object");
    }
    // Reached only after a catch block; Java sees the pending exception and never this 0.
    return 0;
}

JNIEXPORT jlong JNICALL Java_matlab_NativeMatrix_nEmpty(JNIEnv* env, jclass) {
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    return newObject(env, mwArray());
}

JNIEXPORT jintArray JNICALL Java_matlab_NativeMatrix_nDims(JNIEnv* env, jclass, jlong h) {
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    mwArray* object = liveObject(env, h);
    if (!object) return nullptr;
    // One element at a time: no C++ allocation, which could throw into the
    // virtual machine when memory is exhausted.
    const mwDims& dims = object->dims();
    jintArray out = env->NewIntArray(static_cast<jsize>(dims.size()));
    // A failed NewIntArray gives null with its own error pending, so out is tested before each
    // step and null is returned.
    for (std::size_t k = 0; out && k < dims.size(); ++k) {
        const jint d = static_cast<jint>(dims[k]);
        env->SetIntArrayRegion(out, static_cast<jsize>(k), 1, &d);
    }
    return out;
}

JNIEXPORT jdoubleArray JNICALL Java_matlab_NativeMatrix_nData(JNIEnv* env, jclass, jlong h) {
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    mwArray* object = liveObject(env, h);
    if (!object) return nullptr;
    // Checked before the narrowing cast, because Java array lengths are 32-bit signed: a 65536 x
    // 32768 matrix has 2147483648 elements, one more than INT32_MAX.
    if (object->numel() > static_cast<std::size_t>(INT32_MAX)) {
        throwIllegalArgument(env, "the matrix holds more elements than a Java array can");
        return nullptr;
    }
    jsize n = static_cast<jsize>(object->numel());
    jdoubleArray out = env->NewDoubleArray(n);
    if (out) env->SetDoubleArrayRegion(out, 0, n, object->data());
    return out;
}

JNIEXPORT jboolean JNICALL Java_matlab_NativeMatrix_nIsUninitialized(JNIEnv* env, jclass, jlong h) {
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    mwArray* object = liveObject(env, h);
    // A dead handle also yields JNI_FALSE, but with the exception from liveObject pending.
    return object && object->isUninitialized() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_matlab_NativeMatrix_nFree(JNIEnv* env, jclass, jlong h) {
    std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
    // A second free of the same handle finds no live object and raises IllegalArgumentException
    // instead of deleting twice.
    if (mwArray* object = liveObject(env, h)) delete object;
}

}  // extern "C"
