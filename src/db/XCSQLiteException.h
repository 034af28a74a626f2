// The error raised by the database layer: a message and a code (an SQLite
// result code, or -1 for errors of the layer itself). A plain value; it may
// be caught on any thread.
#pragma once

#include <string>

namespace Korvel {

class XCSQLiteException {
public:
    XCSQLiteException(std::string message, int code) : mMessage(std::move(message)), mCode(code) {}
    virtual ~XCSQLiteException() = default;

    const std::string& GetMessage() const { return mMessage; }
    int GetCode() const { return mCode; }

private:
    std::string mMessage;
    int mCode;
};

}  // namespace Korvel
