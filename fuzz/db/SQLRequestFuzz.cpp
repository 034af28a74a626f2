// libFuzzer target of the SQL request builders. Texts from the bytes go
// through the INSERT, SELECT and DELETE builders into an in-memory database.
// Each request must be one statement; a text without a zero byte is stored and
// read back byte for byte, found by equality, counted and deleted; a text with
// a zero byte is refused; nothing else in the database changes (no injection).
// The same texts also go through the media library's operations.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/CVxlUUID.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLCreateTableRequest.h"
#include "db/XCSQLDeleteRequest.h"
#include "db/XCSQLInsertRequest.h"
#include "db/XCSQLSelectRequest.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"
#include "support/FuzzSupport.h"

namespace {

using namespace Korvel;

const std::string kNone = "(none)";

// A second connection with the same table, used to compile each request
// without running it: the text must hold exactly one statement.
class StatementChecker {
public:
    StatementChecker() {
        if (sqlite3_open(":memory:", &mDb) != SQLITE_OK ||
            sqlite3_exec(mDb, "CREATE TABLE T (K INTEGER, V TEXT, B BLOB);", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            fuzzsupport::Fail("cannot prepare the statement checker");
    }
    ~StatementChecker() { sqlite3_close(mDb); }

    void CheckOne(const std::string& sql) const {
        FUZZ_CHECK(std::strlen(sql.c_str()) == sql.size(), "request holds a zero byte");
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, &tail);
        sqlite3_finalize(statement);
        FUZZ_CHECK(rc == SQLITE_OK, "request does not compile (%s): %s", sqlite3_errmsg(mDb),
                   sql.c_str());
        while (tail != nullptr && (*tail == ' ' || *tail == '\n' || *tail == '\t'))
            ++tail;
        FUZZ_CHECK(tail == nullptr || *tail == '\0', "request holds more than one statement: %s",
                   sql.c_str());
    }

private:
    sqlite3* mDb = nullptr;
};

unsigned CountRows(XCSQLiteDatabase& db) {
    XCSQLSelectRequest count("T");
    count.SetCount(true);
    XCSQLiteResult result;
    db.ExecQuery(&count, &result, false);
    FUZZ_CHECK(result.GetRowCount() == 1, "COUNT(*) gave %u rows", result.GetRowCount());
    return static_cast<unsigned>(result.GetRow(0)->GetInt("COUNT(*)", -1));
}

void CheckOnlyTable(XCSQLiteDatabase& db) {
    XCSQLiteResult tables;
    db.GetTableNames(&tables);
    FUZZ_CHECK(tables.GetRowCount() == 1 && tables.GetRow(0)->GetString("name", kNone) == "T",
               "the database holds other tables than T");
}

void Builders(const std::string& value, const std::string& blob, int number) {
    static const StatementChecker checker;
    const bool storable = value.find('\0') == std::string::npos;
    XCSQLiteDatabase db;
    FUZZ_CHECK(db.Open(":memory:") == 0, "cannot open an in-memory database");
    XCSQLCreateTableRequest create("T");
    create.AddItem("K", XCSQLCreateTableItem::kInteger, 0);
    create.AddItem("V", XCSQLCreateTableItem::kText, 0);
    create.AddItem("B", XCSQLCreateTableItem::kBlob, 0);
    db.ExecQuery(&create, nullptr, false);

    XCSQLInsertRequest insert("T");
    insert.AddItem("K", number);
    insert.AddItem("V", value);
    insert.AddItem("B", blob.data(), static_cast<unsigned>(blob.size()));
    if (!storable) {
        bool refused = false;
        try {
            db.ExecQuery(&insert, nullptr, true);
        } catch (const XCSQLiteException&) {
            refused = true;
        }
        FUZZ_CHECK(refused, "a text with a zero byte was taken");
        FUZZ_CHECK(CountRows(db) == 0, "a refused insert stored a row");
        CheckOnlyTable(db);
        return;
    }
    checker.CheckOne(insert.GetRequest());
    XCSQLiteResult none;
    db.ExecQuery(&insert, &none, true);
    FUZZ_CHECK(CountRows(db) == 1, "one insert stored %u rows", CountRows(db));

    XCSQLSelectRequest select("T");
    select.AddSearchParameter("V", value);
    checker.CheckOne(select.GetRequest());
    XCSQLiteResult rows;
    db.ExecQuery(&select, &rows, true);
    FUZZ_CHECK(rows.GetRowCount() == 1, "search by the text found %u rows", rows.GetRowCount());
    const auto* row = static_cast<const XCSQLiteResult::XCSQLiteRow*>(rows.GetRow(0));
    FUZZ_CHECK(row->GetString("V", kNone) == value, "text read back different");
    FUZZ_CHECK(row->GetInt("K", -1) == number, "number read back different");
    if (blob.empty()) {
        FUZZ_CHECK(row->GetString("B", kNone) == "0", "empty blob not stored as 0");
    } else {
        FUZZ_CHECK(row->GetBlobSize("B") == static_cast<int>(blob.size()) &&
                       std::memcmp(row->GetBlob("B"), blob.data(), blob.size()) == 0,
                   "blob read back different");
    }

    XCSQLSelectRequest byNumber("T");
    byNumber.AddSearchParameter("K", number);
    byNumber.AddSearchParameter("V", value);
    byNumber.AddColumnToSelect("V");
    byNumber.AddOrderParameter("K", number % 2 == 0);
    checker.CheckOne(byNumber.GetRequest());
    XCSQLiteResult numbered;
    db.ExecQuery(&byNumber, &numbered, false);
    FUZZ_CHECK(numbered.GetRowCount() == 1 && numbered.GetRow(0)->GetString("V", kNone) == value,
               "search by number and text failed");

    XCSQLDeleteRequest remove("T");
    remove.AddSearchParameter("V", value + "x");
    checker.CheckOne(remove.GetRequest());
    db.ExecQuery(&remove, nullptr, true);
    FUZZ_CHECK(CountRows(db) == 1, "delete of another text removed the row");
    XCSQLDeleteRequest removeIt("T");
    removeIt.AddSearchParameter("V", value);
    db.ExecQuery(&removeIt, nullptr, true);
    FUZZ_CHECK(CountRows(db) == 0, "delete by the text left the row");
    CheckOnlyTable(db);
}

// The media library keeps texts through the same builders.
void MediaLibrary(const std::string& first, const std::string& second) {
    if (first.find('\0') != std::string::npos || second.find('\0') != std::string::npos) return;
    static const char kFolder[] = "/nonexistent-fuzz-media";
    XCMediasDatabase library((std::string("file://") + kFolder).c_str());
    FUZZ_CHECK(library.OpenDB(":memory:"), "cannot open the media library in memory");

    FUZZ_CHECK(library.AddConvertedMedia(first.c_str(), second.c_str()),
               "AddConvertedMedia failed");
    FUZZ_CHECK(library.GetConvertedPath(first.c_str()) == second, "converted path read different");

    CVxlUUID uuid;
    uuid.NewUUID();
    const std::string path = std::string(kFolder) + "/" + first;
    FUZZ_CHECK(library.AddMedia(uuid, path.c_str(), second.c_str()), "AddMedia failed");
    sMediaRecord record;
    FUZZ_CHECK(library.SearchMediaByName(second.c_str(), record), "media not found by name");
    FUZZ_CHECK(record.uuid == uuid, "media found with another UUID");
    FUZZ_CHECK(record.path == CChemin(path).DonneURL(), "media path read different");
    FUZZ_CHECK(library.RemoveMedia(uuid), "RemoveMedia failed");
    FUZZ_CHECK(!library.SearchMediaByName(second.c_str(), record), "removed media still found");
    FUZZ_CHECK(library.RemoveConvertedMedia(first.c_str()), "RemoveConvertedMedia failed");
    FUZZ_CHECK(library.GetConvertedPath(first.c_str()).empty(), "removed conversion still found");
    library.CloseDB();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceReporter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::ByteReader bytes(data, size);
    const int number = static_cast<int>(bytes.Number(4));
    const std::string blob = bytes.Text(40);
    const std::string second = bytes.Text(60);
    const std::string value = bytes.Rest();
    try {
        Builders(value, blob, number);
        MediaLibrary(value, second);
    } catch (const XCSQLiteException& e) {
        fuzzsupport::Fail("database error %d: %s", e.GetCode(), e.GetMessage().c_str());
    }
    return 0;
}
