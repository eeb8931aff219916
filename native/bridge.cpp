/*
 * Turns a C++ exception caught at the edge of a native method into a pending Java exception.
 * raiseHandled sorts the exception into a kind and passes it to the reporter held in the chosen
 * JavaFailures table, which picks the Java class and text and ends in throwJavaException. If the
 * reporter itself throws, the table's fixed class and text are raised instead.
 */
#include "native/bridge.h"

#include <locale>
#include <new>
#include <sstream>

namespace {

constexpr const char* kMathLibException = "matlab/MathLibException";
constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kOutOfMemoryError = "java/lang/OutOfMemoryError";
constexpr const char* kNoMemoryForObject = "no memory for a matrix object";

// Two steps, because # does not expand its argument: QV_TEXT_OF(__LINE__) alone would give the
// text "__LINE__", while going through QV_LINE_TEXT gives the digits.
#define QV_TEXT_OF(x) #x
#define QV_LINE_TEXT(x) QV_TEXT_OF(x)
// exceptionText(mwBadAlloc(__FILE__, __LINE__)), spelled out so that it
// needs no memory.
#define QV_OUT_OF_MEMORY_TEXT \
    "RuntimeError\nException!  File: " __FILE__ ", Line: " QV_LINE_TEXT(__LINE__) "\n    Out of memory.\n"

void raiseAnalysisFailure(JNIEnv* env, FailureKind, const mwException& failure) {
    throwMathLibException(env, failure, kMathLibException);
}

void raiseMatrixLibraryFailure(JNIEnv* env, FailureKind kind, const mwException& failure) {
    switch (kind) {
    case FailureKind::error:
        throwJavaException(env, kIllegalArgument, failure.message());
        return;
    case FailureKind::outOfMemory:
        // Ignores the failure's own text and passes a constant, so nothing is allocated here while
        // memory is short.
        throwJavaException(env, kOutOfMemoryError, kNoMemoryForObject);
        return;
    case FailureKind::unexpected:
        throwMathLibException(env, failure, kMathLibException);
        return;
    }
}

}  // namespace

const JavaFailures kAnalysisFailures{raiseAnalysisFailure, kMathLibException, QV_OUT_OF_MEMORY_TEXT};
const JavaFailures kMatrixLibraryFailures{raiseMatrixLibraryFailure, kOutOfMemoryError, kNoMemoryForObject};

#undef QV_OUT_OF_MEMORY_TEXT
#undef QV_LINE_TEXT
#undef QV_TEXT_OF

std::string exceptionText(const mwException& e) {
    std::ostringstream text;
    text.imbue(std::locale::classic());  // plain decimal line numbers whatever the host's locale
    if (const char* category = e.category()) text << category << '\n';
    text << "Exception!  File: " << (e.file() ? e.file() : "No File Info.") << ", Line: " << e.line() << '\n';
    text << "    " << e.message() << '\n';
    if (const char* advice = e.advice()) text << advice << '\n';
    return text.str();
}

void throwMathLibException(JNIEnv* env, const mwException& e, const char* className) {
    // Building the text can throw std::bad_alloc; under raiseHandled this leads to the last
    // resort.
    std::string text = exceptionText(e);
    throwJavaException(env, className, text.c_str());
}

void throwJavaException(JNIEnv* env, const char* className, const char* message) {
    jclass cls = env->FindClass(className);
    // ThrowNew only marks the exception as pending and control comes back here, so the native
    // method must still return to Java for it to take effect.
    if (cls) env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}

// Exhausted memory is told apart before the rest of the mwException family,
// of which mwBadAlloc is one.
void raiseHandled(JNIEnv* env, const JavaFailures& failures) noexcept {
    try {
        try {
            // Rethrows the exception the caller is handling, to recover its type; with none being
            // handled, this would end the process through std::terminate.
            throw;
        } catch (const mwBadAlloc& e) {
            failures.raise(env, FailureKind::outOfMemory, e);
        } catch (const mwException& e) {
            failures.raise(env, FailureKind::error, e);
        } catch (const std::bad_alloc&) {
            failures.raise(env, FailureKind::outOfMemory, mwBadAlloc(__FILE__, __LINE__));
        } catch (const std::exception& e) {
            // Copying the what() text may itself throw, which the outer catch takes.
            failures.raise(env, FailureKind::unexpected, mwRuntimeError(e.what(), __FILE__, __LINE__));
        } catch (...) {
            failures.raise(env, FailureKind::unexpected,
                           mwRuntimeError("Unknown failure in native code.", __FILE__, __LINE__));
        }
    } catch (...) {
        throwJavaException(env, failures.lastResortClass, failures.lastResortText);
    }
}
