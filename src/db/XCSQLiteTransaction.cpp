#include "db/XCSQLiteTransaction.h"

#include <sqlite3.h>

#include <string>

#include "db/XCSQLiteDatabase.h"

namespace Korvel {

namespace {

constexpr int kBusyTimeoutMs = 10000;
const char kBegin[] = "BEGIN EXCLUSIVE TRANSACTION";
const char kCommit[] = "COMMIT TRANSACTION";

}  // namespace

XCSQLiteTransaction::XCSQLiteTransaction(XCSQLiteDatabase& database) : mDatabase(database) {
    if (mDatabase.InScope())
        throw XCSQLiteException("ERROR : A transaction is already open on this database", -1);
    mDatabase.mLock.lock();
    if (!mDatabase.mOpened) {
        mDatabase.mLock.unlock();
        throw XCSQLiteException("ERROR : Database is not opened", -1);
    }
    sqlite3* connection = mDatabase.mConnection;
    if (sqlite3_busy_timeout(connection, kBusyTimeoutMs) != SQLITE_OK) {
        mDatabase.mLock.unlock();
        throw XCSQLiteException("ERROR : Database is busy, timeout!", -1);
    }
    if (mDatabase.Exec(kBegin) != SQLITE_OK) {
        std::string message = "ERROR : ";
        message += sqlite3_errmsg(connection);
        message += " FOR QUERY : ";
        message += kBegin;
        const int code = sqlite3_errcode(connection);
        mDatabase.mLock.unlock();
        throw XCSQLiteException(std::move(message), code);
    }
    mDatabase.mScopeFailed = false;
    mDatabase.mScopeOwner = std::this_thread::get_id();
    mActive = true;
}

XCSQLiteTransaction::~XCSQLiteTransaction() {
    if (!mActive) return;
    if (!mDatabase.mScopeFailed) mDatabase.Exec("ROLLBACK TRANSACTION");
    End();
}

void XCSQLiteTransaction::Commit() {
    if (!mActive) throw XCSQLiteException("ERROR : Transaction already ended", -1);
    if (mDatabase.mScopeFailed) {
        End();
        throw XCSQLiteException("ERROR : Transaction was rolled back", -1);
    }
    if (mDatabase.Exec(kCommit) != SQLITE_OK) {
        // A commit that fails (a deferred constraint, a full disk) must not
        // pass for success: undo everything and say why.
        std::string message = "ERROR : ";
        message += sqlite3_errmsg(mDatabase.mConnection);
        message += " FOR QUERY : ";
        message += kCommit;
        const int code = sqlite3_errcode(mDatabase.mConnection);
        mDatabase.Exec("ROLLBACK TRANSACTION");
        End();
        throw XCSQLiteException(std::move(message), code);
    }
    End();
}

void XCSQLiteTransaction::End() {
    mDatabase.mScopeFailed = false;
    mDatabase.mScopeOwner = std::thread::id();
    mActive = false;
    mDatabase.mLock.unlock();
}

}  // namespace Korvel
