// The interface of a database connection that runs request objects. The
// connection XCSQLiteDatabase serialises its statements, so any thread may
// call it.
#pragma once

#include <string>

#include "db/XISQLRequest.h"
#include "db/XISQLResult.h"

namespace Korvel {

/// A database connection that runs request builders.
class XISQLiteDatabase {
public:
    /// Opens the database file: 0 on success, -1 on failure.
    virtual int Open(const std::string& path) = 0;
    /// Closes it: 0 on success.
    virtual int Close() = 0;
    /// Whether a connection is open.
    virtual bool IsOpened() const = 0;
    /// Runs the request's statement, filling `result` (may be null); inside a
    /// transaction when `transaction` is true. 0, or raises.
    virtual int ExecQuery(XISQLRequest* request, XISQLResult* result, bool transaction) = 0;
    /// Closes the connection.
    virtual ~XISQLiteDatabase() = default;
};

}  // namespace Korvel
