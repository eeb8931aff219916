// The native methods of matlab.Quorvex for data preparation.
#include "include/quorvex.h"
#include "native/jni_call.h"

extern "C" {

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeScaldat(JNIEnv* env, jclass, jlong data, jlong scaling) {
    return callAnalysis(env, scaldat, {QV_HOOKS(scaldat), QV_HOOKS(autosc), QV_HOOKS(mncn)}, data, scaling);
}

}  // extern "C"
