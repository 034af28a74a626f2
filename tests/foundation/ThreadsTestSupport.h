// Helpers of the thread, lock and memory suites: a reporter that keeps every
// message it receives, and a one-shot signal between threads.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/XIReporter.h"

namespace threadstest {

class RecordingReporter : public Korvel::XIReporter {
public:
    void Message(EMsgType kind, const char* text) override {
        std::lock_guard<std::mutex> hold(mLock);
        mMessages.emplace_back(kind, text ? text : "");
    }
    std::vector<std::pair<EMsgType, std::string>> messages() const {
        std::lock_guard<std::mutex> hold(mLock);
        return mMessages;
    }
    bool has(EMsgType kind, const std::string& text) const {
        auto all = messages();
        return std::find(all.begin(), all.end(), std::make_pair(kind, text)) != all.end();
    }
    void clear() {
        std::lock_guard<std::mutex> hold(mLock);
        mMessages.clear();
    }

private:
    mutable std::mutex mLock;
    std::vector<std::pair<EMsgType, std::string>> mMessages;
};

// Opened once; every wait returns once it is open.
class Signal {
public:
    void open() {
        std::lock_guard<std::mutex> hold(mLock);
        mOpen = true;
        mChanged.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(mLock);
        mChanged.wait(hold, [this] { return mOpen; });
    }
    bool isOpen() {
        std::lock_guard<std::mutex> hold(mLock);
        return mOpen;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mOpen = false;
};

}  // namespace threadstest
