// The per-user defaults store: named values kept as byte data or text in an
// INI file under the XDG config folder. Every write is flushed at once,
// atomically (a new file renamed over the old), under a lock file, merging
// what other processes wrote meanwhile. A store that is not a regular file is
// never read nor written (nothing blocks on a FIFO); a store that cannot be
// parsed is never rewritten: the next write moves it aside as
// "<name>.corrupt-<stamp>" (reported) and writes a fresh one. One object may
// be used from several threads.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The per-user defaults store: named values kept as byte data or text in an
/// INI file. Every write is flushed at once and atomically, merging what other
/// processes wrote meanwhile; a store that is not a regular file, or cannot be
/// parsed, is never overwritten in place. One object may be used from several
/// threads: every call takes the object's lock.
class UserDefaults {
public:
    /// A store kept in the file at `path`; its folder is created on first write.
    explicit UserDefaults(const std::string& path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    /// The application's store, at standardPath(); made on first use (under a
    /// lock, any thread may ask) and kept until resetStandard().
    static UserDefaults& standard();
    /// Forgets the application's store, so the next standard() reads the
    /// environment again (tests).
    static void resetStandard();
    /// $XDG_CONFIG_HOME (or ~/.config) + "/Vexlor/" + the main bundle's
    /// identifier (the executable's name without one) + ".conf"; empty when
    /// there is no config folder.
    static std::string standardPath();
    /// The store of the application with that bundle identifier, as
    /// standardPath() names it (a command reading the utility's preferences).
    static std::string pathForIdentifier(std::string_view identifier);

    /// The store's file, as given to the constructor.
    const std::string& path() const { return mPath; }

    /// Each write stores the value as byte data (setData) or text (setString),
    /// or removes the key (removeObject), and flushes the store. False when it
    /// could not be written (the change then stays only in this object's
    /// memory) or the store is refused: an empty path, a folder that cannot be
    /// made, a file that is not a regular one, or an unreadable one that cannot
    /// be moved aside (the change is not kept).
    ///@{
    bool setData(std::string_view key, std::string_view bytes);
    bool setString(std::string_view key, std::string_view text);
    bool removeObject(std::string_view key);
    ///@}

    /// The byte data under the key; none when absent or stored as text.
    std::optional<std::string> dataForKey(std::string_view key) const;
    /// The text under the key; none when absent or stored as byte data.
    std::optional<std::string> stringForKey(std::string_view key) const;

    /// Writes pending changes and reads what other processes wrote; false on failure.
    bool synchronize();

private:
    /// Checks the store file before a write and moves an unreadable one aside;
    /// false when nothing may be written. Called with mMutex held.
    bool prepareWriteLocked();
    bool syncLocked();

    struct Impl;
    std::string mPath;
    std::unique_ptr<Impl> mImpl;
    mutable std::mutex mMutex;
};

}  // namespace platform
