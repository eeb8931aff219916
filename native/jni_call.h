// The one call sequence of every native method.
//
// An export names its analysis function, its hook list and its handles:
//
//   return callAnalysis(env, autosc, {QV_HOOKS(autosc)}, mx, stdx, x);
//
// The handles come in the order of the analysis function's parameters: first
// one for each result 2..M (0 when the result is not wanted), then one for
// each input. The sequence: validate the handles, call the entry hooks, copy
// the inputs (the copies share the objects' data), run the analysis, call the
// exit hooks in the same order as the entry hooks, and return the handle of a
// new heap object that shares result 1 (0 when it cannot be allocated). A
// failure becomes matlab/MathLibException and the method returns 0, with the
// caller's result objects unchanged. The guard around it (guardedCall) is
// also the frame of matlab.NativeMatrix's native methods.
#pragma once

#include <jni.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "native/bridge.h"
#include "runtime/handlers.h"
#include "runtime/mwarray.h"

struct ModuleHooks {
    void (*init)();
    void (*term)();
};
#define QV_HOOKS(fn) ModuleHooks{initModule_##fn, termModule_##fn}

// Handles as Java holds them. The run-time makes and resolves them (see
// mclHandleOf): a handle that names no live object resolves to null.
inline mwArray* arrayOfHandle(jlong handle) noexcept { return mclArrayOfHandle(static_cast<std::uint64_t>(handle)); }

inline jlong handleOfArray(const mwArray* object) noexcept { return static_cast<jlong>(mclHandleOf(object)); }

namespace jnicall {

// The object a handle names (null for a result handle 0). A handle that names
// no live matrix object is refused before anything reads through it:
// dereferencing it would bring the virtual machine down, or reach another
// caller's object that now lives at its address.
inline mwArray* checkHandle(jlong handle, bool isInput, std::size_t position) {
    if (handle == 0 && !isInput) return nullptr;
    mwArray* object = arrayOfHandle(handle);
    if (object) return object;
    std::string what = std::string(isInput ? "Input" : "Result") + " handle " + std::to_string(position);
    if (handle == 0)
        throw mwLogicError(what + " is 0: an input must name a matrix object.", __FILE__, __LINE__,
                           "Pass the handle of a matrix object made by matlab.NativeMatrix.");
    throw mwLogicError(what + " names no live matrix object (never made, or already freed).", __FILE__, __LINE__,
                       "Pass the handle of a matrix object made by matlab.NativeMatrix and not yet freed.");
}

template <class... P>
constexpr std::size_t resultCount() {
    return (std::size_t{0} + ... + (std::is_pointer<P>::value ? 1 : 0));
}

template <std::size_t R, std::size_t N, std::size_t K>
decltype(auto) argument(const std::array<mwArray*, N>& objects, std::array<mwArray, N - R>& inputs) {
    if constexpr (K < R) return objects[K];
    else return mwArray(inputs[K - R]);  // passed by value: shares the input copy's data
}

template <std::size_t R, std::size_t N, class... P, std::size_t... K>
mwArray invoke(mwArray (*analysis)(P...), const std::array<mwArray*, N>& objects, std::array<mwArray, N - R>& inputs,
               std::index_sequence<K...>) {
    return analysis(argument<R, N, K>(objects, inputs)...);
}

}  // namespace jnicall

// The frame of every native method: `body` runs under the process-wide call
// lock, and a C++ exception that leaves it becomes a pending Java exception as
// `failures` says (bridge.h), the method then returning the zero value of its
// result type (0, null, false). So no C++ exception ever leaves a native
// method, which the virtual machine could not survive.
template <class Body>
auto guardedCall(JNIEnv* env, const JavaFailures& failures, Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        std::lock_guard<std::recursive_mutex> lock(mclProcessLock());
        return body();
    } catch (...) {
        raiseHandled(env, failures);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

template <class... P, class... H>
jlong callAnalysis(JNIEnv* env, mwArray (*analysis)(P...), std::initializer_list<ModuleHooks> hooks, H... handleArgs) {
    static_assert(sizeof...(P) == sizeof...(H), "one handle per result 2..M and per input");
    constexpr std::size_t R = jnicall::resultCount<P...>();
    constexpr std::size_t N = sizeof...(P);
    const std::array<jlong, N> handles{static_cast<jlong>(handleArgs)...};

    return guardedCall(env, kAnalysisFailures, [&]() -> jlong {
        const mxAnalysisCall span;  // the storage kept for reuse, trimmed to what this call used, at its end
        mwArray local;
        std::array<mwArray*, N> objects;  // each handle resolved once
        for (std::size_t k = 0; k < N; ++k)
            objects[k] = jnicall::checkHandle(handles[k], k >= R, k < R ? k + 2 : k - R + 1);
        for (const ModuleHooks& h : hooks) h.init();
        std::array<mwArray, N - R> inputs;
        for (std::size_t k = R; k < N; ++k) inputs[k - R] = *objects[k];
        local = jnicall::invoke<R, N>(analysis, objects, inputs, std::make_index_sequence<N>{});
        for (const ModuleHooks& h : hooks) h.term();
        mwArray* object = new mwArray(local);  // null when memory is exhausted: 0, no exception
        return handleOfArray(object);
    });
}
