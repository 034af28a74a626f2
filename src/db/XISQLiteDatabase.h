// The interface of a database connection that runs request objects. The
// connection XCSQLiteDatabase serialises its statements, so any thread may
// call it.
#pragma once

#include <string>

#include "db/XISQLRequest.h"
#include "db/XISQLResult.h"

namespace Korvel {

class XISQLiteDatabase {
public:
    virtual int Open(const std::string& path) = 0;
    virtual int Close() = 0;
    virtual bool IsOpened() const = 0;
    virtual int ExecQuery(XISQLRequest* request, XISQLResult* result, bool transaction) = 0;
    virtual ~XISQLiteDatabase() = default;
};

}  // namespace Korvel
