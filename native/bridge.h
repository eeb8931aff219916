// The exception bridge: a C++ failure becomes a pending Java exception.
#pragma once

#include <jni.h>

#include <string>

#include "runtime/mwexception.h"

// The text of the Java exception, up to four lines, each ended by "\n":
//   <category>                                   (when there is one)
//   Exception!  File: <file or "No File Info.">, Line: <line>
//       <message>
//   <advice>                                     (when there is one)
std::string exceptionText(const mwException& e);

// Format `e` and throw it to Java as an exception of class `className`.
void throwMathLibException(JNIEnv* env, const mwException& e, const char* className);

// Raise a new Java exception of `className` with `message`. When the class is
// not found, the lookup's own error stays pending instead.
void throwJavaException(JNIEnv* env, const char* className, const char* message);

// What a C++ exception that reaches a native method's guard is taken for.
// Each kind comes to the family's reporter as an mwException:
enum class FailureKind {
    error,        // an mwException other than exhausted memory (a refused input, a failed operation), as thrown
    outOfMemory,  // mwBadAlloc as thrown; std::bad_alloc, as the C++ library reports it, as a new mwBadAlloc
    unexpected,   // any other exception: an mwRuntimeError with its what() text, or "Unknown failure in native code."
};

// How one family of native methods reports its failures to Java.
struct JavaFailures {
    // Makes the failure a pending Java exception. It may throw: building a
    // text takes memory, which may be exhausted.
    void (*raise)(JNIEnv* env, FailureKind kind, const mwException& failure);
    // What is raised when `raise` throws: a class and a fixed text, which
    // take no memory.
    const char* lastResortClass;
    const char* lastResortText;
};

// matlab.Quorvex and matlab.Tolvane: every failure is matlab/MathLibException
// with the bridge's text (exceptionText); with no memory left for the text,
// a fixed one of the same form whose message is "Out of memory.".
extern const JavaFailures kAnalysisFailures;

// matlab.NativeMatrix: an error (a refused handle or shape) is
// java/lang/IllegalArgumentException with the bare message; exhausted memory
// is java/lang/OutOfMemoryError "no memory for a matrix object"; any other
// failure is matlab/MathLibException with the bridge's text, as the analyses
// raise it: a fault of the native code, which is neither the caller's input
// nor exhausted memory, and which a caller of the analyses already handles.
extern const JavaFailures kMatrixLibraryFailures;

// Turns the exception being handled into a pending Java exception, as
// `failures` says. Call it only from a catch block; no exception leaves it.
void raiseHandled(JNIEnv* env, const JavaFailures& failures) noexcept;
