/*
 * Routes run-time errors and printed text through replaceable handlers, and keeps the last error
 * and the count of started libraries. An error goes from mclRaiseError or mclRaiseOutOfMemory to
 * the registered handler; the default one records it for mclLastError, then throws. The first
 * mclLibraryStartup installs the default handlers and the last matching mclLibraryShutdown removes
 * them. The handler pointers are atomic, while stateMutex guards the last error and the count.
 */
#include "runtime/handlers.h"

#include <atomic>
#include <cstdio>

#include "runtime/internal.h"

namespace {

std::atomic<mclErrorHandlerFn> errorHandler{nullptr};
std::atomic<mclPrintHandlerFn> printHandler{nullptr};

// This mutex is not recursive: code that holds it must not call another function that locks it,
// such as mclSetLastError.
std::mutex& stateMutex() noexcept { return mclrt::lasting<std::mutex>(); }

// The last error text. Exhausted memory is recorded as a flag, which needs no
// memory: its text, "Out of memory.", is formed when it is read.
struct LastError {
    std::string text;
    bool outOfMemory = false;
};
LastError& lastError() noexcept { return mclrt::lasting<LastError>(); }

constexpr const char* kOutOfMemory = "Out of memory.";

int startedLibraries = 0;  // guarded by stateMutex

}  // namespace

// The first library start overwrites a handler set earlier, so a custom handler has to be set
// after it.
void mclSetErrorHandler(mclErrorHandlerFn handler) noexcept { errorHandler = handler; }

void mclSetPrintHandler(mclPrintHandlerFn handler) noexcept { printHandler = handler; }

// The error is recorded before the throw, so that a catch block can already read its text through
// mclLastError.
void mclDefaultErrorHandler(const char* message, const char* file, int line, bool outOfMemory) {
    if (outOfMemory) {
        mclSetLastErrorOutOfMemory();
        throw mwBadAlloc(file, line);
    }
    mclSetLastError(message);
    throw mwRuntimeError(message, file, line);
}

void mclDefaultPrintHandler(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void mclRaiseError(const std::string& message, const char* file, int line) {
    // The pointer is loaded once into a local, so a shutdown on another thread cannot turn it null
    // between the test and the call.
    mclErrorHandlerFn handler = errorHandler.load();
    // A handler must not return; without one (before start-up or after
    // shutdown) the run-time behaves as the registered handler does.
    if (handler) handler(message.c_str(), file, line, false);
    mclDefaultErrorHandler(message.c_str(), file, line, false);
    throw mwRuntimeError(message, file, line);  // not reached
}

void mclRaiseOutOfMemory(const char* file, int line) {
    mclErrorHandlerFn handler = errorHandler.load();
    if (handler) handler(kOutOfMemory, file, line, true);
    mclDefaultErrorHandler(kOutOfMemory, file, line, true);
    throw mwBadAlloc(file, line);  // not reached
}

std::string mclLastError() {
    std::lock_guard<std::mutex> lock(stateMutex());
    const LastError& last = lastError();
    return last.outOfMemory ? std::string(kOutOfMemory) : last.text;
}

void mclSetLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(stateMutex());
    // The text is assigned first: if copying it throws, the out-of-memory flag keeps its value.
    lastError().text = text;
    lastError().outOfMemory = false;
}

void mclSetLastErrorOutOfMemory() noexcept {
    std::lock_guard<std::mutex> lock(stateMutex());
    lastError().outOfMemory = true;
}

void mclPrint(const std::string& text) {
    mclPrintHandlerFn handler = printHandler.load();
    (handler ? handler : mclDefaultPrintHandler)(text.c_str());
}

void mclWarning(const std::string& text) { mclPrint("Warning: " + text + "\n"); }

void mclUninitWarning(const char* variable) {
    mclWarning(std::string("Variable '") + variable + "' is used before it is assigned a value.");
}

void mclValidateOutputWarning(const char* output, const char* function) {
    mclWarning(std::string("Output argument '") + output + "' was not assigned during the call to '" + function +
               "'.");
}

void mclValidateError(const char* variable) {
    mclRaiseError(std::string("Undefined function or variable '") + variable + "'.", __FILE__, __LINE__);
}

void mclLibraryStartup() {
    mclrt::watchProcessEnd();
    std::lock_guard<std::mutex> lock(stateMutex());
    if (startedLibraries++ == 0) {
        errorHandler = mclDefaultErrorHandler;
        printHandler = mclDefaultPrintHandler;
    }
}

void mclLibraryShutdown() noexcept {
    std::lock_guard<std::mutex> lock(stateMutex());
    // After two starts the count is 2: the first shutdown leaves 1 and keeps the handlers, the
    // second reaches 0 and clears them. The test for > 0 keeps an extra shutdown from making the
    // count negative.
    if (startedLibraries > 0 && --startedLibraries == 0) {
        errorHandler = nullptr;
        printHandler = nullptr;
        mxReleaseKeptStorage();
    }
}

bool mclIsInitialized() noexcept {
    std::lock_guard<std::mutex> lock(stateMutex());
    return startedLibraries > 0;
}

// Being recursive, it can be locked again by the thread that already holds it without blocking.
std::recursive_mutex& mclProcessLock() noexcept { return mclrt::lasting<std::recursive_mutex>(); }
