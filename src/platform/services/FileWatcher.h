// Watches one file for changes on disk (written, replaced, removed) and
// calls its handler on the main thread, once per burst of changes: a writer
// that truncates and fills the file is seen when it has settled. Main thread
// only; needs the toolkit's event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Watches one file for changes on disk (written, replaced, removed) and calls
/// its handler on the main thread, once per burst of changes: a writer that
/// truncates and fills the file is seen when it has settled. Main thread only;
/// needs the toolkit's event loop.
class FileWatcher {
public:
    /// How long the file must stay quiet before the handler runs.
    static constexpr int kSettleMilliseconds = 150;

    /// A watcher that watches nothing yet; `handler` gets the watched path
    /// after each settled burst of changes.
    explicit FileWatcher(std::function<void(const std::string& path)> handler);
    /// Stops watching; the handler is not called afterwards.
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    /// Watches `path` (and its folder, to see it come back after a
    /// replacement) instead of the file watched so far; empty stops watching.
    void watch(const std::string& path);
    /// The watched file; empty when none.
    const std::string& path() const { return mPath; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    std::string mPath;
};

}  // namespace platform
