// The count of this library's library objects (compiled into every library).
#include "runtime/handlers.h"

int& mclLibraryObjectCount() noexcept {
    static int count = 0;
    return count;
}
