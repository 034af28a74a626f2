// The media library database over one SQLite connection. Paths inside the
// media folder are stored with the folder replaced by "%MEDIAS_PATH%", so the
// file stays valid when the folder moves. Made through XIMediasDatabase::Create;
// text values reach SQL only as string literals. Besides the interface, it
// adds many media at once and imports a folder, each in one transaction.
// Every statement runs under the connection's lock, so any thread may call
// it; a worker that imports at length (the utility's library) opens a
// connection of its own rather than share the main thread's.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "db/XIMediasDatabase.h"

namespace Korvel {

/// One media to add: its identifier, its file-system path and the name stored.
struct sMediaToAdd {
    /// The media's identifier.
    CVxlUUID uuid;
    /// Its file-system path, inside the media folder.
    std::string path;
    /// The file name stored (what searches by name compare).
    std::string fileName;
};

/// What an import did. When `completed` is false nothing of it was stored
/// and `error` says why; the counts then tell what would have been done.
struct sMediaImportResult {
    /// A path that was not imported, and why.
    struct Refusal {
        /// The path as found or given.
        std::string path;
        /// Why it was refused.
        std::string reason;
    };
    /// Whether the import was stored.
    bool completed = false;
    /// Why it was not, when it was not.
    std::string error;
    /// The media added.
    size_t added = 0;
    size_t present = 0;  ///< already in the library (or named twice)
    size_t ignored = 0;  ///< not a media by its file name
    /// The paths refused, with their reasons.
    std::vector<Refusal> refused;
};

/// The media library database (XIMediasDatabase) over one SQLite
/// connection, with imports of many media in one transaction. Every
/// statement runs under the connection's lock, so any thread may call it;
/// failures are reported and answer false (or -1).
class XCMediasDatabase : public XIMediasDatabase, public XCSQLiteDatabase {
public:
    /// Raises std::invalid_argument when `mediaFolderURL` is not a "file://" address.
    explicit XCMediasDatabase(const char* mediaFolderURL);
    ~XCMediasDatabase() override = default;

    bool Destroy() override;
    /// Opens the file (a link is refused) and checks that its schema is the
    /// library's own: three tables and their indexes exactly as this library
    /// makes them, nothing else. A file holding anything else (a trigger, a
    /// view, another table or column) is refused with a report. Missing
    /// tables are made in one transaction; a new file that could not be
    /// filled is removed again.
    bool OpenDB(const char* databasePath) override;
    /// Read-only: never creates the file nor a table. A missing file or one
    /// without the media table is an empty library.
    bool OpenDB(const char* databasePath, bool readOnly);
    bool CloseDB() override;
    std::string GetDatabasePath() const override { return mDatabasePath; }
    bool AddMedia(const CVxlUUID& uuid, const char* path, const char* fileName) override;
    bool RemoveMedia(const CVxlUUID& uuid) override;
    bool SearchMediaByUUID(const CVxlUUID& uuid, sMediaRecord& record) override;
    bool SearchMediaByName(const char* fileName, sMediaRecord& record) override;
    bool RemoveConvertedMedia(const char* oldPath) override;
    bool AddConvertedMedia(const char* oldPath, const char* newPath) override;
    std::string GetConvertedPath(const char* oldPath) override;
    bool AddFavorite(const char* path, const CVxlUUID& parent) override;
    bool GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid, const char* path,
                     const CVxlUUID* parent) override;
    bool RemoveFavorite(const CVxlUUID& uuid) override;

    /// Whether a file name is one of the media the library takes.
    using MediaNameFilter = std::function<bool(std::string_view fileName)>;
    /// Told how many of the found media have been stored, out of how many.
    using ImportProgress = std::function<void(size_t done, size_t total)>;

    /// Adds every media in one transaction: all or nothing. Refuses (before
    /// writing) a path outside the media folder, as AddMedia does.
    bool AddMedias(const std::vector<sMediaToAdd>& medias);
    /// Walks the media folder, or the given folders and files inside it, and
    /// adds every regular file `isMedia` accepts with a fresh UUID and its file
    /// name, in one transaction. Skips files already stored; never follows a
    /// link out of the media folder nor a link to a folder; an unreadable
    /// folder, a special file or a link that leads out is refused with its
    /// reason. Relative paths are taken from the current folder.
    sMediaImportResult ImportMedias(const std::vector<std::string>& paths,
                                    const MediaNameFilter& isMedia,
                                    const ImportProgress& progress = {});
    /// Every media whose file name is exactly `fileName` (the interface's
    /// search, every row); false on error or when there is none.
    bool SearchMediasByName(const char* fileName, std::vector<sMediaRecord>& records);
    /// Every media, or those whose file name contains `containing`, in the
    /// order of their paths; false on an error.
    bool ListMedias(std::vector<sMediaRecord>& records, std::string_view containing = {});
    /// Removes every media stored for `path` (a file inside the media folder,
    /// which need not exist any more), in one transaction; answers how many
    /// were removed, or -1 on an error or for a path outside the folder.
    long RemoveMediaByPath(const char* path);
    /// The number of media, or -1 on an error.
    long CountMedias();

    /// The media folder in file-system and address form, links resolved.
    const std::string& GetMediaFolderPath() const { return mMediaFolderPath; }
    /// The media folder's "file://" address.
    const std::string& GetMediaFolderURL() const { return mMediaFolderURL; }

private:
    bool CheckTables();
    /// Reads sqlite_master; a failure is reported and answers false.
    bool ReadSchema(XCSQLiteResult& schema);
    /// The first schema entry that is not the library's own ("type name"), or
    /// empty; `tables` gets the library's tables found, `index` whether the
    /// index on file names is there.
    std::string ForeignSchema(const XISQLResult& schema, std::set<std::string>& tables,
                              bool& index) const;
    /// Runs one request with a result object inside its own transaction;
    /// failures are reported and answer false.
    bool Run(XISQLRequest& request, XISQLResult* result);
    bool GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid, const char* path,
                     bool substitute, const CVxlUUID* parent);
    std::string StoredFavoritePath(const std::string& path) const;
    std::string ExpandedFavoritePath(std::string stored) const;
    std::string ExpandedMediaPath(std::string stored) const;
    /// The Path column for a media file, or false when it lies outside.
    /// Reports a path outside, naming `operation`.
    bool StoredMediaPath(const char* path, std::string& stored, const char* operation) const;
    /// Fills `records` from rows of Medias; rows with a damaged UUID are
    /// reported and left out.
    void ReadMediaRows(const XISQLResult& result, std::vector<sMediaRecord>& records) const;
    bool AddMediaInScope(const CVxlUUID& uuid, const std::string& stored,
                         const std::string& fileName);

    std::string mDatabasePath;
    std::string mMediaFolderPath;
    std::string mMediaFolderURL;
    bool mTablesReady = false;
    /// Opened read-only on a file without the media table, or without a file.
    bool mEmptyLibrary = false;
};

}  // namespace Korvel
