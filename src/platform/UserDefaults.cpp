#include "platform/UserDefaults.h"

#include <unistd.h>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdlib>

#include "platform/Bundle.h"
#include "platform/UserFolders.h"

namespace platform {

struct UserDefaults::Impl {
    explicit Impl(const std::string& path)
        : settings(QString::fromStdString(path), QSettings::IniFormat) {
        settings.setFallbacksEnabled(false);
    }
    QSettings settings;
};

namespace {

QString toKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

std::unique_ptr<UserDefaults>& standardSlot() {
    static std::unique_ptr<UserDefaults> slot;
    return slot;
}

std::mutex& standardMutex() {
    static std::mutex m;
    return m;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

UserDefaults::UserDefaults(const std::string& path)
    : mPath(path), mImpl(std::make_unique<Impl>(path)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    std::lock_guard<std::mutex> lock(standardMutex());
    std::unique_ptr<UserDefaults>& slot = standardSlot();
    if (!slot) slot = std::make_unique<UserDefaults>(standardPath());
    return *slot;
}

void UserDefaults::resetStandard() {
    std::lock_guard<std::mutex> lock(standardMutex());
    standardSlot().reset();
}

std::string UserDefaults::standardPath() {
    std::string config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        config = xdg;
    else if (home && home[0] == '/')
        config = std::string(home) + "/.config";
    else
        return {};
    std::string name = Bundle::main().identifier();
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        name = "vexlor";
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            const std::string path(exe, static_cast<size_t>(n));
            name = path.substr(path.rfind('/') + 1);
        }
    }
    return config + "/Vexlor/" + name + ".conf";
}

bool UserDefaults::setData(std::string_view key, std::string_view bytes) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mImpl->settings.setValue(toKey(key),
                                 QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return synchronize();
}

bool UserDefaults::setString(std::string_view key, std::string_view text) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mImpl->settings.setValue(
            toKey(key), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return synchronize();
}

bool UserDefaults::removeObject(std::string_view key) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mImpl->settings.remove(toKey(key));
    }
    return synchronize();
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const QVariant value = mImpl->settings.value(toKey(key));
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const QVariant value = mImpl->settings.value(toKey(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPath.empty()) return false;
    const std::string folder = folderOf(mPath);
    if (!folder.empty() && !createDirectoryWithIntermediates(folder, nullptr)) return false;
    mImpl->settings.sync();
    return mImpl->settings.status() == QSettings::NoError;
}

}  // namespace platform
