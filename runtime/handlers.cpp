#include "runtime/handlers.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "runtime/internal.h"

namespace {

std::atomic<mclErrorHandlerFn> errorHandler{nullptr};
std::atomic<mclPrintHandlerFn> printHandler{nullptr};

std::mutex& stateMutex() noexcept { return mclrt::lasting<std::mutex>(); }

std::string& lastError() noexcept { return mclrt::lasting<std::string>(); }

int startedLibraries = 0;  // guarded by stateMutex

// glibc serves every block of 128 KiB or more by a fresh mapping and unmaps it
// at free, and gives the heap's free top back above 128 KiB, so each call on
// a large matrix would fault in and zero its temporaries page by page again
// (most of the time of a large elementwise operation). Blocks up to 32 MiB
// (the most glibc allows) now come from the heap, and up to 256 MiB of free
// heap is kept for the next call. A thread other than the process's first
// (every Java thread) allocates from heaps of 64 MiB of its own, which glibc
// unmaps as soon as one falls empty unless the top pad covers them: the pad
// of 64 MiB keeps them (it reserves address space as a heap grows, which
// costs no memory until it is written). Set once, when the run-time first
// starts.
void keepLargeBlocks() noexcept {
    static const bool done = [] {
        if (std::getenv("QV_NO_MALLOPT")) return true;
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 64 << 20);
        return true;
    }();
    (void)done;
}

}  // namespace

void mclSetErrorHandler(mclErrorHandlerFn handler) noexcept { errorHandler = handler; }

void mclSetPrintHandler(mclPrintHandlerFn handler) noexcept { printHandler = handler; }

void mclDefaultErrorHandler(const char* message, const char* file, int line, bool outOfMemory) {
    if (outOfMemory) throw mwBadAlloc(file, line);
    mclSetLastError(message);
    throw mwRuntimeError(message, file, line);
}

void mclDefaultPrintHandler(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void mclRaiseError(const std::string& message, const char* file, int line) {
    mclErrorHandlerFn handler = errorHandler.load();
    // A handler must not return; without one (before start-up or after
    // shutdown) the run-time behaves as the registered handler does.
    if (handler) handler(message.c_str(), file, line, false);
    mclDefaultErrorHandler(message.c_str(), file, line, false);
    throw mwRuntimeError(message, file, line);  // not reached
}

void mclRaiseOutOfMemory(const char* file, int line) {
    mclErrorHandlerFn handler = errorHandler.load();
    if (handler) handler("Out of memory.", file, line, true);
    throw mwBadAlloc(file, line);
}

std::string mclLastError() {
    std::lock_guard<std::mutex> lock(stateMutex());
    return lastError();
}

void mclSetLastError(const std::string& text) {
    std::lock_guard<std::mutex> lock(stateMutex());
    lastError() = text;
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
    std::lock_guard<std::mutex> lock(stateMutex());
    if (startedLibraries++ == 0) {
        keepLargeBlocks();
        errorHandler = mclDefaultErrorHandler;
        printHandler = mclDefaultPrintHandler;
    }
}

void mclLibraryShutdown() noexcept {
    std::lock_guard<std::mutex> lock(stateMutex());
    if (startedLibraries > 0 && --startedLibraries == 0) {
        errorHandler = nullptr;
        printHandler = nullptr;
    }
}

bool mclIsInitialized() noexcept {
    std::lock_guard<std::mutex> lock(stateMutex());
    return startedLibraries > 0;
}

std::recursive_mutex& mclProcessLock() noexcept { return mclrt::lasting<std::recursive_mutex>(); }
