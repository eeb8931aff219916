// The failure types of the run-time: mwException and its family.
#pragma once

#include <exception>
#include <memory>
#include <string>

class mwException : public std::exception {
public:
    mwException(std::string message, const char* file = nullptr, int line = 0);
    ~mwException() override;

    // The operations the exception bridge reads. category(), file() and advice()
    // give null when the exception has none.
    virtual const char* advice() const noexcept { return nullptr; }
    const char* message() const noexcept { return message_.c_str(); }
    virtual const char* category() const noexcept { return nullptr; }
    const char* file() const noexcept { return hasFile_ ? file_.c_str() : nullptr; }
    int line() const noexcept { return line_; }
    [[noreturn]] virtual void raise() const { throw *this; }

    const char* what() const noexcept override { return message(); }

private:
    std::string message_;
    std::string file_;
    bool hasFile_;
    int line_;
};

class mwRuntimeError : public mwException {
public:
    using mwException::mwException;
    const char* category() const noexcept override { return "RuntimeError"; }
    [[noreturn]] void raise() const override { throw *this; }
};

// A misuse of the class library (not of the data): carries an advice text.
class mwLogicError : public mwException {
public:
    mwLogicError(std::string message, const char* file = nullptr, int line = 0,
                 std::string advice = defaultAdvice());
    const char* category() const noexcept override { return "LogicError"; }
    const char* advice() const noexcept override { return advice_.c_str(); }
    [[noreturn]] void raise() const override { throw *this; }
    static std::string defaultAdvice();

private:
    std::string advice_;
};

// Exhausted memory.
class mwBadAlloc : public mwRuntimeError {
public:
    explicit mwBadAlloc(const char* file = nullptr, int line = 0);
    [[noreturn]] void raise() const override { throw *this; }
};
