#include "platform/services/FolderChooser.h"

#include <QFileDialog>
#include <QString>
#include <mutex>

namespace platform {

namespace {

using Chooser =
    std::function<std::optional<std::string>(const std::string& title, const std::string& start)>;

std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}

Chooser& chooser() {
    static Chooser f;
    return f;
}

}  // namespace

void setFolderChooser(Chooser f) {
    std::lock_guard<std::mutex> lock(seamMutex());
    chooser() = std::move(f);
}

std::optional<std::string> chooseFolder(const std::string& title, const std::string& startFolder) {
    Chooser seam;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        seam = chooser();
    }
    if (seam) return seam(title, startFolder);
    const QString folder = QFileDialog::getExistingDirectory(nullptr, QString::fromStdString(title),
                                                             QString::fromStdString(startFolder),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

}  // namespace platform
