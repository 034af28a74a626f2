// One running copy of an application per user and key. The first start
// takes a lock in a folder only the user can reach ($XDG_RUNTIME_DIR when it
// is the user's own with mode 0700, else a private folder under /tmp) and
// listens on a socket beside it; a later start asks it to come to the front
// and is told to end. Other users can neither reach the socket nor hold the
// lock, and every connect, read and write has a time bound: a copy that does
// not answer (stopped, hung) is said so, a silent client is dropped without
// stalling the event loop. Main thread only; activation requests arrive
// through the event loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

/// One running copy of an application per user and key. The first start
/// takes a lock in a folder only the user can reach and listens on a socket
/// beside it; a later start asks it to come to the front and is told to end.
/// Every connect, read and write has a time bound. Main thread only;
/// activation requests arrive through the event loop.
class SingleInstance {
public:
    /// What claim() found.
    enum class Claim {
        Claimed,       ///< This process is the one copy.
        OtherRunning,  ///< Another copy runs and was brought to the front.
        NotAnswering,  ///< Another copy holds the lock but did not answer in time.
        Unavailable,   ///< No private folder could be had: run unguarded.
    };

    /// `key` names the application and its data (such as the support folder).
    explicit SingleInstance(const std::string& key);
    /// Stops listening; a copy that claimed removes its socket and releases
    /// the lock, so that a later start may claim.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// Claims the one copy; when another copy runs, asks it to come to the
    /// front and hands it `arguments` (at most 4096, 1 MiB in all).
    Claim claim(const std::vector<std::string>& arguments = {});
    /// Runs on the main thread each time another start asks this copy to
    /// come to the front. Needs the toolkit's event loop.
    void setActivationHandler(std::function<void()> handler);
    /// Runs on the main thread, after the activation handler, with the
    /// arguments a later start handed over (never with none).
    void setArgumentsHandler(std::function<void(const std::vector<std::string>&)> handler);

    /// The bound on each connect, read and write, in milliseconds (3000
    /// unless set); a client silent for longer is dropped.
    void setTimeBound(int milliseconds) { mTimeBoundMs = milliseconds; }
    /// The socket's path, once claim() has found the folder; else empty.
    const std::string& socketPath() const { return mSocketPath; }

private:
    struct Listener;
    void startListening();
    std::string mName;        // the socket's file name, from the user and the key
    std::string mSocketPath;  // in the private folder
    int mLock = -1;           // the lock file, held while this copy runs
    int mSocket = -1;
    int mTimeBoundMs = 3000;
    Listener* mListener = nullptr;
    std::function<void()> mHandler;
    std::function<void(const std::vector<std::string>&)> mArgumentsHandler;
};

}  // namespace platform
