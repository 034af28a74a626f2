// The media library at scale: importing a folder of 10,000 new files against
// walking the same folder and inserting the same rows through SQLite's C
// interface in one transaction; searching by file name among 100,000 media,
// with and without the index on file names; closing a library of 100,000
// media, against the VACUUM that closing used to run every time. Prints the
// figures at the end.
//
// The files go to $KORVEL_BENCH_DIR, else the system's temporary folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "MediaBenchSupport.h"
#include "db/CVxlUUID.h"
#include "db/XCMediasDatabase.h"
#include "foundation/CChemin.h"

namespace {

using namespace Korvel;
using mediabench::Check;
using mediabench::Folder;

// Count of files that Fill writes. BM_ImportFolder requires the import to report exactly this many
// added. It is also the item count both import benchmarks report, so their rates compare directly.
constexpr int kFiles = 10000;
// Row count that Populate writes. Search takes names modulo this count, so every name it asks for
// exists in the file.
constexpr int kLibrary = 100000;

// The test needs at least one character before ".jpg", so a file named just ".jpg" is rejected. It
// is case-sensitive, so "a.JPG" does not match.
bool IsJpeg(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".jpg";
}

// kFiles small files named "media N.jpg".
void Fill(const Folder& folder) {
    // Names contain a space, e.g. "media 17.jpg". Each file holds the single byte 'x', and the
    // temporary stream closes it at the end of the statement.
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder.path() + "/media " + std::to_string(i) + ".jpg") << 'x';
}

// Only the raw paths (BM_WalkAndRawInsert and Populate) create these tables. Populate's INSERT has
// no column list, so it relies on the Medias column order UUID, Path, FileName.
const char kCreate[] =
    "CREATE TABLE Medias (UUID TEXT PRIMARY KEY ASC , Path TEXT, FileName TEXT);"
    "CREATE TABLE ConvertedMedias (OldPath TEXT PRIMARY KEY ASC , NewPath TEXT);"
    "CREATE TABLE Favorites (UUID TEXT PRIMARY KEY ASC , ParentUUID TEXT, Path TEXT);";

// The result of Create is cast to the concrete type because ImportMedias, SearchMediaByName and
// ExecQuery are called on it. Callers must call Destroy when done.
XCMediasDatabase* OpenLibrary(const Folder& folder) {
    auto* db = static_cast<XCMediasDatabase*>(XIMediasDatabase::Create(folder.url().c_str()));
    if (!db->OpenDB(folder.database().c_str())) throw std::runtime_error("OpenDB failed");
    return db;
}

// Registered with Iterations(1), so each of the three repetitions calls this function anew, with a
// fresh folder and an empty library. That is what lets the check below demand exactly kFiles added
// every time.
void BM_ImportFolder(benchmark::State& state) {
    Folder folder;
    Fill(folder);
    XCMediasDatabase* db = OpenLibrary(folder);
    for (auto _ : state) {
        // The check on `added` requires every one of the kFiles names to be new to the library.
        const auto result = db->ImportMedias({}, IsJpeg);
        if (!result.completed || result.added != kFiles) throw std::runtime_error("import failed");
    }
    db->Destroy();
    // Set once per call, so the reported rate is files per second of the single timed import.
    state.SetItemsProcessed(kFiles);
}

