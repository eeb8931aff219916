// The native methods of matlab.Quorvex. Each hook list is the analysis module
// followed by every module it reaches, breadth first, the callees of each in
// alphabetical order.
#include "include/quorvex.h"
#include "native/exports.h"
#include "native/jni_call.h"

extern "C" {

// The names mx and stdx are handles of results 2 and 3, and either may be 0 when unwanted; x must
// name a live object. Error texts number the two groups apart: a bad stdx is reported as result
// handle 3, a bad x as input handle 1. The returned handle names a new object that the Java side
// must free.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeAutosc(JNIEnv* env, jclass, jlong mx, jlong stdx, jlong x) {
    return callAnalysis(env, autosc, {QV_HOOKS(autosc)}, mx, stdx, x);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeScaldat(JNIEnv* env, jclass, jlong data, jlong scaling) {
    // No handle here is for a result: scaldat has no pointer parameter, so both are inputs and
    // neither may be 0. The hooks of autosc and mncn run whatever the mode, because scaling is
    // read only inside the analysis.
    return callAnalysis(env, scaldat, {QV_HOOKS(scaldat), QV_HOOKS(autosc), QV_HOOKS(mncn)}, data, scaling);
}

// JNI writes an underscore of a Java method name as _1, so this binds to nativeFda_repre_eig.
// Changing the symbol breaks the lookup when Java first calls the method.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeFda_1repre_1eig(JNIEnv* env, jclass, jlong gm, jlong scores,
                                                                   jlong loads, jlong mscores, jlong corr, jlong data,
                                                                   jlong tree, jlong method) {
    // Every handle is a jlong, so the compiler checks how many are passed but not their order.
    // Swapping scores and loads would still build and would put each matrix in the other's object.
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
    // The handle called unused is still checked and copied like the other inputs. With one result
    // handle it stands at index 3, so passing 0 raises an exception about input handle 3, although
    // pca_model never reads the value.
    return callAnalysis(env, pca_model, {QV_HOOKS(pca_model)}, loads, data, v, unused, lv);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeUnif(JNIEnv* env, jclass, jlong univf, jlong lamda, jlong pvalues,
                                                        jlong data, jlong tree, jlong threshold, jlong cutoff) {
    return callAnalysis(env, unif,
                        {QV_HOOKS(unif), QV_HOOKS(autosc), QV_HOOKS(fcdf), QV_HOOKS(finv), QV_HOOKS(msort),
                         QV_HOOKS(range), QV_HOOKS(distchck), QV_HOOKS(betainv), QV_HOOKS(betacdf), QV_HOOKS(betapdf)},
                        univf, lamda, pvalues, data, tree, threshold, cutoff);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeCval(JNIEnv* env, jclass, jlong determ, jlong genes_cross,
                                                        jlong percentage, jlong data, jlong tree, jlong threshold,
                                                        jlong cutoff, jlong method, jlong num, jlong tn_gene) {
    // A module reached by several paths is listed once, at its first place. For example, mncn
    // comes from cda_svd and follows the whole first level, while autosc already stands there and
    // is not repeated for later callers. A new call inside an analysis means updating the list of
    // each export that reaches it.
    return callAnalysis(env, cval,
                        {QV_HOOKS(cval), QV_HOOKS(autosc), QV_HOOKS(cda_svd), QV_HOOKS(dist), QV_HOOKS(scale),
                         QV_HOOKS(shuffle), QV_HOOKS(unif), QV_HOOKS(mncn), QV_HOOKS(fcdf), QV_HOOKS(finv),
                         QV_HOOKS(msort), QV_HOOKS(range), QV_HOOKS(distchck), QV_HOOKS(betainv),
                         QV_HOOKS(betacdf), QV_HOOKS(betapdf)},
                        determ, genes_cross, percentage, data, tree, threshold, cutoff, method, num, tn_gene);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeRemovelow(JNIEnv* env, jclass, jlong kept_genes, jlong data,
                                                             jlong loads, jlong threshold) {
    return callAnalysis(env, removelow, {QV_HOOKS(removelow)}, kept_genes, data, loads, threshold);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeCalcang(JNIEnv* env, jclass, jlong freq, jlong bin_centers,
                                                           jlong loads, jlong hist_bins, jlong x_pc, jlong y_pc) {
    return callAnalysis(env, calcang, {QV_HOOKS(calcang)}, freq, bin_centers, loads, hist_bins, x_pc, y_pc);
}

JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeChoosebyangle(JNIEnv* env, jclass, jlong kept_genes, jlong data,
                                                                 jlong angles, jlong min_angle, jlong max_angle) {
    // The inputs are copied before the analysis starts, so the values it works on are those the
    // handles had on entry.
    return callAnalysis(env, choosebyangle, {QV_HOOKS(choosebyangle)}, kept_genes, data, angles, min_angle,
                        max_angle);
}

}  // extern "C"
