#include "platform/ui/DocumentController.h"

#include <algorithm>

namespace platform {

namespace {

std::unique_ptr<DocumentController>& sharedSlot() {
    // Kept for the process, like the application.
    static auto* slot = new std::unique_ptr<DocumentController>;
    return *slot;
}

}  // namespace

DocumentController& DocumentController::shared() {
    std::unique_ptr<DocumentController>& slot = sharedSlot();
    if (!slot) slot = std::make_unique<DocumentController>();
    return *slot;
}

void DocumentController::setShared(std::unique_ptr<DocumentController> controller) {
    if (!controller) return;
    // The replaced controller stays alive: callers may still hold it.
    static auto* retired = new std::vector<std::unique_ptr<DocumentController>>;
    if (sharedSlot()) retired->push_back(std::move(sharedSlot()));
    sharedSlot() = std::move(controller);
}

void DocumentController::noteNewRecentDocumentURL(std::string_view url) {
    if (url.empty()) return;
    mRecent.erase(std::remove(mRecent.begin(), mRecent.end(), url), mRecent.end());
    mRecent.insert(mRecent.begin(), std::string(url));
    if (mRecent.size() > maximumRecentDocumentCount()) mRecent.resize(maximumRecentDocumentCount());
    didChangeValueForKey("recentDocumentURLs");
}

std::vector<std::string> DocumentController::recentDocumentURLs() const {
    const size_t n = std::min<size_t>(mRecent.size(), maximumRecentDocumentCount());
    return {mRecent.begin(), mRecent.begin() + static_cast<std::ptrdiff_t>(n)};
}

void DocumentController::clearRecentDocuments() {
    mRecent.clear();
    didChangeValueForKey("recentDocumentURLs");
}

}  // namespace platform
