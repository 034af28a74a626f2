#include "ui/MCStatusCenter.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>

#include "platform/UserDefaults.h"

namespace {

// A boolean as the user defaults hold it: one byte, 0 or 1. A text value
// written by hand ("YES", "true", "1") counts as well; anything else is NO.
bool readBool(const char* key) {
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (const std::optional<std::string> data = defaults.dataForKey(key))
        return data->size() == 1 && (*data)[0] != 0;
    if (std::optional<std::string> text = defaults.stringForKey(key)) {
        std::transform(text->begin(), text->end(), text->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return *text == "yes" || *text == "true" || *text == "1";
    }
    return false;
}

void writeBool(const char* key, bool value) {
    platform::UserDefaults::standard().setData(key, std::string(1, value ? '\x01' : '\x00'));
}

}  // namespace

MCStatusCenter* MCStatusCenter::sharedInstance(MCStatusCenter* (*make)()) {
    static std::once_flag once;
    // Kept for the process; never destroyed.
    static MCStatusCenter* instance = nullptr;
    std::call_once(once, [make] { instance = make(); });
    return instance;
}

void MCStatusCenter::setFlag(Flag which, bool value, const char* key) {
    mFlags[static_cast<int>(which)].store(value);
    didChangeValueForKey(key);
}

std::shared_ptr<Korvel::XCThread> MCStatusCenter::waitingThread() const {
    std::lock_guard<std::mutex> lock(mThreadMutex);
    return mWaitingThread;
}

void MCStatusCenter::setWaitingThread(std::shared_ptr<Korvel::XCThread> thread) {
    {
        std::shared_ptr<Korvel::XCThread> previous;  // released outside the lock
        std::lock_guard<std::mutex> lock(mThreadMutex);
        previous = std::exchange(mWaitingThread, std::move(thread));
    }
    didChangeValueForKey("waitingThread");
}

bool MCStatusCenter::isSideBarLocked() const {
    return readBool(kIsSideBarLocked);
}

void MCStatusCenter::setIsSideBarLocked(bool locked) {
    writeBool(kIsSideBarLocked, locked);
    didChangeValueForKey("isSideBarLocked");
}

bool MCStatusCenter::isBottomBarLocked() const {
    return readBool(kIsBottomBarLocked);
}

void MCStatusCenter::setIsBottomBarLocked(bool locked) {
    writeBool(kIsBottomBarLocked, locked);
    didChangeValueForKey("isBottomBarLocked");
}
