// One running copy of an application per user and key. The first start
// claims the key and listens on a local socket (Linux's abstract socket
// namespace: nothing on disk, released when the process ends, so a killed
// copy leaves nothing stale); a later start asks it to come to the front
// and is told to end. Only a peer of the same user is heard or believed.
// Main thread only; activation requests arrive through the event loop.
#pragma once

#include <functional>
#include <string>

namespace platform {

class SingleInstance {
public:
    enum class Claim {
        Claimed,       // this process is the one copy
        OtherRunning,  // another copy runs and was asked to come to the front
        Unavailable,   // the key cannot be had (held by another user): run unguarded
    };

    // `key` names the application and its data (such as the support folder).
    explicit SingleInstance(const std::string& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Claim claim();
    // Runs on the main thread each time another start asks this copy to
    // come to the front. Needs the toolkit's event loop.
    void setActivationHandler(std::function<void()> handler);

private:
    struct Listener;
    std::string mName;  // the abstract socket name, without its leading zero byte
    int mSocket = -1;
    Listener* mListener = nullptr;
    std::function<void()> mHandler;
};

}  // namespace platform
