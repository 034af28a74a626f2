// The error raised by the database layer: a message and a code (an SQLite
// result code, or -1 for errors of the layer itself). A plain value; it may
// be caught on any thread.
#pragma once

#include <string>

namespace Korvel {

/// What the database layer raises: SQLite's message (or the layer's own)
/// and SQLite's result code.
class XCSQLiteException {
public:
    /// An exception with `message` and SQLite result `code`.
    XCSQLiteException(std::string message, int code) : mMessage(std::move(message)), mCode(code) {}
    /// Destroys the exception.
    virtual ~XCSQLiteException() = default;

    /// The message.
    const std::string& GetMessage() const { return mMessage; }
    /// SQLite's result code.
    int GetCode() const { return mCode; }

private:
    std::string mMessage;
    int mCode;
};

}  // namespace Korvel