// The floor: read the folder, then insert one row per file with a prepared
// statement in one transaction.
void BM_WalkAndRawInsert(benchmark::State& state) {
    Folder folder;
    Fill(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open(folder.database().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("open failed");
    Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db, "create");
    // The directory read, UUID generation, path building and inserts are all timed. Only opening
    // the file and creating the tables happen outside the loop.
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.path().c_str());
        // Only regular files ending in ".jpg" are kept. The "." and ".." entries are directories,
        // so they fail the d_type test.
        while (const dirent* entry = readdir(dir))
            if (entry->d_type == DT_REG && IsJpeg(entry->d_name)) names.emplace_back(entry->d_name);
        closedir(dir);
        // EXCLUSIVE takes the write lock at once, and all kFiles inserts then share the single
        // commit at COMMIT.
        Check(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* insert = nullptr;
        // The statement is compiled once per pass and reused through reset, so the SQL is never
        // recompiled per row.
        Check(sqlite3_prepare_v2(db, "INSERT INTO Medias (UUID, Path, FileName) VALUES (?, ?, ?);",
                                 -1, &insert, nullptr),
              db, "prepare");
        for (const std::string& name : names) {
            CVxlUUID uuid;
            uuid.NewUUID();
            const std::string text = uuid.ToString();
            // The Path value is the "%MEDIAS_PATH%" marker followed by the URL of "/name", taken
            // from its eighth character on.
            const std::string path = "%MEDIAS_PATH%" + CChemin("/" + name).DonneURL().substr(7);
            // SQLITE_TRANSIENT makes SQLite copy each text. The bindings outlive `text` and
            // `path`, which are destroyed at the end of each loop pass.
            sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            Check(sqlite3_step(insert), db, "insert");
            // Reset lets the same statement run for the next name. The bindings stay until they
            // are rebound.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(kFiles);
}

// A library file with kLibrary media named "media N.jpg", written raw.
void Populate(const Folder& folder) {
    sqlite3* db = nullptr;
    if (sqlite3_open(folder.database().c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("open failed");
    Check(sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr), db, "create");
    // One transaction wraps all kLibrary inserts, so the file is built in a single commit.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Medias VALUES (?, ?, ?);", -1, &insert, nullptr), db,
          "prepare");
    for (int i = 0; i < kLibrary; ++i) {
        CVxlUUID uuid;
        uuid.NewUUID();
        const std::string text = uuid.ToString();
        const std::string name = "media " + std::to_string(i) + ".jpg";
        // Written directly with the space as "%20", without going through CChemin.
        const std::string path = "%MEDIAS_PATH%/media%20" + std::to_string(i) + ".jpg";
        sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

void Search(benchmark::State& state, bool index) {
    Folder folder;
    Populate(folder);
    XCMediasDatabase* db = OpenLibrary(folder);  // makes the index
    // The drop happens before the timed loop, so both search benchmarks open the same file and
    // differ only in the index.
    if (!index) db->ExecQuery(std::string("DROP INDEX MediasFileName"), nullptr, true);
    // `i` carries over between iterations but restarts at 0 on each call, that is, on each
    // repetition.
    int i = 0;
    for (auto _ : state) {
        sMediaRecord record;
        // The stride 7919 is odd and not a multiple of 5, so it shares no factor with 100,000 and
        // the names cycle through every row before repeating. The first lookups are "media
        // 7919.jpg" and "media 15838.jpg". The thirteenth is "media 2947.jpg" (102947 % 100000).
        const std::string name = "media " + std::to_string((i += 7919) % kLibrary) + ".jpg";
        // A miss throws and ends the run.
        if (!db->SearchMediaByName(name.c_str(), record)) throw std::runtime_error("not found");
    }
    db->Destroy();
}
void BM_SearchByNameAmong100k(benchmark::State& state) {
    Search(state, true);
}
void BM_SearchByNameAmong100kNoIndex(benchmark::State& state) {
    Search(state, false);
}

// Closing a library of kLibrary media as it is left after an import: few free
// pages, so no vacuum.
void BM_Close100k(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    XCMediasDatabase* db = OpenLibrary(folder);
    for (auto _ : state) {
        // Reopening is kept out of the measured time, so each of the three iterations times
        // CloseDB alone.
        state.PauseTiming();
        if (!db->OpenDB(folder.database().c_str())) throw std::runtime_error("OpenDB failed");
        state.ResumeTiming();
        if (!db->CloseDB()) throw std::runtime_error("CloseDB failed");
    }
    // Called after the last CloseDB, on a closed library.
    db->Destroy();
}

// The VACUUM alone on the same file.
void BM_Vacuum100k(benchmark::State& state) {
    Folder folder;
    Populate(folder);
    XCMediasDatabase* db = OpenLibrary(folder);
    for (auto _ : state)
        db->ExecQuery(std::string("VACUUM"), nullptr, false);
    db->Destroy();
}

// Each registration uses wall-clock time, so disk waits count. The median of the three repetitions
// is what the summary prints.
BENCHMARK(BM_ImportFolder)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WalkAndRawInsert)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The indexed search runs 2000 lookups per repetition and the unindexed one 50, each reported per
// lookup in microseconds.
BENCHMARK(BM_SearchByNameAmong100k)
    ->Iterations(2000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SearchByNameAmong100kNoIndex)
    ->Iterations(50)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_Close100k)
    ->Iterations(3)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Vacuum100k)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prints as usual and keeps each benchmark's median wall time for the summary.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            std::string name = run.benchmark_name();
            // The key is the text before the first '/', which is the bare function name main looks
            // up. If there is no '/', find returns npos and the whole name is kept. The time is in
            // the benchmark's own unit: ms for import and close, us for search.
            times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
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
    // A benchmark that did not run, for example one excluded by a filter, reads as 0.0.
    auto time = [&](const char* name) {
        auto it = reporter.times.find(name);
        return it == reporter.times.end() ? 0.0 : it->second;
    };
    std::printf("\nmedian wall times:\n");
    std::printf("  import of %d files (ms)                      %10.2f\n", kFiles,
                time("BM_ImportFolder"));
    std::printf("  walk + raw insert, one transaction (ms)        %10.2f\n",
                time("BM_WalkAndRawInsert"));
    // The guard keeps the ratio from dividing by zero. For example, import 300 ms over walk 60 ms
    // prints 5.00.
    if (time("BM_WalkAndRawInsert") > 0)
        std::printf("  import / (walk + raw insert)                   %10.2f\n",
                    time("BM_ImportFolder") / time("BM_WalkAndRawInsert"));
    std::printf("  search by name among %d, indexed (us)      %10.2f\n", kLibrary,
                time("BM_SearchByNameAmong100k"));
    std::printf("  search by name among %d, no index (us)     %10.2f\n", kLibrary,
                time("BM_SearchByNameAmong100kNoIndex"));
    std::printf("  close of %d media, few free pages (ms)     %10.2f\n", kLibrary,
                time("BM_Close100k"));
    std::printf("  VACUUM of %d media (ms)                    %10.2f\n", kLibrary,
                time("BM_Vacuum100k"));
    return 0;
}
