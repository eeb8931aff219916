// The native part of matlab.NativeMatrix: the heap matrix objects behind handles.
//
// Every method runs in the native methods' guard (guardedCall) with the
// failures of the matrix library (kMatrixLibraryFailures): a refused handle
// or shape is thrown here as mwLogicError and reaches Java as
// IllegalArgumentException with its message, exhausted memory as
// OutOfMemoryError, and any other C++ exception as matlab.MathLibException.
// A JNI call that fails leaves its own Java exception pending, and the
// method returns at once.
#include <jni.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "native/jni_call.h"
#include "runtime/handlers.h"
#include "runtime/mwarray.h"

namespace {

// A namespace-scope object, so its constructor has run before any method of this unit touches a
// matrix object.
mwLibraryInitBuiltins library;

// The object behind a handle. A handle whose object was freed is refused even
// when its address holds a newer object: that object belongs to another handle.
mwArray& liveObject(jlong h) {
    if (mwArray* object = arrayOfHandle(h)) return *object;
    throw mwLogicError(h == 0 ? "handle 0 names no matrix object"
                              : "the handle names no live matrix object (never made, or already freed)");
}

jlong newObject(const mwArray& value) {
    mwArray* object = new mwArray(value);  // null when memory is exhausted
    if (!object) throw std::bad_alloc();
    return handleOfArray(object);
}

template <class Body>
auto guarded(JNIEnv* env, Body&& body) noexcept {
    return guardedCall(env, kMatrixLibraryFailures, std::forward<Body>(body));
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_matlab_NativeMatrix_nCreate(JNIEnv* env, jclass, jintArray dims, jdoubleArray data) {
    return guarded(env, [&]() -> jlong {
        jsize nd = env->GetArrayLength(dims), n = env->GetArrayLength(data);
        std::vector<jint> d(static_cast<std::size_t>(nd));
        env->GetIntArrayRegion(dims, 0, nd, d.data());
        mwDims shape(d.begin(), d.end());
        std::vector<double> values(static_cast<std::size_t>(n));
        env->GetDoubleArrayRegion(data, 0, n, values.data());
        return newObject(mwArray::fromColumnMajor(shape, std::move(values)));
    });
}

JNIEXPORT jlong JNICALL Java_matlab_NativeMatrix_nEmpty(JNIEnv* env, jclass) {
    return guarded(env, [] { return newObject(mwArray()); });
}

JNIEXPORT jintArray JNICALL Java_matlab_NativeMatrix_nDims(JNIEnv* env, jclass, jlong h) {
    return guarded(env, [&]() -> jintArray {
        // One element at a time: the copy needs no memory beyond the Java array.
        // An empty matrix may have a dimension beyond a jint (0 x 2^32, made
        // by native code); it is refused whole rather than read truncated.
        const mwDims& dims = liveObject(h).dims();
        for (std::size_t d : dims)
            if (d > static_cast<std::size_t>(INT32_MAX))
                throw mwLogicError("the matrix has a dimension larger than a Java int can hold");
        jintArray out = env->NewIntArray(static_cast<jsize>(dims.size()));
        for (std::size_t k = 0; out && k < dims.size(); ++k) {
            const jint d = static_cast<jint>(dims[k]);
            env->SetIntArrayRegion(out, static_cast<jsize>(k), 1, &d);
        }
        return out;
    });
}

JNIEXPORT jdoubleArray JNICALL Java_matlab_NativeMatrix_nData(JNIEnv* env, jclass, jlong h) {
    return guarded(env, [&]() -> jdoubleArray {
        const mwArray& object = liveObject(h);
        if (object.numel() > static_cast<std::size_t>(INT32_MAX))
            throw mwLogicError("the matrix holds more elements than a Java array can");
        jsize n = static_cast<jsize>(object.numel());
        jdoubleArray out = env->NewDoubleArray(n);
        if (out) env->SetDoubleArrayRegion(out, 0, n, object.data());
        return out;
    });
}

JNIEXPORT jboolean JNICALL Java_matlab_NativeMatrix_nIsUninitialized(JNIEnv* env, jclass, jlong h) {
    return guarded(env, [&]() -> jboolean { return liveObject(h).isUninitialized() ? JNI_TRUE : JNI_FALSE; });
}

JNIEXPORT void JNICALL Java_matlab_NativeMatrix_nFree(JNIEnv* env, jclass, jlong h) {
    guarded(env, [&] { delete &liveObject(h); });
}

}  // extern "C"
