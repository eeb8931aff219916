/*
 * Carries a run-time error over to Java: the exception's fields are first formatted into one text,
 * which then becomes the message of a new Java exception.
 */
#include "native/bridge.h"

#include <locale>
#include <sstream>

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
    std::string text = exceptionText(e);
    throwJavaException(env, className, text.c_str());
}

void throwJavaException(JNIEnv* env, const char* className, const char* message) {
    jclass cls = env->FindClass(className);
    // ThrowNew only marks the exception as pending and control comes back here, so native callers
    // must still return by themselves.
    if (cls) env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}
