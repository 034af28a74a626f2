// One SQLite connection. Every statement runs under the object's own lock and,
// on request, inside an exclusive transaction that is committed on success and
// rolled back on failure; failures raise XCSQLiteException. ExecQuery may be
// called from several threads; the lock is not recursive, so a caller holding
// it (Lock) must not call ExecQuery. Several statements can share one
// transaction through an XCSQLiteTransaction scope.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "db/XCSQLiteException.h"
#include "db/XISQLiteDatabase.h"

struct sqlite3;

namespace Korvel {

class XCSQLiteTransaction;

/// One SQLite connection. Every statement runs under the object's own
/// lock, so several threads may call ExecQuery(); failures raise
/// XCSQLiteException. Statements can share one transaction through an
/// XCSQLiteTransaction scope.
class XCSQLiteDatabase : public XISQLiteDatabase {
public:
    /// A closed connection.
    XCSQLiteDatabase();
    /// Closes the database when it is open; never raises.
    ~XCSQLiteDatabase() override;
    XCSQLiteDatabase(const XCSQLiteDatabase&) = delete;
    XCSQLiteDatabase& operator=(const XCSQLiteDatabase&) = delete;

    /// 0 on success or when already open; -1 when SQLite cannot open the file.
    /// A link at `path` is refused. The connection trusts nothing in the file:
    /// its schema calls no function with side effects, values are bounded (64
    /// MiB), SQLite's memory too (1 GiB for the process, unless already set),
    /// and every statement is stopped once it has run longer than its time
    /// limit. Read-only opens never create nor change the file.
    int Open(const std::string& path) override;
    /// As Open(const std::string&), read-only when asked.
    int Open(const std::string& path, bool readOnly);
    /// Whether the connection was opened read-only.
    bool IsReadOnly() const { return mReadOnly; }
    /// The time one statement may run (not counting waits for another
    /// connection's lock); 0 or less: no limit. 5 seconds unless set.
    void SetStatementTimeLimit(int milliseconds);
    /// Vacuums when free pages exceed a quarter of the file, then closes: 0 on
    /// success or when not open, -1 when the connection could not be closed
    /// (it stays open). The vacuum may raise, and so does closing from inside
    /// an open XCSQLiteTransaction scope.
    int Close() override;
    bool IsOpened() const override;

    /// Run one statement (only the first of `sql` is compiled) and fill
    /// `result` (may be null) with its rows. Returns 0 or raises. Inside an
    /// XCSQLiteTransaction scope of the calling thread the statement joins the
    /// scope's transaction (`transaction` is then ignored) and a failure rolls
    /// the whole scope back; statements of other threads wait for the scope.
    int ExecQuery(XISQLRequest* request, XISQLResult* result, bool transaction) override;
    /// As ExecQuery(XISQLRequest*, XISQLResult*, bool), for an SQL text.
    int ExecQuery(const std::string& sql, XISQLResult* result, bool transaction);

    /// The statement lock, for callers that chain several statements.
    void Lock();
    /// Releases the statement lock taken by Lock().
    void Unlock();

    /// Begins a transaction; like the two below it takes no lock and answers
    /// SQLite's result code.
    int BeginTransaction();
    /// Commits the open transaction; SQLite's result code.
    int CommitTransaction();
    /// Rolls the open transaction back; SQLite's result code.
    int RollbackTransaction();

    /// The row id of the last insert, or -1 without a connection.
    int GetLastInsertID() const;
    /// The names of the tables, one row per table with the column "name".
    bool GetTableNames(XISQLResult* result);
    /// Runs the integrity check, then vacuums; failures raise.
    bool CheckIntegrity();

protected:
    /// Closes the connection without the vacuum (for a file that is not to be
    /// touched any further); never raises.
    void CloseWithoutVacuum();

private:
    friend class XCSQLiteTransaction;

    [[noreturn]] void RaiseStatementError(const std::string& sql, bool transaction);
    int Exec(const char* sql);
    bool FreePagesAboveAQuarter();
    /// The statement itself, with the lock already held (or the scope's).
    int RunStatement(const std::string& sql, XISQLResult* result, bool transaction);
    /// Whether the calling thread holds an open transaction scope.
    bool InScope() const { return mScopeOwner.load() == std::this_thread::get_id(); }
    /// A statement of the scope failed: roll it back and mark it so.
    void AbandonScope();

    void Harden(sqlite3* connection);
    /// SQLite's progress handler: non-zero stops the running statement.
    static int PastDeadline(void* database);
    void StartStatementClock();

    sqlite3* mConnection = nullptr;
    bool mReadOnly = false;
    std::atomic<int> mStatementTimeLimitMs = 5000;
    /// When the running statement must stop (steady clock, ms), or 0.
    std::atomic<long long> mDeadline = 0;
    std::atomic<bool> mOpened = false;
    std::mutex mLock;
    /// The thread whose scope holds mLock, or no thread.
    std::atomic<std::thread::id> mScopeOwner{};
    /// The scope's transaction was rolled back by a failed statement.
    bool mScopeFailed = false;
};

}  // namespace Korvel
