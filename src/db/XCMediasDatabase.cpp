#include "db/XCMediasDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "db/XCSQLCreateTableRequest.h"
#include "db/XCSQLDeleteRequest.h"
#include "db/XCSQLInsertRequest.h"
#include "db/XCSQLSelectRequest.h"
#include "db/XCSQLiteResult.h"
#include "db/XCSQLiteTransaction.h"
#include "foundation/CChemin.h"
#include "foundation/XCReporter.h"

namespace Korvel {

namespace {

const char kPlaceholder[] = "%MEDIAS_PATH%";
constexpr size_t kPlaceholderLength = sizeof kPlaceholder - 1;

const char kExecQueryException[] = "XCMediasDatabase ExecQuery() Exception : %d %s\n";

std::string Text(const char* text) {
    return text ? text : "";
}

void ReportException(const char* format, const XCSQLiteException& e) {
    XCReporter::Message(XIReporter::kError, format, e.GetCode(), e.GetMessage().c_str());
}

// File names are searched often; an index keeps that from reading every row.
// The tables themselves stay exactly as the other applications create them.
const char kFileNameIndex[] = "CREATE INDEX IF NOT EXISTS MediasFileName ON Medias (FileName)";
// Every entry of the schema, as the check compares them.
const char kSchemaQuery[] = "SELECT type, name, tbl_name, sql FROM sqlite_master";
// The index as SQLite keeps it in the schema.
const char kFileNameIndexAsStored[] = "CREATE INDEX MediasFileName ON Medias (FileName)";

// Reads a stored UUID text; a damaged one is reported and answers false.
bool ParseStoredUUID(const std::string& text, CVxlUUID& uuid) {
    try {
        uuid = CVxlUUID(text.c_str());
        return true;
    } catch (const std::runtime_error&) {
        XCReporter::Message(XIReporter::kError,
                            "XCMediasDatabase: skipping a row with a damaged UUID (%s)\n",
                            text.c_str());
        return false;
    }
}

XCSQLCreateTableRequest CreateStatement(const std::string& table) {
    using Item = XCSQLCreateTableItem;
    XCSQLCreateTableRequest request(table);
    if (table == "Medias") {
        request.AddItem("UUID", Item::kText, Item::kPrimaryKey);
        request.AddItem("Path", Item::kText, 0);
        request.AddItem("FileName", Item::kText, 0);
    } else if (table == "ConvertedMedias") {
        request.AddItem("OldPath", Item::kText, Item::kPrimaryKey);
        request.AddItem("NewPath", Item::kText, 0);
    } else {
        request.AddItem("UUID", Item::kText, Item::kPrimaryKey);
        request.AddItem("ParentUUID", Item::kText, 0);
        request.AddItem("Path", Item::kText, 0);
    }
    return request;
}

}  // namespace

XCMediasDatabase::XCMediasDatabase(const char* mediaFolderURL)
    : mMediaFolderURL(Text(mediaFolderURL)) {
    const CChemin folder(CChemin::kURL, mediaFolderURL);
    std::string resolved;
    if (CChemin::ResolveSymbolicLink(folder.str(), &resolved)) {
        mMediaFolderPath = resolved;
        mMediaFolderURL = CChemin(resolved).DonneURL();
    } else {
        mMediaFolderPath = folder.str();
    }
}

bool XCMediasDatabase::Destroy() {
    const bool closed = CloseDB();
    {
        std::lock_guard<std::mutex> guard(mSinglotonLock);
        if (mSingloton == this) mSingloton = nullptr;
    }
    delete this;
    return closed;
}

bool XCMediasDatabase::OpenDB(const char* databasePath) {
    return OpenDB(databasePath, false);
}

bool XCMediasDatabase::OpenDB(const char* databasePath, bool readOnly) {
    mDatabasePath = Text(databasePath);
    mTablesReady = false;
    mEmptyLibrary = false;
    // The folder that holds the file must exist; SQLite creates only the file.
    const size_t slash = mDatabasePath.rfind('/');
    std::string folder = ".";
    if (slash == 0)
        folder = "/";
    else if (slash != std::string::npos)
        folder = mDatabasePath.substr(0, slash);
    if (mDatabasePath.empty() || !CChemin(folder).RepertoireExiste()) return false;

    struct stat before;
    const bool existed = lstat(mDatabasePath.c_str(), &before) == 0;
    if (readOnly && !existed) {
        // Nothing to read, and nothing is made: an empty library.
        mEmptyLibrary = true;
        return true;
    }
    if (Open(mDatabasePath, readOnly) != 0) {
        XCReporter::Message(XIReporter::kError, "XCMediasDatabase::OpenDB: could not open (%s)\n",
                            mDatabasePath.c_str());
        return false;
    }
    if (CheckTables()) return true;
    // Nothing more runs on a file that is not a library. One this open made
    // and could not fill is not left behind empty.
    CloseWithoutVacuum();
    struct stat after;
    if (!existed && lstat(mDatabasePath.c_str(), &after) == 0 && S_ISREG(after.st_mode) &&
        after.st_size == 0 && after.st_uid == geteuid())
        unlink(mDatabasePath.c_str());
    return false;
}

namespace {

// A schema statement as compared: without spaces, quotes and the final
// semicolon, in lower case.
std::string Normalised(const std::string& sql) {
    std::string text;
    for (char c : sql) {
        if (isspace(static_cast<unsigned char>(c)) || c == '"' || c == '`' || c == '[' ||
            c == ']' || c == ';')
            continue;
        text += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

const char* const kTables[] = {"Medias", "ConvertedMedias", "Favorites"};

}  // namespace

std::string XCMediasDatabase::ForeignSchema(const XISQLResult& schema,
                                            std::set<std::string>& tables, bool& index) const {
    static const std::string kNone = "<none>";
    tables.clear();
    index = false;
    for (unsigned i = 0; i < schema.GetRowCount(); ++i) {
        const XISQLResultRow* row = schema.GetRow(i);
        const std::string type = row->GetString("type", kNone);
        const std::string name = row->GetString("name", kNone);
        const std::string sql = row->GetString("sql", "");
        bool ours = false;
        for (const char* table : kTables) {
            if (type == "table" && name == table)
                ours = Normalised(sql) == Normalised(CreateStatement(table).GetRequest());
            else if (type == "index" && name == std::string("sqlite_autoindex_") + table + "_1")
                ours = sql.empty() && row->GetString("tbl_name", kNone) == table;
            if (ours) {
                if (type == "table") tables.insert(table);
                break;
            }
        }
        if (!ours && type == "index" && name == "MediasFileName")
            ours = index = Normalised(sql) == Normalised(kFileNameIndexAsStored);
        if (!ours) return type + " " + name;
    }
    return {};
}

bool XCMediasDatabase::ReadSchema(XCSQLiteResult& schema) {
    try {
        ExecQuery(std::string(kSchemaQuery), &schema, false);
        return true;
    } catch (const XCSQLiteException& e) {
        ReportException(
            "XCMediasDatabase::TableExists: GetTableNames ExecQuery() Exception : %d %s\n", e);
        return false;
    }
}

bool XCMediasDatabase::CheckTables() {
    // Only the library's own schema is accepted: a file from elsewhere may
    // hold triggers, views or computed columns that run with every statement.
    XCSQLiteResult schema;
    if (!ReadSchema(schema)) return false;
    std::set<std::string> tables;
    bool index = false;
    if (const std::string foreign = ForeignSchema(schema, tables, index); !foreign.empty()) {
        XCReporter::Message(XIReporter::kError,
                            "XCMediasDatabase::OpenDB: %s is not a media library: it holds the "
                            "%s, which the library does not have\n",
                            mDatabasePath.c_str(), foreign.c_str());
        return false;
    }
    if (IsReadOnly()) {
        // Nothing is created: without the media table, the library is empty.
        mEmptyLibrary = tables.count("Medias") == 0;
        mTablesReady = !mEmptyLibrary;
        return true;
    }
    if (tables.size() < std::size(kTables)) {
        // The missing tables are made in one transaction: all or none.
        try {
            XCSQLiteTransaction scope(*this);
            // Another process may have made them meanwhile.
            XCSQLiteResult again;
            ExecQuery(std::string(kSchemaQuery), &again, false);
            if (const std::string foreign = ForeignSchema(again, tables, index); !foreign.empty())
                throw XCSQLiteException("ERROR : the library holds the " + foreign, -1);
            for (const char* table : kTables) {
                if (tables.count(table)) continue;
                XCSQLCreateTableRequest request = CreateStatement(table);
                XCSQLiteResult result;
                ExecQuery(&request, &result, true);
            }
            ExecQuery(std::string(kFileNameIndex), nullptr, true);
            scope.Commit();
            index = true;
        } catch (const XCSQLiteException& e) {
            ReportException(kExecQueryException, e);
            return false;
        }
    }
    mTablesReady = true;
    if (!index) {
        try {
            ExecQuery(std::string(kFileNameIndex), nullptr, true);
        } catch (const XCSQLiteException& e) {
            // A read-only file still serves, only slower.
            ReportException(kExecQueryException, e);
        }
    }
    return true;
}

bool XCMediasDatabase::CloseDB() {
    try {
        return Close() != -1;
    } catch (const XCSQLiteException& e) {
        ReportException(
            "XCMediasDatabase::CloseDB(): Exception from XCSQLiteDatabase::Close: %d %s\n", e);
        return false;
    }
}

bool XCMediasDatabase::Run(XISQLRequest& request, XISQLResult* result) {
    try {
        ExecQuery(&request, result, true);
        return true;
    } catch (const XCSQLiteException& e) {
        ReportException(kExecQueryException, e);
        return false;
    }
}

bool XCMediasDatabase::StoredMediaPath(const char* path, std::string& stored,
                                       const char* operation) const {
    CChemin media(Text(path));
    media.ResolveSymbolicLink();
    stored = media.DonneURL();
    // Only a media inside the media folder can be stored relative to it; any
    // other path would lose its beginning to the placeholder.
    const size_t length = mMediaFolderURL.size();
    const bool inside = stored.size() > length && stored.compare(0, length, mMediaFolderURL) == 0 &&
                        (mMediaFolderURL.back() == '/' || stored[length] == '/');
    if (!inside) {
        XCReporter::Message(XIReporter::kError,
                            "XCMediasDatabase::%s: path outside the media folder (%s)\n", operation,
                            stored.c_str());
        return false;
    }
    stored.replace(0, length, kPlaceholder);
    return true;
}

bool XCMediasDatabase::AddMediaInScope(const CVxlUUID& uuid, const std::string& stored,
                                       const std::string& fileName) {
    XCSQLInsertRequest request("Medias");
    request.AddItem("UUID", uuid.ToString());
    request.AddItem("Path", stored);
    request.AddItem("FileName", fileName);
    XCSQLiteResult result;
    return Run(request, &result);
}

bool XCMediasDatabase::AddMedia(const CVxlUUID& uuid, const char* path, const char* fileName) {
    std::string stored;
    if (!StoredMediaPath(path, stored, "AddMedia")) return false;
    return AddMediaInScope(uuid, stored, Text(fileName));
}

bool XCMediasDatabase::AddMedias(const std::vector<sMediaToAdd>& medias) {
    std::vector<std::string> stored(medias.size());
    for (size_t i = 0; i < medias.size(); ++i)
        if (!StoredMediaPath(medias[i].path.c_str(), stored[i], "AddMedias")) return false;
    try {
        XCSQLiteTransaction scope(*this);
        for (size_t i = 0; i < medias.size(); ++i)
            if (!AddMediaInScope(medias[i].uuid, stored[i], medias[i].fileName)) return false;
        scope.Commit();
        return true;
    } catch (const XCSQLiteException& e) {
        ReportException(kExecQueryException, e);
        return false;
    }
}

bool XCMediasDatabase::RemoveMedia(const CVxlUUID& uuid) {
    XCSQLDeleteRequest request("Medias");
    request.AddSearchParameter("UUID", uuid.ToString());
    XCSQLiteResult result;
    return Run(request, &result);
}

std::string XCMediasDatabase::ExpandedMediaPath(std::string stored) const {
    return stored.replace(0, kPlaceholderLength, mMediaFolderURL);
}

bool XCMediasDatabase::SearchMediaByUUID(const CVxlUUID& uuid, sMediaRecord& record) {
    if (!mTablesReady) return false;
    XCSQLSelectRequest request("Medias");
    request.AddSearchParameter("UUID", uuid.ToString());
    XCSQLiteResult result;
    if (!Run(request, &result)) return false;
    static const std::string kNone;
    for (unsigned i = 0; i < result.GetRowCount(); ++i) {
        const XISQLResultRow* row = result.GetRow(i);
        record.uuid = uuid;
        record.path = ExpandedMediaPath(row->GetString("Path", kNone));
        record.fileName = row->GetString("FileName", kNone);
    }
    return result.GetRowCount() > 0;
}

bool XCMediasDatabase::SearchMediaByName(const char* fileName, sMediaRecord& record) {
    if (!mTablesReady) return false;
    XCSQLSelectRequest request("Medias");
    request.AddSearchParameter("FileName", Text(fileName));
    XCSQLiteResult result;
    if (!Run(request, &result)) return false;
    static const std::string kNone;
    bool found = false;
    for (unsigned i = 0; i < result.GetRowCount(); ++i) {
        const XISQLResultRow* row = result.GetRow(i);
        CVxlUUID uuid;
        if (!ParseStoredUUID(row->GetString("UUID", kNone), uuid)) continue;
        record.uuid = uuid;
        record.path = ExpandedMediaPath(row->GetString("Path", kNone));
        record.fileName = Text(fileName);
        found = true;
    }
    return found;
}

void XCMediasDatabase::ReadMediaRows(const XISQLResult& result,
                                     std::vector<sMediaRecord>& records) const {
    static const std::string kNone;
    for (unsigned i = 0; i < result.GetRowCount(); ++i) {
        const XISQLResultRow* row = result.GetRow(i);
        sMediaRecord record;
        if (!ParseStoredUUID(row->GetString("UUID", kNone), record.uuid)) continue;
        record.path = ExpandedMediaPath(row->GetString("Path", kNone));
        record.fileName = row->GetString("FileName", kNone);
        records.push_back(std::move(record));
    }
}

bool XCMediasDatabase::SearchMediasByName(const char* fileName,
                                          std::vector<sMediaRecord>& records) {
    if (!mTablesReady) return false;
    XCSQLSelectRequest request("Medias");
    request.AddSearchParameter("FileName", Text(fileName));
    XCSQLiteResult result;
    if (!Run(request, &result)) return false;
    const size_t before = records.size();
    ReadMediaRows(result, records);
    return records.size() > before;
}

bool XCMediasDatabase::ListMedias(std::vector<sMediaRecord>& records, std::string_view containing) {
    if (mEmptyLibrary) return true;
    if (!mTablesReady) return false;
    XCSQLSelectRequest request("Medias");
    request.AddOrderParameter("Path", true);
    XCSQLiteResult result;
    if (!Run(request, &result)) return false;
    std::vector<sMediaRecord> all;
    ReadMediaRows(result, all);
    for (sMediaRecord& record : all)
        if (containing.empty() || record.fileName.find(containing) != std::string::npos)
            records.push_back(std::move(record));
    return true;
}

long XCMediasDatabase::RemoveMediaByPath(const char* path) {
    std::string stored;
    if (!mTablesReady || !StoredMediaPath(path, stored, "RemoveMediaByPath")) return -1;
    try {
        XCSQLiteTransaction scope(*this);
        XCSQLSelectRequest find("Medias");
        find.AddColumnToSelect("UUID");
        find.AddSearchParameter("Path", stored);
        XCSQLiteResult found;
        if (!Run(find, &found)) return -1;
        if (found.GetRowCount() > 0) {
            XCSQLDeleteRequest remove("Medias");
            remove.AddSearchParameter("Path", stored);
            XCSQLiteResult removed;
            if (!Run(remove, &removed)) return -1;
        }
        scope.Commit();
        return found.GetRowCount();
    } catch (const XCSQLiteException& e) {
        ReportException(kExecQueryException, e);
        return -1;
    }
}

long XCMediasDatabase::CountMedias() {
    if (mEmptyLibrary) return 0;
    if (!mTablesReady) return -1;
    XCSQLSelectRequest request("Medias");
    request.SetCount(true);
    XCSQLiteResult result;
    if (!Run(request, &result) || result.GetRowCount() == 0) return -1;
    return result.GetRow(0)->GetInt("COUNT(*)", -1);
}

bool XCMediasDatabase::AddConvertedMedia(const char* oldPath, const char* newPath) {
    XCSQLInsertRequest request("ConvertedMedias");
    request.AddItem("OldPath", Text(oldPath));
    request.AddItem("NewPath", Text(newPath));
    XCSQLiteResult result;
    return Run(request, &result);
}

bool XCMediasDatabase::RemoveConvertedMedia(const char* oldPath) {
    XCSQLDeleteRequest request("ConvertedMedias");
    request.AddSearchParameter("OldPath", Text(oldPath));
    XCSQLiteResult result;
    return Run(request, &result);
}

std::string XCMediasDatabase::GetConvertedPath(const char* oldPath) {
    XCSQLSelectRequest request("ConvertedMedias");
    request.AddSearchParameter("OldPath", Text(oldPath));
    XCSQLiteResult result;
    try {
        ExecQuery(&request, &result, true);
    } catch (const XCSQLiteException&) {
        return "";
    }
    static const std::string kNone;
    const unsigned count = result.GetRowCount();
    return count > 0 ? result.GetRow(count - 1)->GetString("NewPath", kNone) : "";
}

std::string XCMediasDatabase::StoredFavoritePath(const std::string& path) const {
    std::string stored = path;
    std::string resolved;
    if (CChemin::ResolveSymbolicLink(path, &resolved)) stored = resolved;
    if (mMediaFolderPath.empty()) return kPlaceholder + stored;
    // Only the folder itself or what lies inside it moves with the folder: a
    // sibling whose name merely begins like the folder's keeps its path.
    const size_t length = mMediaFolderPath.size();
    if (stored.compare(0, length, mMediaFolderPath) == 0 &&
        (stored.size() == length || stored[length] == '/' || mMediaFolderPath.back() == '/'))
        stored.replace(0, length, kPlaceholder);
    return stored;
}

std::string XCMediasDatabase::ExpandedFavoritePath(std::string stored) const {
    if (stored.size() > kPlaceholderLength - 1) {
        const size_t found = stored.find(kPlaceholder);
        if (found != std::string::npos) stored.replace(found, kPlaceholderLength, mMediaFolderPath);
    }
    return stored;
}

bool XCMediasDatabase::AddFavorite(const char* path, const CVxlUUID& parent) {
    if (GetFavorite(nullptr, nullptr, path, &parent)) return false;
    const std::string stored = StoredFavoritePath(Text(path));
    CVxlUUID uuid;
    uuid.NewUUID();
    XCSQLInsertRequest request("Favorites");
    request.AddItem("UUID", uuid.ToString());
    request.AddItem("ParentUUID", parent.ToString());
    request.AddItem("Path", stored);
    XCSQLiteResult result;
    return Run(request, &result);
}

bool XCMediasDatabase::GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid,
                                   const char* path, bool substitute, const CVxlUUID* parent) {
    if (!mTablesReady) return false;
    XCSQLSelectRequest request("Favorites");
    if (path) request.AddSearchParameter("Path", substitute ? StoredFavoritePath(path) : path);
    if (uuid) request.AddSearchParameter("UUID", uuid->ToString());
    if (parent) request.AddSearchParameter("ParentUUID", parent->ToString());
    XCSQLiteResult result;
    if (!Run(request, &result)) return false;
    if (records) {
        static const std::string kNone;
        for (unsigned i = 0; i < result.GetRowCount(); ++i) {
            const XISQLResultRow* row = result.GetRow(i);
            sFavRecord record;
            if (!ParseStoredUUID(row->GetString("UUID", kNone), record.uuid) ||
                !ParseStoredUUID(row->GetString("ParentUUID", kNone), record.parentUUID))
                continue;
            record.path = ExpandedFavoritePath(row->GetString("Path", kNone));
            records->push_back(std::move(record));
        }
    }
    return result.GetRowCount() > 0;
}

bool XCMediasDatabase::GetFavorite(std::vector<sFavRecord>* records, const CVxlUUID* uuid,
                                   const char* path, const CVxlUUID* parent) {
    bool found = false;
    if (path && (mMediaFolderPath.empty() || strstr(path, mMediaFolderPath.c_str())))
        found = GetFavorite(records, uuid, path, false, parent);
    if (GetFavorite(records, uuid, path, true, parent)) found = true;
    return found;
}

bool XCMediasDatabase::RemoveFavorite(const CVxlUUID& uuid) {
    // The whole subtree goes in one transaction, or nothing does. Entries are
    // followed by their stored texts, so a child whose UUID is damaged goes
    // with its parent. An explicit stack keeps a deep (or looping) tree read
    // from the file from exhausting the call stack; an entry is deleted before
    // its children are looked up, so a loop ends.
    if (!mTablesReady) {
        XCSQLDeleteRequest request("Favorites");
        request.AddSearchParameter("UUID", uuid.ToString());
        XCSQLiteResult result;
        return Run(request, &result);
    }
    try {
        XCSQLiteTransaction scope(*this);
        std::vector<std::string> pending{uuid.ToString()};
        while (!pending.empty()) {
            const std::string current = pending.back();
            pending.pop_back();
            XCSQLDeleteRequest remove("Favorites");
            remove.AddSearchParameter("UUID", current);
            XCSQLiteResult removed;
            if (!Run(remove, &removed)) return false;
            XCSQLSelectRequest children("Favorites");
            children.AddColumnToSelect("UUID");
            children.AddSearchParameter("ParentUUID", current);
            XCSQLiteResult found;
            if (!Run(children, &found)) return false;
            static const std::string kNone;
            for (unsigned i = found.GetRowCount(); i-- > 0;)
                pending.push_back(found.GetRow(i)->GetString("UUID", kNone));
        }
        scope.Commit();
        return true;
    } catch (const XCSQLiteException& e) {
        ReportException(kExecQueryException, e);
        return false;
    }
}

}  // namespace Korvel
