#include "PictureLoader.h"

#include "platform/services/MainThread.h"

namespace viewer {

PictureLoader::PictureLoader(Delivery delivery)
    : mDelivery(std::move(delivery)), mSelf(std::make_shared<PictureLoader*>(this)) {}

PictureLoader::~PictureLoader() {
    *mSelf = nullptr;
    if (mWorker.joinable()) mWorker.join();
}

void PictureLoader::request(const std::string& path) {
    if (mWorker.joinable()) {
        mWaiting = path;
        return;
    }
    start(path);
}

void PictureLoader::start(const std::string& path) {
    std::weak_ptr<PictureLoader*> self = mSelf;
    mWorker = std::thread([path, self] {
        std::string message;
        std::optional<Picture> picture = loadPicture(path, message);
        auto result = std::make_shared<std::optional<Picture>>(std::move(picture));
        platform::runOnMainThreadAsync([self, path, result, message] {
            std::shared_ptr<PictureLoader*> alive = self.lock();
            if (alive && *alive) (*alive)->finished(path, std::move(*result), message);
        });
    });
}

void PictureLoader::finished(const std::string& path, std::optional<Picture> picture,
                             const std::string& message) {
    if (mWorker.joinable()) mWorker.join();
    if (mWaiting) {
        const std::string next = *mWaiting;
        mWaiting.reset();
        start(next);
        return;
    }
    mDelivery(path, std::move(picture), message);
}

}  // namespace viewer
