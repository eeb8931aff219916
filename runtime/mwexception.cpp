/*
 * Builds the run-time's exceptions: every constructor passes its message and source position down
 * to mwException, which keeps its own copies.
 */
#include "runtime/mwexception.h"

// A null file is stored as an empty string, since std::string cannot be built from null; hasFile_
// tells it from a given empty name.
mwException::mwException(std::string message, const char* file, int line)
    : message_(std::move(message)), file_(file ? file : ""), hasFile_(file != nullptr), line_(line) {}

mwException::~mwException() = default;

mwLogicError::mwLogicError(std::string message, const char* file, int line, std::string advice)
    : mwException(std::move(message), file, line), advice_(std::move(advice)) {}

std::string mwLogicError::defaultAdvice() {
    return "The matrix class library was used in a way it does not allow; check the calling code.";
}

mwBadAlloc::mwBadAlloc(const char* file, int line) : mwRuntimeError("Out of memory.", file, line) {}
