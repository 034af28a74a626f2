// The media library database over one SQLite connection. Paths inside the
// media folder are stored with the folder replaced by "%MEDIAS_PATH%", so the
// file stays valid when the folder moves. Made through XIMediasDatabase::Create;
// text values reach SQL only as string literals.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLiteDatabase.h"
#include "db/XIMediasDatabase.h"

namespace Korvel {

class XCMediasDatabase : public XIMediasDatabase, public XCSQLiteDatabase {
public:
    // Raises std::invalid_argument when `mediaFolderURL` is not a "file://" address.
    explicit XCMediasDatabase(const char* mediaFolderURL);
    ~XCMediasDatabase() override = default;

    bool Destroy() override;
    bool OpenDB(const char* databasePath) override;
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

    // The media folder in file-system and address form, links resolved.
    const std::string& GetMediaFolderPath() const { return mMediaFolderPath; }
    const std::string& GetMediaFolderURL() const { return mMediaFolderURL; }

private:
    bool CheckTables();
    bool TableExists(const char* name);
    // Runs one request with a result object inside its own transaction;
    // failures are reported and answer false.
    bool Run(XISQLRequest& request, XISQLResult* result);
    bool GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid, const char* path,
                     bool substitute, const CVxlUUID* parent);
    std::string StoredFavoritePath(const std::string& path) const;
    std::string ExpandedFavoritePath(std::string stored) const;
    std::string ExpandedMediaPath(std::string stored) const;

    std::string mDatabasePath;
    std::string mMediaFolderPath;
    std::string mMediaFolderURL;
    bool mTablesReady = false;
};

}  // namespace Korvel
