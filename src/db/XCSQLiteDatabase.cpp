#include "db/XCSQLiteDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>

#include "db/XCSQLiteResult.h"

namespace Korvel {

namespace {

// How long SQLite waits and retries while another connection holds a lock.
constexpr int kBusyTimeoutMs = 10000;
// The largest text or blob a statement may make, and SQLite's whole memory.
constexpr int kMaxValueBytes = 64 << 20;
constexpr sqlite3_int64 kMaxHeapBytes = sqlite3_int64{1} << 30;
// How many virtual-machine steps run between two looks at the clock.
constexpr int kProgressSteps = 1000;

long long SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Releases the statement lock when a statement ends, also by an exception.
class LockScope {
public:
    explicit LockScope(std::mutex& lock) : mLock(lock) { mLock.lock(); }
    ~LockScope() { mLock.unlock(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    std::mutex& mLock;
};

}  // namespace

XCSQLiteDatabase::XCSQLiteDatabase() = default;

XCSQLiteDatabase::~XCSQLiteDatabase() {
    if (mOpened) {
        try {
            Close();
        } catch (const XCSQLiteException&) {
            // The vacuum failed; the connection is closed below all the same.
        }
    }
    if (mConnection) sqlite3_close_v2(mConnection);
}

int XCSQLiteDatabase::Open(const std::string& path) {
    return Open(path, false);
}

int XCSQLiteDatabase::Open(const std::string& path, bool readOnly) {
    LockScope scope(mLock);
    if (mOpened) return 0;
    // A link at the file's place is refused: nobody can aim the library at
    // another user's file.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOFOLLOW;
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        // SQLite hands out a connection even when it fails; it must be closed.
        if (connection) sqlite3_close(connection);
        return -1;
    }
    Harden(connection);
    mConnection = connection;
    mOpened = true;
    mReadOnly = readOnly;
    return 0;
}

void XCSQLiteDatabase::Harden(sqlite3* connection) {
    // The file may come from anyone: its schema runs no function with side
    // effects, and no statement can damage the file's structure.
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(connection, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    // No value may grow beyond a bound, nor the whole of SQLite's memory.
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    if (sqlite3_hard_heap_limit64(-1) == 0) sqlite3_hard_heap_limit64(kMaxHeapBytes);
    // Every statement runs within its time bound (see StartStatementClock).
    sqlite3_progress_handler(connection, kProgressSteps, &XCSQLiteDatabase::PastDeadline, this);
}

int XCSQLiteDatabase::PastDeadline(void* database) {
    const auto* self = static_cast<const XCSQLiteDatabase*>(database);
    const long long deadline = self->mDeadline.load();
    return deadline != 0 && SteadyMilliseconds() > deadline ? 1 : 0;
}

void XCSQLiteDatabase::StartStatementClock() {
    const int limit = mStatementTimeLimitMs.load();
    mDeadline = limit > 0 ? SteadyMilliseconds() + limit : 0;
}

void XCSQLiteDatabase::SetStatementTimeLimit(int milliseconds) {
    mStatementTimeLimitMs = milliseconds;
}

int XCSQLiteDatabase::Close() {
    if (!IsOpened()) return 0;
    if (InScope()) throw XCSQLiteException("ERROR : Cannot close inside a transaction", -1);
    // Rewriting the whole file costs far more than it gains while few pages
    // are free: vacuum only when free pages exceed a quarter of the file.
    if (FreePagesAboveAQuarter()) ExecQuery(std::string("VACUUM"), nullptr, false);
    LockScope scope(mLock);
    if (!mOpened) return 0;
    if (sqlite3_close(mConnection) != SQLITE_OK) return -1;
    mConnection = nullptr;
    mOpened = false;
    return 0;
}

void XCSQLiteDatabase::CloseWithoutVacuum() {
    if (InScope()) return;
    LockScope scope(mLock);
    if (!mOpened) return;
    sqlite3_close_v2(mConnection);
    mConnection = nullptr;
    mOpened = false;
}

bool XCSQLiteDatabase::FreePagesAboveAQuarter() {
    XCSQLiteResult pages;
    ExecQuery(std::string("PRAGMA page_count"), &pages, false);
    XCSQLiteResult freePages;
    ExecQuery(std::string("PRAGMA freelist_count"), &freePages, false);
    if (pages.GetRowCount() == 0 || freePages.GetRowCount() == 0) return false;
    const int total = pages.GetRow(0)->GetInt("page_count", 0);
    const int free = freePages.GetRow(0)->GetInt("freelist_count", 0);
    return static_cast<long long>(free) * 4 > total;
}

bool XCSQLiteDatabase::IsOpened() const {
    return mOpened;
}

int XCSQLiteDatabase::ExecQuery(XISQLRequest* request, XISQLResult* result, bool transaction) {
    if (!request) throw XCSQLiteException("ERROR : Null request", -1);
    return ExecQuery(request->GetRequest(), result, transaction);
}

int XCSQLiteDatabase::ExecQuery(const std::string& sql, XISQLResult* result, bool transaction) {
    if (InScope()) {
        // The scope's thread already holds the lock; its transaction is ours.
        if (mScopeFailed) throw XCSQLiteException("ERROR : Transaction was rolled back", -1);
        try {
            return RunStatement(sql, result, false);
        } catch (...) {
            AbandonScope();
            throw;
        }
    }
    LockScope scope(mLock);
    return RunStatement(sql, result, transaction);
}

void XCSQLiteDatabase::AbandonScope() {
    if (mScopeFailed) return;
    Exec("ROLLBACK TRANSACTION");
    mScopeFailed = true;
}

int XCSQLiteDatabase::RunStatement(const std::string& sql, XISQLResult* result, bool transaction) {
    if (!mOpened) throw XCSQLiteException("ERROR : Database is not opened", -1);
    if (sql.empty()) throw XCSQLiteException("ERROR : Empty request", -1);
    if (sqlite3_busy_timeout(mConnection, kBusyTimeoutMs) != SQLITE_OK)
        throw XCSQLiteException("ERROR : Database is busy, timeout!", -1);

    const bool begun = transaction && Exec("BEGIN EXCLUSIVE TRANSACTION") == SQLITE_OK;
    StartStatementClock();

    sqlite3_stmt* statement = nullptr;
    try {
        if (sqlite3_prepare_v2(mConnection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            statement) {
            const int columnCount = sqlite3_column_count(statement);
            int step = sqlite3_step(statement);
            // Without a result object only the first step runs.
            while (result && step == SQLITE_ROW) {
                XISQLResultRow* row = result->AddRow();
                for (int column = 0; column < columnCount; ++column) {
                    const char* name = sqlite3_column_name(statement, column);
                    const std::string columnName = name ? name : "";
                    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) {
                        const void* data = sqlite3_column_blob(statement, column);
                        row->AddColumn(columnName, data, sqlite3_column_bytes(statement, column));
                    } else {
                        const auto* text = sqlite3_column_text(statement, column);
                        const int size = sqlite3_column_bytes(statement, column);
                        row->AddColumn(columnName,
                                       text ? std::string(reinterpret_cast<const char*>(text),
                                                          static_cast<size_t>(size))
                                            : std::string());
                    }
                }
                step = sqlite3_step(statement);
            }
            sqlite3_finalize(statement);
            statement = nullptr;
        }
    } catch (...) {
        // A result object that fails to take a row: undo and pass the error on.
        sqlite3_finalize(statement);
        if (transaction) Exec("ROLLBACK TRANSACTION");
        throw;
    }

    // SQLite's message for success is "not an error"; any other names the failure.
    if (strcmp(sqlite3_errmsg(mConnection), "not an error") != 0)
        RaiseStatementError(sql, transaction);

    if (transaction && Exec("COMMIT TRANSACTION") != SQLITE_OK && begun) {
        // A commit that fails (a deferred constraint, a full disk) must not pass
        // for success: the transaction is undone and the error raised.
        RaiseStatementError(sql, transaction);
    }
    return 0;
}

void XCSQLiteDatabase::RaiseStatementError(const std::string& sql, bool transaction) {
    // Read SQLite's message before the rollback replaces it.
    std::string message = "ERROR : ";
    const int code = sqlite3_errcode(mConnection);
    if (code == SQLITE_INTERRUPT && mDeadline.load() != 0)
        message += "the statement took longer than " + std::to_string(mStatementTimeLimitMs) +
                   " ms and was stopped (is the database damaged or hostile?)";
    else
        message += sqlite3_errmsg(mConnection);
    message += " FOR QUERY : ";
    message += sql;
    if (transaction) Exec("ROLLBACK TRANSACTION");
    throw XCSQLiteException(std::move(message), code);
}

int XCSQLiteDatabase::Exec(const char* sql) {
    if (!mConnection) return SQLITE_MISUSE;
    StartStatementClock();
    return sqlite3_exec(mConnection, sql, nullptr, nullptr, nullptr);
}

void XCSQLiteDatabase::Lock() {
    mLock.lock();
}

void XCSQLiteDatabase::Unlock() {
    mLock.unlock();
}

int XCSQLiteDatabase::BeginTransaction() {
    return Exec("BEGIN EXCLUSIVE TRANSACTION");
}

int XCSQLiteDatabase::CommitTransaction() {
    return Exec("COMMIT TRANSACTION");
}

int XCSQLiteDatabase::RollbackTransaction() {
    return Exec("ROLLBACK TRANSACTION");
}

int XCSQLiteDatabase::GetLastInsertID() const {
    if (!mConnection) return -1;
    return static_cast<int>(sqlite3_last_insert_rowid(mConnection));
}

bool XCSQLiteDatabase::GetTableNames(XISQLResult* result) {
    ExecQuery(std::string("SELECT name FROM sqlite_master WHERE type = 'table'"), result, false);
    return true;
}

bool XCSQLiteDatabase::CheckIntegrity() {
    ExecQuery(std::string("PRAGMA integrity_check"), nullptr, false);
    ExecQuery(std::string("VACUUM"), nullptr, false);
    return true;
}

}  // namespace Korvel
