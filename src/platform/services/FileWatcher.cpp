#include "platform/services/FileWatcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace platform {

struct FileWatcher::Impl {
    QFileSystemWatcher watcher;
    QTimer settle;
};

FileWatcher::FileWatcher(std::function<void(const std::string& path)> handler)
    : d(std::make_unique<Impl>()) {
    d->settle.setSingleShot(true);
    d->settle.setInterval(kSettleMilliseconds);
    QObject::connect(&d->settle, &QTimer::timeout, [this, handler = std::move(handler)] {
        if (mPath.empty()) return;
        // A file replaced by a rename is a new file: watched again.
        const QString file = QString::fromStdString(mPath);
        if (!d->watcher.files().contains(file) && QFileInfo::exists(file)) d->watcher.addPath(file);
        handler(mPath);
    });
    const auto changed = [this](const QString&) {
        if (!mPath.empty()) d->settle.start();
    };
    QObject::connect(&d->watcher, &QFileSystemWatcher::fileChanged, changed);
    QObject::connect(
        &d->watcher, &QFileSystemWatcher::directoryChanged, [this, changed](const QString& folder) {
            // The folder changes for every file in it; only ours counts.
            const QString file = QString::fromStdString(mPath);
            if (!mPath.empty() && !d->watcher.files().contains(file) && QFileInfo::exists(file))
                changed(folder);
        });
}

FileWatcher::~FileWatcher() = default;

void FileWatcher::watch(const std::string& path) {
    if (!d->watcher.files().isEmpty()) d->watcher.removePaths(d->watcher.files());
    if (!d->watcher.directories().isEmpty()) d->watcher.removePaths(d->watcher.directories());
    d->settle.stop();
    mPath = path;
    if (path.empty()) return;
    const QFileInfo info(QString::fromStdString(path));
    d->watcher.addPath(info.absoluteFilePath());
    d->watcher.addPath(info.absolutePath());
    mPath = info.absoluteFilePath().toStdString();
}

}  // namespace platform
