// The native method of matlab.Tolvane. MinimalSet reaches no other module, so
// its hooks are the whole hook list.
#include "include/tolvane.h"
#include "native/exports.h"
#include "native/jni_call.h"

namespace {
// The library object of the native unit: constructed before MinimalSet's
// (this source is linked first), it starts the run-time for Tolvane.
mwLibraryInitBuiltins library;
}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_matlab_Tolvane_nativeMinimalSet(JNIEnv* env, jclass, jlong iflag, jlong S) {
    return callAnalysis(env, MinimalSet, {QV_HOOKS(MinimalSet)}, iflag, S);
}

}  // extern "C"
