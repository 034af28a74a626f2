// Reads pictures on a worker thread, one at a time, and hands each result
// to the main thread. A request made while a read runs waits for it and
// replaces any request still waiting; only the latest request's result is
// delivered. Main thread only (the reads run on the worker).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Picture.h"

namespace viewer {

class PictureLoader {
public:
    // Called on the main thread with the picture, or none and the reason.
    using Delivery = std::function<void(const std::string& path, std::optional<Picture> picture,
                                        const std::string& message)>;

    explicit PictureLoader(Delivery delivery);
    // Waits for a read that runs; its result is not delivered.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void request(const std::string& path);
    // Whether a read runs or waits.
    bool isBusy() const { return mWorker.joinable() || mWaiting.has_value(); }

private:
    void start(const std::string& path);
    void finished(const std::string& path, std::optional<Picture> picture,
                  const std::string& message);

    Delivery mDelivery;
    std::thread mWorker;
    std::optional<std::string> mWaiting;
    // Shared with the worker's hand-over, which does nothing once the loader went.
    std::shared_ptr<PictureLoader*> mSelf;
};

}  // namespace viewer
