#include "platform/services/FileChooser.h"

#include <QFileDialog>
#include <QString>
#include <mutex>

namespace platform {

namespace {

std::mutex& seamMutex() {
    static std::mutex m;
    return m;
}

FileChooser& seam() {
    static FileChooser f;
    return f;
}

}  // namespace

void setFileChooser(FileChooser chooser) {
    std::lock_guard<std::mutex> lock(seamMutex());
    seam() = std::move(chooser);
}

std::optional<std::string> chooseFile(const std::string& title, const std::string& startFolder,
                                      const std::string& filterName,
                                      const std::vector<std::string>& extensions,
                                      const std::string& allFilesName) {
    FileChooser chooser;
    {
        std::lock_guard<std::mutex> lock(seamMutex());
        chooser = seam();
    }
    if (chooser) return chooser(title, startFolder, extensions);
    // Each extension in both cases: the desktop's dialog matches case-sensitively.
    QString patterns;
    for (const std::string& extension : extensions) {
        const QString e = QString::fromStdString(extension);
        patterns += QStringLiteral("*.") + e.toLower() + QStringLiteral(" *.") + e.toUpper() + ' ';
    }
    const QString filter = QString::fromStdString(filterName) + " (" + patterns.trimmed() + ");;" +
                           QString::fromStdString(allFilesName) + " (*)";
    const QString file = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(title),
                                                      QString::fromStdString(startFolder), filter);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

}  // namespace platform
