// The exception bridge: a caught mwException becomes a Java exception.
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
