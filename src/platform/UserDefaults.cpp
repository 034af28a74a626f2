#include "platform/UserDefaults.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "foundation/XCReporter.h"

#include "platform/Bundle.h"
#include "platform/UserFolders.h"

namespace platform {

struct UserDefaults::Impl {
    // Reads the store at `path` into a fresh settings object.
    void open(const std::string& path) {
        settings.reset();  // the old object lets go of the file first
        settings = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
        settings->setFallbacksEnabled(false);
    }
    // Null while the store is refused (not a regular file): reading it could block.
    std::unique_ptr<QSettings> settings;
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

enum class StoreFile { Absent, Regular, Unparsable, NotRegular, Unreadable };

// Whether the INI text `content` reads without a format error, judged by the
// settings reader itself on a private copy beside the store (the store's own
// settings object may hold changes that any sync of it would write).
bool Parses(const std::string& path, const std::string& content) {
    const std::string folder = folderOf(path);
    std::string probe = (folder.empty() ? std::string(".") : folder) + "/." +
                        path.substr(path.rfind('/') + 1) + ".check-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return true;  // cannot tell: the settings reader decides as before
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    QSettings::Status status = QSettings::NoError;
    if (written == content.size()) {
        const QSettings check(QString::fromStdString(probe), QSettings::IniFormat);
        // Sections are parsed when first asked for; only then are their errors known.
        (void)check.allKeys();
        status = check.status();
    }
    unlink(probe.c_str());
    return status != QSettings::FormatError;
}

// What lies at the store's path. Opened without blocking, so that a FIFO
// there is seen for what it is; with `parse`, a regular file is also read.
StoreFile InspectStore(const std::string& path, bool parse) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? StoreFile::Absent : StoreFile::Unreadable;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return StoreFile::NotRegular;
    }
    std::string content;
    char buffer[65536];
    ssize_t n = 0;
    while (parse && (n = read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (!parse) return StoreFile::Regular;
    if (n < 0) return StoreFile::Unreadable;
    return Parses(path, content) ? StoreFile::Regular : StoreFile::Unparsable;
}

void ReportNotRegular(const std::string& path) {
    Korvel::XCReporter::Error(
        "UserDefaults: the store %s is not a regular file; it is neither read nor written",
        path.c_str());
}

// "<path>.corrupt-YYYY-MM-DD-HHMMSS", with "-<n>" when that is taken.
bool SetAside(const std::string& path, std::string* aside) {
    char stamp[32] = "";
    const time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    for (int n = 0; n < 100; ++n) {
        *aside = path + ".corrupt-" + stamp + (n > 0 ? "-" + std::to_string(n) : std::string());
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside->c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

UserDefaults::UserDefaults(const std::string& path) : mPath(path), mImpl(std::make_unique<Impl>()) {
    if (InspectStore(path, false) == StoreFile::NotRegular)
        ReportNotRegular(path);
    else
        mImpl->open(path);
}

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
    return pathForIdentifier(name);
}

std::string UserDefaults::pathForIdentifier(std::string_view identifier) {
    std::string config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
        config = xdg;
    else if (home && home[0] == '/')
        config = std::string(home) + "/.config";
    else
        return {};
    return config + "/Vexlor/" + std::string(identifier) + ".conf";
}

bool UserDefaults::setData(std::string_view key, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!prepareWriteLocked()) return false;
    mImpl->settings->setValue(toKey(key),
                              QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return syncLocked();
}

bool UserDefaults::setString(std::string_view key, std::string_view text) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!prepareWriteLocked()) return false;
    mImpl->settings->setValue(toKey(key),
                              QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return syncLocked();
}

bool UserDefaults::removeObject(std::string_view key) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!prepareWriteLocked()) return false;
    mImpl->settings->remove(toKey(key));
    return syncLocked();
}

std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mImpl->settings) return std::nullopt;
    const QVariant value = mImpl->settings->value(toKey(key));
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mImpl->settings) return std::nullopt;
    const QVariant value = mImpl->settings->value(toKey(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mMutex);
    return prepareWriteLocked() && syncLocked();
}

bool UserDefaults::prepareWriteLocked() {
    if (mPath.empty()) return false;
    const std::string folder = folderOf(mPath);
    if (!folder.empty() && !createDirectoryWithIntermediates(folder, nullptr)) return false;
    const StoreFile file = InspectStore(mPath, true);
    if (file == StoreFile::NotRegular) {
        ReportNotRegular(mPath);
        return false;
    }
    if (file == StoreFile::Unparsable) {
        // Never rewritten: the store moves aside, and a fresh one starts from
        // what this object last read well (nothing when it never did).
        std::vector<std::pair<QString, QVariant>> lastGood;
        if (mImpl->settings) {
            // Asking for the keys parses every section, so the status is known after.
            const QStringList keys = mImpl->settings->allKeys();
            if (mImpl->settings->status() == QSettings::NoError) {
                for (const QString& key : keys)
                    lastGood.emplace_back(key, mImpl->settings->value(key));
            }
        }
        std::string aside;
        if (!SetAside(mPath, &aside)) {
            Korvel::XCReporter::Error(
                "UserDefaults: the store %s cannot be read and cannot be moved aside; it is "
                "not written",
                mPath.c_str());
            return false;
        }
        Korvel::XCReporter::Error(
            "UserDefaults: the store %s could not be read; it was moved aside as %s and a "
            "fresh store is written",
            mPath.c_str(), aside.c_str());
        mImpl->open(mPath);
        for (const auto& [key, value] : lastGood)
            mImpl->settings->setValue(key, value);
        return true;
    }
    // A store refused earlier, or an object whose last sync failed: start
    // again from the file as it is now.
    if (!mImpl->settings || mImpl->settings->status() != QSettings::NoError) mImpl->open(mPath);
    return true;
}

bool UserDefaults::syncLocked() {
    mImpl->settings->sync();
    return mImpl->settings->status() == QSettings::NoError;
}

}  // namespace platform
