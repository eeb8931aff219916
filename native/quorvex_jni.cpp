// The native methods of matlab.Quorvex. Each hook list is the analysis module
// followed by every module it reaches, breadth first, the callees of each in
// alphabetical order.
#include "include/quorvex.h"
#include "native/jni_call.h"

extern "C" {

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeAutosc(JNIEnv* env, jclass, jlong mx, jlong stdx, jlong x) {
    return callAnalysis(env, autosc, {QV_HOOKS(autosc)}, mx, stdx, x);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeScaldat(JNIEnv* env, jclass, jlong data, jlong scaling) {
    return callAnalysis(env, scaldat, {QV_HOOKS(scaldat), QV_HOOKS(autosc), QV_HOOKS(mncn)}, data, scaling);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeFda_1repre_1eig(JNIEnv* env, jclass, jlong gm, jlong scores,
                                                                   jlong loads, jlong mscores, jlong corr, jlong data,
                                                                   jlong tree, jlong method) {
    return callAnalysis(env, fda_repre_eig, {QV_HOOKS(fda_repre_eig), QV_HOOKS(mncn), QV_HOOKS(msort)}, gm, scores,
                        loads, mscores, corr, data, tree, method);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeFda_1pred(JNIEnv* env, jclass, jlong tscores, jlong data,
                                                             jlong loads, jlong mscores, jlong discrim,
                                                             jlong tnd_genes, jlong test_data) {
    return callAnalysis(env, fda_pred, {QV_HOOKS(fda_pred), QV_HOOKS(dist)}, tscores, data, loads, mscores, discrim,
                        tnd_genes, test_data);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeBasic_1pca(JNIEnv* env, jclass, jlong v, jlong s, jlong mescl,
                                                              jlong data) {
    return callAnalysis(env, basic_pca, {QV_HOOKS(basic_pca)}, v, s, mescl, data);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativePca_1model(JNIEnv* env, jclass, jlong loads, jlong data, jlong v,
                                                              jlong unused, jlong lv) {
    return callAnalysis(env, pca_model, {QV_HOOKS(pca_model)}, loads, data, v, unused, lv);
}

}  // extern "C"
