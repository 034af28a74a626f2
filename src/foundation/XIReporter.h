// The interface of a reporter: an object that records finished message texts.
// Implementations must accept calls from any thread.
#pragma once

namespace Korvel {

/// Records finished message texts, one call per message. XCReporter formats
/// the texts and hands them to the reporter current for the calling thread,
/// so an implementation must accept calls from any thread.
class XIReporter {
public:
    /// Message kinds; any value above 5 is written as a plain message.
    enum EMsgType : int {
        kError = 0,      ///< A failure.
        kWarning = 1,    ///< Something unusual that the program got over.
        kMessage = 2,    ///< A plain message.
        kTrace = 3,      ///< A trace, sent only while the trace mode is on.
        kBench = 4,      ///< A timing, sent only while the benchmark mode is on.
        kMemory = 5,     ///< A memory report, sent only while the memory mode is on.
        kNoMessage = 6,  ///< No kind; written as a plain message.
    };

    virtual ~XIReporter() = default;
    /// Records one finished text of the given kind. Called from any thread;
    /// `text` is only borrowed for the call.
    virtual void Message(EMsgType kind, const char* text) = 0;
};

}  // namespace Korvel
