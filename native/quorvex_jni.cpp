// The native methods of matlab.Quorvex.
#include "include/quorvex.h"
#include "native/jni_call.h"

extern "C" {

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeAutosc(JNIEnv* env, jclass, jlong mx, jlong stdx, jlong x) {
    return callAnalysis(env, autosc, {QV_HOOKS(autosc)}, mx, stdx, x);
}

}  // extern "C"
