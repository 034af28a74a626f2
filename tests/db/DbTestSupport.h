// Helpers shared by the database tests: a reporter that records messages and
// the text of an XCSQLiteException raised by an action.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "db/XCSQLiteException.h"
#include "foundation/XIReporter.h"

namespace dbtest {

class RecordingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override {
        messages.emplace_back(kind, text ? text : "");
    }
    std::vector<std::pair<EMsgType, std::string>> messages;
};

struct RaisedError {
    bool raised = false;
    std::string message;
    int code = 0;
};

template <class F>
RaisedError ErrorOf(F&& action) {
    RaisedError error;
    try {
        action();
    } catch (const Korvel::XCSQLiteException& e) {
        error.raised = true;
        error.message = e.GetMessage();
        error.code = e.GetCode();
    }
    return error;
}

}  // namespace dbtest
