// The application's document controller: the list of recently opened
// documents, newest first and at most maximumRecentDocumentCount() long.
// One shared controller per process: the one installed with setShared(),
// else a plain one made on first use. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Object.h"

namespace platform {

class DocumentController : public Object {
public:
    DocumentController() = default;

    static DocumentController& shared();
    // Makes `controller` the shared one (the application's own subclass, at
    // start-up); the previous one keeps its list to itself. Null is refused.
    static void setShared(std::unique_ptr<DocumentController> controller);

    // 10 unless a subclass says otherwise.
    virtual unsigned long maximumRecentDocumentCount() const { return 10; }

    // Puts the document first (moving it when listed) and drops the oldest
    // beyond the maximum. Empty addresses are refused.
    void noteNewRecentDocumentURL(std::string_view url);
    // The recent documents, newest first, within the maximum.
    std::vector<std::string> recentDocumentURLs() const;
    void clearRecentDocuments();

private:
    std::vector<std::string> mRecent;
};

}  // namespace platform
