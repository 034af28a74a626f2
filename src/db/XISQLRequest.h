// The interface of every request builder: it produces the SQL text of one
// statement, or the empty string while the request is incomplete. Requests
// are plain values, used by one thread at a time.
#pragma once

#include <string>

namespace Korvel {

/// A request builder: the SQL text of one statement.
class XISQLRequest {
public:
    /// The SQL text; empty when the request is incomplete.
    virtual std::string GetRequest() const = 0;
    /// Sets the table the request is on.
    virtual void SetTableName(const std::string& name) = 0;
    /// Destroys the request.
    virtual ~XISQLRequest() = default;
};

}  // namespace Korvel
