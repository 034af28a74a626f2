// The media library database: media files known by a UUID, the converted copy
// of a source file, and a tree of favourite entries. One process-wide object,
// made by Create and released by Destroy; each statement is serialised by the
// object's lock, so any thread may call it, but compound operations are not
// atomic; a worker thread that imports at length opens its own object
// (XCMediasDatabase) rather than share this one.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "db/CVxlUUID.h"

namespace Korvel {

/// A media found by a search; the path is the media's "file://" address.
struct sMediaRecord {
    /// The media's identifier.
    CVxlUUID uuid;
    /// Its "file://" address.
    std::string path;
    /// Its stored file name.
    std::string fileName;
};

/// One favourite entry; the path is a file-system path.
struct sFavRecord {
    /// The entry's identifier.
    CVxlUUID uuid;
    /// The identifier of the entry it is under.
    CVxlUUID parentUUID;
    /// Its file-system path.
    std::string path;
};

/// The media library database: media files known by a UUID, the converted
/// copy of a source file, and a tree of favourite entries. One process-wide
/// object from Create(), released by Destroy(). Each statement is
/// serialised, so any thread may call it; failures are reported and answer
/// false.
class XIMediasDatabase {
public:
    /// The singleton, made on the first call from the media folder's "file://"
    /// address; later calls return it and ignore the argument. A text that is
    /// not a "file://" address raises std::invalid_argument and makes nothing.
    static XIMediasDatabase* Create(const char* mediaFolderURL);

    /// Closes the database, clears the singleton and deletes the object; the
    /// answer is the closing's.
    virtual bool Destroy() = 0;
    /// Opens (creating when needed) the database file and its three tables.
    virtual bool OpenDB(const char* databasePath) = 0;
    /// Closes the database file; true when it is closed.
    virtual bool CloseDB() = 0;
    /// The path given to the last OpenDB.
    virtual std::string GetDatabasePath() const = 0;
    /// Refuses a path outside the media folder.
    virtual bool AddMedia(const CVxlUUID& uuid, const char* path, const char* fileName) = 0;
    /// Removes the media with this identifier.
    virtual bool RemoveMedia(const CVxlUUID& uuid) = 0;
    /// Fills `record` with the media of this identifier; false when there is
    /// none.
    virtual bool SearchMediaByUUID(const CVxlUUID& uuid, sMediaRecord& record) = 0;
    /// Rows whose stored UUID is not hexadecimal (a damaged or foreign file)
    /// are reported and skipped by the searches, here and for favourites.
    virtual bool SearchMediaByName(const char* fileName, sMediaRecord& record) = 0;
    /// Forgets the converted copy of `oldPath`.
    virtual bool RemoveConvertedMedia(const char* oldPath) = 0;
    /// Records `newPath` as the converted copy of `oldPath`.
    virtual bool AddConvertedMedia(const char* oldPath, const char* newPath) = 0;
    /// The converted path, or empty when there is none.
    virtual std::string GetConvertedPath(const char* oldPath) = 0;
    /// Adds `path` under `parent`; false when it is already there. A path in
    /// the media folder (the folder itself or below it) is stored relative to
    /// it, any other unchanged.
    virtual bool AddFavorite(const char* path, const CVxlUUID& parent) = 0;
    /// Appends the entries matching every given argument to `records` (may be
    /// null); true when there is at least one.
    virtual bool GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid,
                             const char* path, const CVxlUUID* parent) = 0;
    /// Removes the entry and its whole subtree, in one transaction: all of it
    /// or nothing.
    virtual bool RemoveFavorite(const CVxlUUID& uuid) = 0;

    /// Deletes the object; use Destroy() for the singleton.
    virtual ~XIMediasDatabase() = default;

protected:
    /// The singleton, or null.
    static XIMediasDatabase* mSingloton;
    /// Guards the singleton's creation and release.
    static std::mutex mSinglotonLock;
};

}  // namespace Korvel
