// Every native method of Quorvex and Tolvane, and every other analysis
// function run through the same call sequence, as one table: a name, the
// number of result handles (results 2..M) and input handles, and a call that
// takes the handles in that order.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "include/quorvex.h"
#include "native/exports.h"
#include "native/jni_call.h"
#include "runtime/handlers.h"
#include "runtime/ops.h"

struct NativeMethod {
    std::string name;
    std::size_t results, inputs;
    std::function<jlong(JNIEnv*, const std::vector<jlong>&)> call;
    std::vector<mwArray> valid;  // a set of inputs on which the call completes (exports only)
};

namespace native_methods_detail {

template <class... H, std::size_t... K>
jlong callExport(jlong (*method)(JNIEnv*, jclass, H...), JNIEnv* env, const std::vector<jlong>& h,
                 std::index_sequence<K...>) {
    return method(env, nullptr, h.at(K)...);
}

template <class... P, std::size_t... K>
jlong callModule(mwArray (*analysis)(P...), ModuleHooks hooks, JNIEnv* env, const std::vector<jlong>& h,
                 std::index_sequence<K...>) {
    return callAnalysis(env, analysis, {hooks}, h.at(K)...);
}

}  // namespace native_methods_detail

// An export as the virtual machine calls it.
template <class... H>
NativeMethod exportedMethod(const char* name, std::size_t results, jlong (*method)(JNIEnv*, jclass, H...),
                            std::vector<mwArray> valid) {
    return {name, results, sizeof...(H) - results,
            [method](JNIEnv* env, const std::vector<jlong>& h) {
                return native_methods_detail::callExport(method, env, h, std::index_sequence_for<H...>{});
            },
            std::move(valid)};
}

// An analysis function that no export runs, through the exports' call sequence.
template <class... P>
NativeMethod moduleMethod(const char* name, mwArray (*analysis)(P...), ModuleHooks hooks) {
    constexpr std::size_t R = jnicall::resultCount<P...>();
    return {name, R, sizeof...(P) - R,
            [analysis, hooks](JNIEnv* env, const std::vector<jlong>& h) {
                return native_methods_detail::callModule(analysis, hooks, env, h, std::index_sequence_for<P...>{});
            },
            {}};
}

// The twelve native methods of the two libraries, each with small inputs on
// which it completes: six samples of two classes that three of four genes
// tell apart, and a network of two metabolites and four reactions.
inline const std::vector<NativeMethod>& exportedMethods() {
    using M = mwArray;
    static const M data = M::matrix({{1.0, 5, 0.3, 2}, {1.2, 4, 0.1, 9}, {0.9, 6, 0.2, 4},
                                     {3.1, 1, 0.9, 3}, {2.8, 2, 1.1, 7}, {3.3, 0, 1.0, 5}});
    static const M tree = M::row({1, 1, 1, 2, 2, 2});
    static const M loads = M::matrix({{0.5, 0.1}, {-0.2, 0.7}, {0.05, -0.6}, {0.8, 0.02}});
    static const std::vector<NativeMethod> all = {
        exportedMethod("nativeAutosc", 2, Java_matlab_Quorvex_nativeAutosc, {data}),
        exportedMethod("nativeScaldat", 0, Java_matlab_Quorvex_nativeScaldat, {data, 3.0}),
        exportedMethod("nativeFda_repre_eig", 5, Java_matlab_Quorvex_nativeFda_1repre_1eig, {data, tree, 1.0}),
        // Genes in rows: the axis of the first two genes, the class means on it.
        exportedMethod("nativeFda_pred", 1, Java_matlab_Quorvex_nativeFda_1pred,
                       {ctranspose(data), M::column({1, -0.5}), M::column({-1, 1}), M::row({1, 2, 3, 4}), 2.0,
                        ctranspose(data)}),
        exportedMethod("nativeBasic_pca", 3, Java_matlab_Quorvex_nativeBasic_1pca, {data}),
        exportedMethod("nativePca_model", 1, Java_matlab_Quorvex_nativePca_1model,
                       {data, M::matrix({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), M(), 2.0}),
        exportedMethod("nativeUnif", 3, Java_matlab_Quorvex_nativeUnif, {data, tree, 0.0, 0.8}),
        exportedMethod("nativeCval", 3, Java_matlab_Quorvex_nativeCval, {data, tree, 0.0, 0.5, 1.0, 2.0, 2.0}),
        exportedMethod("nativeRemovelow", 1, Java_matlab_Quorvex_nativeRemovelow, {data, loads, 0.2}),
        exportedMethod("nativeCalcang", 2, Java_matlab_Quorvex_nativeCalcang, {loads, 5.0, 1.0, 2.0}),
        exportedMethod("nativeChoosebyangle", 1, Java_matlab_Quorvex_nativeChoosebyangle,
                       {data, M::row({0.5, -2, 0.1, 3}), -1.0, 1.0}),
        exportedMethod("nativeMinimalSet", 1, Java_matlab_Tolvane_nativeMinimalSet,
                       {M::matrix({{1, -1, 0, 0}, {0, 1, -1, -1}})}),
    };
    return all;
}

// The analysis functions that the native methods reach only through others:
// the data preparation, the discriminant axes and the statistics functions.
inline const std::vector<NativeMethod>& innerModules() {
#define QV_MODULE(fn) moduleMethod(#fn, fn, QV_HOOKS(fn))
    static const std::vector<NativeMethod> all = {
        QV_MODULE(mncn),  QV_MODULE(msort),    QV_MODULE(scale),  QV_MODULE(shuffle), QV_MODULE(cda_svd),
        QV_MODULE(dist),  QV_MODULE(range),    QV_MODULE(distchck), QV_MODULE(fcdf),  QV_MODULE(finv),
        QV_MODULE(betainv), QV_MODULE(betacdf), QV_MODULE(betapdf),
    };
#undef QV_MODULE
    return all;
}

// A test of many calls: what the native methods print (cval reports every
// iteration) is dropped.
class ManyCalls : public ::testing::Test {
protected:
    void SetUp() override { mclSetPrintHandler(noPrinting); }
    void TearDown() override { mclSetPrintHandler(mclDefaultPrintHandler); }

private:
    static void noPrinting(const char*) {}
};
