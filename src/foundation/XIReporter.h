// The interface of a reporter: an object that records finished message texts.
// Implementations must accept calls from any thread.
#pragma once

namespace Korvel {

class XIReporter {
public:
    // Message kinds; any value above 5 is written as a plain message.
    enum EMsgType : int {
        kError = 0,
        kWarning = 1,
        kMessage = 2,
        kTrace = 3,
        kBench = 4,
        kMemory = 5,
        kNoMessage = 6,
    };

    virtual ~XIReporter() = default;
    // Records one finished text of the given kind.
    virtual void Message(EMsgType kind, const char* text) = 0;
};

}  // namespace Korvel
