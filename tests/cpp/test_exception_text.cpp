// The text a caught failure takes to Java: up to four lines, each ended by a
// newline, category and advice only when the exception has them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "native/bridge.h"
#include "runtime/mwexception.h"

namespace {

// Compares the whole text that exceptionText() builds for each exception class, so line order,
// indentation and the closing newline all count. Each table row pairs a factory with the text it
// must give, and one test walks the table. A null text sends the row to a branch that puts the
// expectation together from mwLogicError::defaultAdvice(). The other test throws through base
// references and needs the concrete type to survive raise().
struct TextCase {
    const char* name;
    // Hands the exception over through a base pointer, so exceptionText() sees an mwException in
    // every row and the category and advice lines can come only from the object's dynamic type.
    std::function<std::unique_ptr<mwException>()> make;
    const char* text;
};

const TextCase kCases[] = {
    {"base class: no category, no file",
     [] { return std::make_unique<mwException>("Something failed."); },
     "Exception!  File: No File Info., Line: 0\n"
     "    Something failed.\n"},
    {"base class with a file",
     [] { return std::make_unique<mwException>("Something failed.", "prep/autosc.cpp", 26); },
     "Exception!  File: prep/autosc.cpp, Line: 26\n"
     "    Something failed.\n"},
    {"run-time error",
     [] { return std::make_unique<mwRuntimeError>("Matrix dimensions must agree.", "runtime/elementwise.cpp", 18); },
     "RuntimeError\n"
     "Exception!  File: runtime/elementwise.cpp, Line: 18\n"
     "    Matrix dimensions must agree.\n"},
    {"run-time error without a file, negative line",
     [] { return std::make_unique<mwRuntimeError>("Lost.", nullptr, -42); },
     "RuntimeError\n"
     "Exception!  File: No File Info., Line: -42\n"
     "    Lost.\n"},
    {"exhausted memory",
     [] { return std::make_unique<mwBadAlloc>("runtime/mwarray.cpp", 1000000); },
     "RuntimeError\n"
     "Exception!  File: runtime/mwarray.cpp, Line: 1000000\n"
     "    Out of memory.\n"},
    {"logic error with advice: a fourth line, line 0",
     [] { return std::make_unique<mwLogicError>("Bad handle.", "native/jni_call.h", 0, "Pass a live handle."); },
     "LogicError\n"
     "Exception!  File: native/jni_call.h, Line: 0\n"
     "    Bad handle.\n"
     "Pass a live handle.\n"},
    {"logic error with the default advice, no file",
     [] { return std::make_unique<mwLogicError>("Misuse."); },
     nullptr},  // the advice text is the class library's own: checked below
};

TEST(ExceptionText, LaysOutCategoryPositionMessageAndAdvice) {
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<mwException> e = c.make();
        std::string text = exceptionText(*e);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        } else {
            EXPECT_EQ(text, "LogicError\nException!  File: No File Info., Line: 0\n    Misuse.\n" +
                                mwLogicError::defaultAdvice() + "\n");
        }
        // The comparison above does not stop the test on a mismatch, so the line-ending rules are
        // still checked by themselves: a final newline and no carriage return.
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

// raise() throws the exception's own type, also when called through the base.
TEST(ExceptionText, RaiseKeepsTheDynamicType) {
    const mwLogicError logic("Misuse.", "f.cpp", 3, "Advice.");
    const mwBadAlloc oom("g.cpp", 4);
    const mwException& a = logic;
    const mwException& b = oom;
    EXPECT_THROW(a.raise(), mwLogicError);
    EXPECT_THROW(b.raise(), mwBadAlloc);
    try {
        a.raise();
    } catch (const mwException& e) {
        // Equal texts show that category, position and advice were thrown too; an object cut down
        // to mwException would lose the LogicError line and "Advice.".
        EXPECT_EQ(exceptionText(e), exceptionText(logic));
    }
}

}  // namespace
