// The interface of every request builder: it produces the SQL text of one
// statement, or the empty string while the request is incomplete. Requests
// are plain values, used by one thread at a time.
#pragma once

#include <string>

namespace Korvel {

class XISQLRequest {
public:
    virtual std::string GetRequest() const = 0;
    virtual void SetTableName(const std::string& name) = 0;
    virtual ~XISQLRequest() = default;
};

}  // namespace Korvel
