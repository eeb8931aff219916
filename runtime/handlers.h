// Errors, printing, initialisation and the process-wide call lock of the run-time.
#pragma once

#include <mutex>
#include <string>

#include "runtime/mwexception.h"

// The error handler receives every error the run-time or a module raises. The
// registered one records the message as the last error text and throws
// mwRuntimeError; for exhausted memory it throws mwBadAlloc without recording.
using mclErrorHandlerFn = void (*)(const char* message, const char* file, int line, bool outOfMemory);
// The print handler receives all text output, warnings included.
using mclPrintHandlerFn = void (*)(const char* text);

void mclSetErrorHandler(mclErrorHandlerFn handler) noexcept;
void mclSetPrintHandler(mclPrintHandlerFn handler) noexcept;
void mclDefaultErrorHandler(const char* message, const char* file, int line, bool outOfMemory);
void mclDefaultPrintHandler(const char* text);

// Raise an error through the error handler; never returns.
[[noreturn]] void mclRaiseError(const std::string& message, const char* file, int line);
[[noreturn]] void mclRaiseOutOfMemory(const char* file, int line);
#define mclError(message) ::mclRaiseError((message), __FILE__, __LINE__)

// The run-time's last error text (what mlxLasterr gives).
std::string mclLastError();
void mclSetLastError(const std::string& text);

// Text output through the print handler; warnings are printed as
// "Warning: <text>" on a line of their own.
void mclPrint(const std::string& text);
void mclWarning(const std::string& text);
void mclUninitWarning(const char* variable);
void mclValidateOutputWarning(const char* output, const char* function);
// A read of an input that was not passed: an error naming it.
[[noreturn]] void mclValidateError(const char* variable);

// Initialisation of the run-time. Each library's first library object calls
// mclLibraryStartup and its last mclLibraryShutdown. The run-time counts the
// libraries that started it, so one library unloading never terminates it
// under another that is still loaded.
void mclLibraryStartup();
void mclLibraryShutdown() noexcept;
bool mclIsInitialized() noexcept;

// One call into the libraries at a time per process: every native method holds
// this lock for the length of its call.
std::recursive_mutex& mclProcessLock() noexcept;

// Each shared library counts its own library objects: the counter is defined
// once per library (runtime/library_count.cpp) with hidden visibility, and the
// class is hidden too, so every library uses its own copy of it.
__attribute__((visibility("hidden"))) int& mclLibraryObjectCount() noexcept;

class __attribute__((visibility("hidden"))) mwLibraryInitBuiltins {
public:
    mwLibraryInitBuiltins() {
        if (mclLibraryObjectCount()++ == 0) mclLibraryStartup();
    }
    ~mwLibraryInitBuiltins() {
        if (--mclLibraryObjectCount() == 0) mclLibraryShutdown();
    }
    mwLibraryInitBuiltins(const mwLibraryInitBuiltins&) = delete;
    mwLibraryInitBuiltins& operator=(const mwLibraryInitBuiltins&) = delete;
};
