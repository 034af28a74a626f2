// A transaction over several statements of one XCSQLiteDatabase: begun
// EXCLUSIVE on construction, committed by Commit(), rolled back on
// destruction without Commit() or as soon as a statement inside fails. While
// it is open, the database's statements from the same thread run inside it
// instead of opening their own, and statements from other threads wait for
// its end. A second scope on the same database and thread is refused. The
// object belongs to the thread that made it.
#pragma once

namespace Korvel {

class XCSQLiteDatabase;

/// A transaction scope on a database for the calling thread: statements run
/// by this thread while it is active belong to it; Commit() keeps them, and
/// leaving the scope without it rolls them back.
class XCSQLiteTransaction {
public:
    /// Raises XCSQLiteException when the database is not open, when this thread
    /// already holds a scope on it, or when SQLite cannot begin (a database
    /// still busy after the timeout).
    explicit XCSQLiteTransaction(XCSQLiteDatabase& database);
    /// Rolls back unless committed; never raises.
    ~XCSQLiteTransaction();
    XCSQLiteTransaction(const XCSQLiteTransaction&) = delete;
    XCSQLiteTransaction& operator=(const XCSQLiteTransaction&) = delete;

    /// Commits and ends the scope. Raises XCSQLiteException when a statement
    /// of the scope failed (everything was rolled back), when the commit
    /// fails (rolled back too), or when the scope has already ended.
    void Commit();
    /// Whether the scope is still open.
    bool IsActive() const { return mActive; }

private:
    void End();

    XCSQLiteDatabase& mDatabase;
    bool mActive = false;
};

}  // namespace Korvel
