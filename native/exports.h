// The native methods of matlab.Quorvex and matlab.Tolvane, as the virtual
// machine binds them by name. Each takes the handles of the objects for its
// results 2..M (0 when a result is not wanted), then the handles of its
// inputs, and returns the handle of a new object holding result 1.
#pragma once

#include <jni.h>

extern "C" {

// The virtual machine looks these functions up by name, and the short names used here encode no
// parameter types. A parameter added or reordered must therefore be changed in the Java
// declaration too, or handles arrive in the wrong places.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeAutosc(JNIEnv* env, jclass, jlong mx, jlong stdx, jlong x);
// There is no result beyond the first, so both handles are inputs.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeScaldat(JNIEnv* env, jclass, jlong data, jlong scaling);
// In a bound name "_1" stands for an underscore, so this is nativeFda_repre_eig in Java. The first
// five handles, gm to corr, receive results; data, tree and method are inputs.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeFda_1repre_1eig(JNIEnv* env, jclass, jlong gm, jlong scores,
                                                                   jlong loads, jlong mscores, jlong corr, jlong data,
                                                                   jlong tree, jlong method);
// Here loads and mscores are inputs, though nativeFda_1repre_1eig writes to handles of the same
// names; only tscores receives a result. As every handle is a jlong, the compiler cannot catch a
// swap.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeFda_1pred(JNIEnv* env, jclass, jlong tscores, jlong data,
                                                             jlong loads, jlong mscores, jlong discrim,
                                                             jlong tnd_genes, jlong test_data);
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeBasic_1pca(JNIEnv* env, jclass, jlong v, jlong s, jlong mescl,
                                                              jlong data);
// The v filled by nativeBasic_1pca is an input here, and loads is the one result handle.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativePca_1model(JNIEnv* env, jclass, jlong loads, jlong data, jlong v,
                                                              jlong unused, jlong lv);
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeUnif(JNIEnv* env, jclass, jlong univf, jlong lamda, jlong pvalues,
                                                        jlong data, jlong tree, jlong threshold, jlong cutoff);
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeCval(JNIEnv* env, jclass, jlong determ, jlong genes_cross,
                                                        jlong percentage, jlong data, jlong tree, jlong threshold,
                                                        jlong cutoff, jlong method, jlong num, jlong tn_gene);
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeRemovelow(JNIEnv* env, jclass, jlong kept_genes, jlong data,
                                                             jlong loads, jlong threshold);
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeCalcang(JNIEnv* env, jclass, jlong freq, jlong bin_centers,
                                                           jlong loads, jlong hist_bins, jlong x_pc, jlong y_pc);
// Takes as angles what nativeCalcang returns as its result 1; kept_genes alone is written.
JNIEXPORT jlong JNICALL Java_matlab_Quorvex_nativeChoosebyangle(JNIEnv* env, jclass, jlong kept_genes, jlong data,
                                                                 jlong angles, jlong min_angle, jlong max_angle);

// Whether the passes settled is told only through iflag: with 0 passed for it, a basis cut short
// by the pass limit looks like any other.
JNIEXPORT jlong JNICALL Java_matlab_Tolvane_nativeMinimalSet(JNIEnv* env, jclass, jlong iflag, jlong S);

}  // extern "C"
