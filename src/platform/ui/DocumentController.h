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

/// The application's document controller: the list of recently opened
/// documents, newest first and at most maximumRecentDocumentCount() long.
/// Observable key: "recentDocumentURLs". One shared controller per process:
/// the one installed with setShared(), else a plain one made on first use.
/// Main thread only.
class DocumentController : public Object {
public:
    /// A controller with an empty list.
    DocumentController() = default;

    /// The shared controller, made on first use unless one was installed.
    static DocumentController& shared();
    /// Makes `controller` the shared one (the application's own subclass, at
    /// start-up), taking it over; the previous one stays alive for the life
    /// of the process (callers may still hold it) and keeps its list to
    /// itself. Null is refused.
    static void setShared(std::unique_ptr<DocumentController> controller);

    /// The length of the list; 10 unless a subclass says otherwise.
    virtual unsigned long maximumRecentDocumentCount() const { return 10; }

    /// Puts the document's address first (moving it when listed), drops the
    /// oldest beyond the maximum and notifies observers of
    /// "recentDocumentURLs". Empty addresses are refused.
    void noteNewRecentDocumentURL(std::string_view url);
    /// The recent documents' addresses, newest first, within the maximum.
    std::vector<std::string> recentDocumentURLs() const;
    /// Empties the list and notifies observers of "recentDocumentURLs".
    void clearRecentDocuments();

private:
    std::vector<std::string> mRecent;
};

}  // namespace platform
