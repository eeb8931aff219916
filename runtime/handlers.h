// Errors, printing, initialisation and the process-wide call lock of the run-time.
#pragma once

#include <mutex>
#include <string>

#include "runtime/mwarray.h"
#include "runtime/mwexception.h"

// The error handler receives every error the run-time or a module raises. The
// registered one records the message as the last error text and throws
// mwRuntimeError; for exhausted memory it records "Out of memory." (which
// needs no memory, so the recording cannot fail) and throws mwBadAlloc.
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
// Records "Out of memory." as the last error text, without allocating.
void mclSetLastErrorOutOfMemory() noexcept;

// Text output through the print handler; warnings are printed as
// "Warning: <text>" on a line of their own.
void mclPrint(const std::string& text);
void mclWarning(const std::string& text);
void mclUninitWarning(const char* variable);
void mclValidateOutputWarning(const char* output, const char* function);
// A read of an input that was not passed: an error naming it.
[[noreturn]] void mclValidateError(const char* variable);

// Initialisation of the run-time. Each library's first library object calls
// mclLibraryStartup, and its unload mclLibraryShutdown. The run-time counts the
// libraries that started it, so one library unloading never terminates it
// under another that is still loaded.
void mclLibraryStartup();
void mclLibraryShutdown() noexcept;
bool mclIsInitialized() noexcept;

// Whether the process is ending: exit() has begun (System.exit, a signal that
// ends the process), as opposed to a library being unloaded while the process
// goes on (runtime/process_end.cpp). A thread may still be inside a call then.
// Also true when the two cannot be told apart, which an unload then takes for
// the end of the process.
bool mclProcessEnding() noexcept;

// One call into the libraries at a time per process: every native method holds
// this lock for the length of its call.
std::recursive_mutex& mclProcessLock() noexcept;

// What each shared library holds of its own (runtime/library_state.cpp, with
// hidden visibility, as is the class, so that every library uses its own
// copy): the count of its library objects and its modules' constants.
//
// None of it is destroyed by the exit handlers: the host may end the process
// while another thread is inside a call that reads them. A library object is
// trivially destructible, and a constant is never destroyed; the library's
// unload (a finaliser of the library, which does nothing once the process is
// ending) releases the constants and then stops the run-time.
__attribute__((visibility("hidden"))) int& mclLibraryObjectCount() noexcept;

class __attribute__((visibility("hidden"))) mwLibraryInitBuiltins {
public:
    mwLibraryInitBuiltins() {
        if (mclLibraryObjectCount()++ == 0) mclLibraryStartup();
    }
    mwLibraryInitBuiltins(const mwLibraryInitBuiltins&) = delete;
    mwLibraryInitBuiltins& operator=(const mwLibraryInitBuiltins&) = delete;
};

// A constant of this library's modules, built once when the library loads:
//   const mwArray& one = mclLibraryConstant(1.0);
// The value lives until the library unloads, and is never destroyed when the
// process ends.
__attribute__((visibility("hidden"))) const mwArray& mclLibraryConstant(mwArray value);
