// What each library holds of its own (compiled into every library, hidden):
// the count of its library objects, its modules' constants, and its unload.
#include <utility>

#include "runtime/handlers.h"

namespace {

// The constants, newest first. Built while the library loads, which the
// dynamic loader does on one thread; only the unload changes the list again.
struct Constant {
    mwArray value;
    Constant* next;
};
Constant* constants = nullptr;

// The library's unload. It is a finaliser of the library rather than the
// destructor of an object: dlclose runs it, and so does exit(), but only after
// every exit handler, the run-time's own among them (runtime/process_end.cpp),
// so it can tell the two apart. When the process is ending it does nothing:
// a call may still be running on another thread.
__attribute__((destructor)) void unloadLibrary() noexcept {
    if (mclProcessEnding()) return;
    while (Constant* c = constants) {
        constants = c->next;
        delete c;
    }
    if (mclLibraryObjectCount() > 0) {
        mclLibraryObjectCount() = 0;
        mclLibraryShutdown();
    }
}

}  // namespace

int& mclLibraryObjectCount() noexcept {
    static int count = 0;
    return count;
}

const mwArray& mclLibraryConstant(mwArray value) {
    constants = new Constant{std::move(value), constants};
    return constants->value;
}
