// The end of the process while a call may still run on another thread.
//
// A host may end the process (System.exit, SIGTERM, exit()) while a thread is
// inside a native method. exit() then runs the exit handlers, and after them
// the finalisers of every loaded library, while that thread goes on until the
// process is gone. Nothing that the call may touch may be destroyed meanwhile:
// - The objects of static storage duration in the run-time and the libraries
//   are trivially destructible or never destroyed (mclrt::lasting, the
//   constants of mclLibraryConstant), and a library's unload, which releases
//   its constants and stops the run-time, is one of its finalisers that does
//   nothing once the process is ending (runtime/library_state.cpp).
// - OpenBLAS's own finaliser releases the buffers its routines work in and
//   the table of its kernels, whether a routine is running or not. So every
//   call into OpenBLAS is counted (mclrt::BlasRoutine), and when the process
//   ends, no new one starts and the exit waits for the one in progress, if
//   any, to return: for at most one BLAS or LAPACK routine, not for the call.
//
// Both rest on the exit hook below. It is registered when a library first
// starts the run-time, so after the dynamic loader's own handler, which runs
// the libraries' finalisers: the exit handlers run in the reverse order of
// their registration, so the hook always runs before any finaliser. It is
// tied to the run-time's library (atexit passes its own module), so a
// dlclose of a library that uses the run-time never runs it.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "runtime/handlers.h"
#include "runtime/internal.h"

namespace {

std::atomic<bool> ending{false};
std::atomic<bool> unwatched{false};  // the hook could not be registered
std::atomic<int> blasRoutines{0};    // calls into OpenBLAS in progress

// Waits for the BLAS routine in progress. The flag is raised first: a routine
// that is about to start sees it, or is counted before the count is read here
// (both sequentially consistent), so none starts after the wait ends.
void atProcessEnd() noexcept {
    ending.store(true);
    while (blasRoutines.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

[[noreturn]] void waitForTheEnd() noexcept {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void mclrt::watchProcessEnd() noexcept {
    static const bool registered = std::atexit(atProcessEnd) == 0;
    if (!registered) unwatched.store(true);
}

// Without the hook, an unload cannot be told from the end of the process:
// every unload then keeps what it would release.
bool mclProcessEnding() noexcept { return ending.load() || unwatched.load(); }

mclrt::BlasRoutine::BlasRoutine() noexcept {
    blasRoutines.fetch_add(1);
    if (ending.load()) {
        // The process is ending and OpenBLAS is, or soon will be, gone: this
        // thread waits for the end instead.
        blasRoutines.fetch_sub(1);
        waitForTheEnd();
    }
}

mclrt::BlasRoutine::~BlasRoutine() { blasRoutines.fetch_sub(1); }
