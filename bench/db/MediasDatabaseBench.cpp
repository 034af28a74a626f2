// Inserts and then searches 10,000 media records through the media library
// (one exclusive transaction per statement, request texts built and compiled
// each time) and through SQLite's C interface with prepared statements, once
// in autocommit mode and once inside one transaction. Also times what the
// library's design costs: the transaction around each statement, and
// closing. Prints the ratios at the end.
//
// The files go to $KORVEL_BENCH_DIR, else the system's temporary folder; the
// timings of the writing benchmarks are those of that disk's flushes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "MediaBenchSupport.h"
#include "db/CVxlUUID.h"
#include "db/XCMediasDatabase.h"
#include "db/XCSQLInsertRequest.h"
#include "db/XCSQLiteResult.h"
#include "foundation/CChemin.h"

namespace {

using namespace Korvel;
using mediabench::Check;
using mediabench::Folder;

// Records per benchmark. Each found row has 3 columns, hence the checks against 3L * kRecords.
constexpr int kRecords = 10000;

// Only the Medias table. It is used by Populate, the raw benchmarks and
// BM_LayerInsertNoTransaction, but never by the library's OpenDB.
const char kCreate[] =
    "CREATE TABLE Medias (UUID TEXT PRIMARY KEY ASC , Path TEXT, FileName TEXT);";

// The UUID and file name are made once per process by Records. The path changes with each
// benchmark's folder.
struct Record {
    CVxlUUID uuid;
    std::string path;  // file-system path inside the media folder
    std::string fileName;
};

// The vector is static, and UUIDs and names are filled only while fileName is empty, i.e. on the
// first call. Every benchmark and repetition therefore uses the same 10,000 UUIDs, and later calls
// only rewrite path for the given folder. The returned reference stays valid for the whole run,
// but each call changes its paths. Example: record 42 gets "media 42.jpg" and "<folder>/media
// 42.jpg".
const std::vector<Record>& Records(const std::string& folder) {
    static std::vector<Record> records;
    records.resize(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        if (records[i].fileName.empty()) {
            records[i].uuid.NewUUID();
            records[i].fileName = "media " + std::to_string(i) + ".jpg";
        }
        records[i].path = folder + "/" + records[i].fileName;
    }
    return records;
}

// The Path column as the library stores it.
std::string StoredPath(const Record& record) {
    // The URL of the bare file name is kept from its eighth character on, behind the marker. It
    // depends only on fileName, not on the folder.
    return "%MEDIAS_PATH%/" + CChemin(record.fileName).DonneURL().substr(7);
}

sqlite3* OpenRaw(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("open failed");
    // For up to 10,000 ms, a lock held elsewhere makes calls wait instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void RawInsert(sqlite3* db, const std::vector<Record>& records) {
    sqlite3_stmt* insert = nullptr;
    // The statement is compiled once per call, and each row then only binds, steps and resets.
    Check(sqlite3_prepare_v2(db, "INSERT INTO Medias (UUID, Path, FileName) VALUES (?, ?, ?);", -1,
                             &insert, nullptr),
          db, "prepare");
    for (const Record& record : records) {
        const std::string uuid = record.uuid.ToString();
        const std::string path = StoredPath(record);
        // SQLITE_TRANSIENT copies the text, because `uuid` and `path` are destroyed at the end of
        // each loop pass while the bindings remain.
        sqlite3_bind_text(insert, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, record.fileName.c_str(), -1, SQLITE_TRANSIENT);
        // In autocommit mode each step is a transaction with its own commit; between BEGIN and
        // COMMIT all steps share one. A repeated UUID makes the step fail on the PRIMARY KEY and
        // Check throws, so each record can be inserted only once per file.
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// Reads every column of each found row into strings, as the library's result does.
long RawSearch(sqlite3* db, const std::vector<Record>& records) {
    sqlite3_stmt* select = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT * FROM Medias WHERE UUID=?;", -1, &select, nullptr), db,
          "prepare");
    long found = 0;
    for (const Record& record : records) {
        const std::string uuid = record.uuid.ToString();
        // Rebinding after reset replaces the previous record's UUID.
        sqlite3_bind_text(select, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
        int step;
        // UUID is the primary key, so at most one row matches. The loop still steps until
        // SQLITE_DONE.
        while ((step = sqlite3_step(select)) == SQLITE_ROW) {
            std::map<std::string, std::string> row;
            // Each row is copied into a map of column name to text, and NULL columns become "".
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                const auto* text = sqlite3_column_text(select, c);
                row[sqlite3_column_name(select, c)] =
                    text ? reinterpret_cast<const char*>(text) : "";
            }
            // Adds the count of distinct column names, 3 for Medias, so a full pass gives 30,000.
            // A missing record lowers the total.
            found += static_cast<long>(row.size());
        }
        // Check lets SQLITE_DONE, the normal end, pass and throws on an error.
        Check(step, db, "select");
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    return found;
}

// A library file holding every record, written in one transaction.
void Populate(const Folder& folder) {
    sqlite3* db = OpenRaw(folder.database());
    Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db, "create");
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // Records takes this folder's path. RawInsert still stores StoredPath, not the record's path.
    RawInsert(db, Records(folder.path()));
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Each repetition reports kRecords items, so the rate is records per second.
void Finish(benchmark::State& state) {
    state.SetItemsProcessed(kRecords);
}

void BM_LayerInsert(benchmark::State& state) {
    Folder folder;
    const auto& records = Records(folder.path());
    // No table is created here, unlike the raw benchmarks. The file exists only once OpenDB runs.
    XIMediasDatabase* db = XIMediasDatabase::Create(folder.url().c_str());
    if (!db->OpenDB(folder.database().c_str())) throw std::runtime_error("OpenDB failed");
    for (auto _ : state) {
        for (const Record& record : records) {
            // AddMedia receives the record's path inside this folder. With Iterations(1), each
            // UUID is added once to a fresh file.
            if (!db->AddMedia(record.uuid, record.path.c_str(), record.fileName.c_str()))
                throw std::runtime_error("AddMedia failed");
        }
    }
    db->Destroy();
    Finish(state);
}

// The same statements through the layer without the transaction around each.
void BM_LayerInsertNoTransaction(benchmark::State& state) {
    Folder folder;
    const auto& records = Records(folder.path());
    // XCSQLiteDatabase is used directly, without the library object that AddMedia goes through.
    XCSQLiteDatabase db;
    db.Open(folder.database());
    // The table comes from kCreate, as in the raw benchmarks.
    db.ExecQuery(std::string(kCreate), nullptr, true);
    for (auto _ : state) {
        for (const Record& record : records) {
            // The request and its texts are rebuilt for every record, as in the library path, so
            // only the transaction around each statement is absent.
            XCSQLInsertRequest request("Medias");
            request.AddItem("UUID", record.uuid.ToString());
            request.AddItem("Path", StoredPath(record));
            request.AddItem("FileName", record.fileName);
            XCSQLiteResult result;
            db.ExecQuery(&request, &result, false);
        }
    }
    Finish(state);
}

void BM_RawInsertAutocommit(benchmark::State& state) {
    Folder folder;
    sqlite3* db = OpenRaw(folder.database());
    Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db, "create");
    for (auto _ : state)
        RawInsert(db, Records(folder.path()));
    sqlite3_close(db);
    Finish(state);
}

void BM_RawInsertTransaction(benchmark::State& state) {
    Folder folder;
    sqlite3* db = OpenRaw(folder.database());
    Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db, "create");
    for (auto _ : state) {
        // A single BEGIN and COMMIT wraps each full pass.
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        RawInsert(db, Records(folder.path()));
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
    Finish(state);
}

void BM_LayerSearch(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    const auto& records = Records(folder.path());
    XIMediasDatabase* db = XIMediasDatabase::Create(folder.url().c_str());
    if (!db->OpenDB(folder.database().c_str())) throw std::runtime_error("OpenDB failed");
    for (auto _ : state) {
        for (const Record& record : records) {
            sMediaRecord found;
            if (!db->SearchMediaByUUID(record.uuid, found)) throw std::runtime_error("not found");
            // DoNotOptimize keeps the found path observable, so the lookup cannot be dropped as
            // unused.
            benchmark::DoNotOptimize(found.path.data());
        }
    }
    db->Destroy();
    Finish(state);
}

void BM_RawSearchAutocommit(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    sqlite3* db = OpenRaw(folder.database());
    for (auto _ : state) {
        // 3L * kRecords is 30,000: three columns for each of the 10,000 UUIDs.
        if (RawSearch(db, Records(folder.path())) != 3L * kRecords)
            throw std::runtime_error("not found");
    }
    sqlite3_close(db);
    Finish(state);
}

void BM_RawSearchTransaction(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    sqlite3* db = OpenRaw(folder.database());
    for (auto _ : state) {
        // A plain BEGIN takes the read lock at the first SELECT and holds it until COMMIT, so all
        // 10,000 lookups share one read transaction instead of one each.
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        if (RawSearch(db, Records(folder.path())) != 3L * kRecords)
            throw std::runtime_error("not found");
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
    Finish(state);
}

// Closing a library of 10,000 records: the vacuum runs only when free pages
// exceed a quarter of the file (not so here), then close.
void BM_LayerCloseDB(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    XIMediasDatabase* db = XIMediasDatabase::Create(folder.url().c_str());
    if (!db->OpenDB(folder.database().c_str())) throw std::runtime_error("OpenDB failed");
    // With Iterations(1), CloseDB runs once on the library opened above, and Destroy then runs on
    // the closed library.
    for (auto _ : state) {
        if (!db->CloseDB()) throw std::runtime_error("CloseDB failed");
    }
    db->Destroy();
}

void BM_RawClose(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    sqlite3* db = OpenRaw(folder.database());
    // Read once so that the connection has loaded the schema, as the library has.
    Check(sqlite3_exec(db, "SELECT COUNT(*) FROM Medias", nullptr, nullptr, nullptr), db, "count");
    // Iterations(1) matters here: the handle is closed inside the loop, a second pass would close
    // it again, and nothing closes it after the loop.
    for (auto _ : state)
        sqlite3_close(db);
}

// All nine benchmarks use one timed pass, three repetitions, milliseconds and wall-clock time. The
// single pass is what lets the inserts use each UUID once and lets BM_RawClose close once.
#define KORVEL_DB_BENCH(name) \
    BENCHMARK(name)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime()

KORVEL_DB_BENCH(BM_LayerInsert);
KORVEL_DB_BENCH(BM_LayerInsertNoTransaction);
KORVEL_DB_BENCH(BM_RawInsertAutocommit);
KORVEL_DB_BENCH(BM_RawInsertTransaction);
KORVEL_DB_BENCH(BM_LayerSearch);
KORVEL_DB_BENCH(BM_RawSearchAutocommit);
KORVEL_DB_BENCH(BM_RawSearchTransaction);
KORVEL_DB_BENCH(BM_LayerCloseDB);
KORVEL_DB_BENCH(BM_RawClose);

// Prints as usual and keeps each benchmark's median wall time for the summary.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.benchmark_name();
            // The key is the text before the first '/', which is the function name main looks up.
            // Without a '/', the whole name is kept.
            times[name.substr(0, name.find('/'))] =
                run.GetAdjustedRealTime();  // in the benchmark's unit (ms)
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // A benchmark that did not run reads as 0.0.
    auto time = [&](const char* name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* label, const char* a, const char* b) {
        const double ta = time(a);
        const double tb = time(b);
        // A line is printed only when both times are positive. For example, a library at 1200 ms
        // against raw at 400 ms prints 3.00, and a filtered-out benchmark drops its line.
        if (ta > 0 && tb > 0) std::printf("  %-48s %10.2f\n", label, ta / tb);
    };
    std::printf("\n%d records, median wall times (ms):\n", kRecords);
    for (const char* name :
         {"BM_LayerInsert", "BM_LayerInsertNoTransaction", "BM_RawInsertAutocommit",
          "BM_RawInsertTransaction", "BM_LayerSearch", "BM_RawSearchAutocommit",
          "BM_RawSearchTransaction", "BM_LayerCloseDB", "BM_RawClose"})
        std::printf("  %-48s %10.2f\n", name, time(name));
    std::printf("ratios (time of the first / time of the second):\n");
    ratio("insert: library / raw autocommit", "BM_LayerInsert", "BM_RawInsertAutocommit");
    ratio("insert: library / raw one transaction", "BM_LayerInsert", "BM_RawInsertTransaction");
    ratio("insert: transaction per statement / none", "BM_LayerInsert",
          "BM_LayerInsertNoTransaction");
    ratio("search: library / raw autocommit", "BM_LayerSearch", "BM_RawSearchAutocommit");
    ratio("search: library / raw one transaction", "BM_LayerSearch", "BM_RawSearchTransaction");
    ratio("close: library / raw close", "BM_LayerCloseDB", "BM_RawClose");
    return 0;
}
