/*
 * Exercises the XCSQLiteDatabase wrapper against real database files in a temporary folder. Each
 * fixture test opens a fresh file in SetUp, runs statements through Exec and checks row counts
 * with Count. ErrorOf captures whether a call raised, with its message and code. Failures from
 * SQLite carry SQLite's code and the text "ERROR : <sqlite message> FOR QUERY : <sql>"; checks
 * made by the wrapper itself carry code -1. Many tests prove that no transaction was left open:
 * they show that a BeginTransaction followed by a RollbackTransaction still succeeds.
 */
#include "db/XCSQLiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/XCSQLSelectRequest.h"
#include "db/XCSQLiteResult.h"
#include "db/XCSQLiteTransaction.h"

using dbtest::ErrorOf;
using Korvel::XCSQLiteDatabase;
using Korvel::XCSQLiteResult;
using Korvel::XCSQLiteTransaction;
using testsupport::TempDir;

namespace {

// Members are initialised in declaration order, so dir must stay above path, and path above the
// Open call in SetUp; reordering them would build the path from an unconstructed TempDir.
class SQLiteDatabase : public testing::Test {
protected:
    // ASSERT inside SetUp stops the test when Open returns anything but 0, so no test body runs on
    // a closed database.
    void SetUp() override { ASSERT_EQ(0, db.Open(path)); }

    void Exec(const std::string& sql) { db.ExecQuery(sql, nullptr, true); }
    // GetRow(0) is used without a null check because COUNT(*) always yields exactly one row; -1
    // shows up only if the alias n is not found.
    int Count(const std::string& table) {
        XCSQLiteResult result;
        db.ExecQuery("SELECT COUNT(*) AS n FROM " + table, &result, false);
        return result.GetRow(0)->GetInt("n", -1);
    }

    TempDir dir;
    std::string path = dir.file("test.db");
    XCSQLiteDatabase db;
};

// Returns -1 when stat fails, so a missing file never passes as a real size in the comparisons.
long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

// Close on a database that was never opened returns 0, as does a second Close. A failed Open
// leaves the object closed, and GetLastInsertID gives -1 whenever no file is open.
TEST(SQLiteDatabaseLifecycle, OpenAndCloseReportByStatus) {
    TempDir dir;
    XCSQLiteDatabase db;
    EXPECT_FALSE(db.IsOpened());
    EXPECT_EQ(-1, db.GetLastInsertID());
    EXPECT_EQ(0, db.Close());

    EXPECT_EQ(-1, db.Open(dir.file("missing/folder/test.db")));
    EXPECT_FALSE(db.IsOpened());
    EXPECT_EQ(-1, db.GetLastInsertID());

    EXPECT_EQ(0, db.Open(dir.file("test.db")));
    EXPECT_TRUE(db.IsOpened());
    EXPECT_EQ(0, db.Open(dir.file("other.db")));  // already open: nothing happens
    EXPECT_FALSE(testsupport::exists(dir.file("other.db")));
    EXPECT_EQ(0, db.Close());
    EXPECT_FALSE(db.IsOpened());
    EXPECT_EQ(0, db.Close());
    EXPECT_EQ(-1, db.GetLastInsertID());
}

// None of these errors comes from SQLite, so each carries code -1 rather than an SQLite result
// code.
TEST(SQLiteDatabaseLifecycle, LayerErrorsCarryCodeMinusOneAndFreeTheLock) {
    TempDir dir;
    XCSQLiteDatabase db;
    auto closed = ErrorOf([&] { db.ExecQuery("SELECT 1", nullptr, true); });
    EXPECT_TRUE(closed.raised);
    EXPECT_EQ("ERROR : Database is not opened", closed.message);
    EXPECT_EQ(-1, closed.code);

    ASSERT_EQ(0, db.Open(dir.file("test.db")));
    auto null =
        ErrorOf([&] { db.ExecQuery(static_cast<Korvel::XISQLRequest*>(nullptr), nullptr, false); });
    EXPECT_EQ("ERROR : Null request", null.message);
    EXPECT_EQ(-1, null.code);

    auto empty = ErrorOf([&] { db.ExecQuery(std::string(), nullptr, true); });
    EXPECT_EQ("ERROR : Empty request", empty.message);
    EXPECT_EQ(-1, empty.code);
    // An incomplete builder gives the empty text.
    Korvel::XCSQLSelectRequest incomplete;
    EXPECT_EQ("ERROR : Empty request",
              ErrorOf([&] { db.ExecQuery(&incomplete, nullptr, false); }).message);

    // The lock is free again: a caller can take it, and statements still run
    // (a leaked lock would hang here).
    db.Lock();
    db.Unlock();
    XCSQLiteResult result;
    EXPECT_EQ(0, db.ExecQuery("SELECT 7 AS v", &result, true));
    EXPECT_EQ(7, result.GetRow(0)->GetInt("v", 0));
}

// In a fresh table the two inserts get rowids 1 and 2, which GetLastInsertID reports after each.
TEST_F(SQLiteDatabase, ReadsEveryColumnKindByName) {
    Exec("CREATE TABLE T (i INTEGER, r REAL, t TEXT, n TEXT, b BLOB)");
    Exec("INSERT INTO T VALUES (42, 0.5, 'text', NULL, X'0A00FF')");
    EXPECT_EQ(1, db.GetLastInsertID());
    Exec("INSERT INTO T VALUES (-7, 2.25, '', NULL, X'')");
    EXPECT_EQ(2, db.GetLastInsertID());

    XCSQLiteResult result;
    EXPECT_EQ(0, db.ExecQuery("SELECT * FROM T ORDER BY rowid", &result, true));
    ASSERT_EQ(2u, result.GetRowCount());
    // With two rows, index 2 is past the end and gives nullptr rather than raising.
    EXPECT_EQ(nullptr, result.GetRow(2));

    const auto* row = static_cast<const XCSQLiteResult::XCSQLiteRow*>(result.GetRow(0));
    const std::string dflt = "default";
    EXPECT_EQ("42", row->GetString("i", dflt));
    EXPECT_EQ(42, row->GetInt("i", 0));
    EXPECT_EQ(5, row->GetInt("absent", 5));
    EXPECT_EQ("0.5", row->GetString("r", dflt));
    EXPECT_DOUBLE_EQ(0.5, row->GetReal("r", 0));
    EXPECT_DOUBLE_EQ(1.5, row->GetReal("absent", 1.5));
    EXPECT_EQ("text", row->GetString("t", dflt));
    EXPECT_EQ("", row->GetString("n", dflt));         // NULL reads as the empty text
    EXPECT_EQ("default", row->GetString("I", dflt));  // names are exact
    // Of five columns only four are counted. The blob is held apart from the text columns, which
    // is also why GetString on b falls back to the default, while the NULL in n counts as text.
    EXPECT_EQ(4u, row->CountColumns());               // the blob is not a text column
    // The bytes include 0x00, so the blob is kept with its length rather than as C text.
    ASSERT_EQ(3, row->GetBlobSize("b"));
    const auto* bytes = static_cast<const unsigned char*>(row->GetBlob("b"));
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0x00, bytes[1]);
    EXPECT_EQ(0xFF, bytes[2]);
    EXPECT_EQ(nullptr, row->GetBlob("t"));
    EXPECT_EQ("default", row->GetString("b", dflt));

    const auto* second = static_cast<const XCSQLiteResult::XCSQLiteRow*>(result.GetRow(1));
    EXPECT_EQ(-7, second->GetInt("i", 0));
    EXPECT_EQ("", second->GetString("t", dflt));
    // An empty blob is present, with no bytes.
    EXPECT_EQ(0, second->GetBlobSize("b"));
    // A non-null pointer with size 0 separates an empty blob from a column that holds no blob,
    // such as t, which gives nullptr.
    EXPECT_NE(nullptr, second->GetBlob("b"));
}

TEST_F(SQLiteDatabase, SelectWithoutResultObjectReturnsNothing) {
    Exec("CREATE TABLE T (i INTEGER)");
    Exec("INSERT INTO T VALUES (1)");
    Exec("INSERT INTO T VALUES (2)");
    // A SELECT with no result object still runs and returns 0, for both values of the third
    // argument.
    EXPECT_EQ(0, db.ExecQuery("SELECT * FROM T", nullptr, true));
    EXPECT_EQ(0, db.ExecQuery("SELECT * FROM T", nullptr, false));
    // A text without a statement runs as nothing.
    EXPECT_EQ(0, db.ExecQuery("  -- only a comment", nullptr, true));
    EXPECT_EQ(2, Count("T"));
}

TEST_F(SQLiteDatabase, SyntaxErrorRaisesSQLiteMessageAndRollsBack) {
    auto error = ErrorOf([&] { db.ExecQuery("SELEC 1", nullptr, true); });
    EXPECT_TRUE(error.raised);
    // The message joins SQLite's own text with the query text, and the code is SQLite's primary
    // result code.
    EXPECT_EQ("ERROR : near \"SELEC\": syntax error FOR QUERY : SELEC 1", error.message);
    EXPECT_EQ(SQLITE_ERROR, error.code);
    // The exclusive transaction was rolled back: a new one can begin.
    EXPECT_EQ(SQLITE_OK, db.BeginTransaction());
    EXPECT_EQ(SQLITE_OK, db.RollbackTransaction());

    Exec("CREATE TABLE T (k TEXT PRIMARY KEY)");
    Exec("INSERT INTO T VALUES ('a')");
    auto duplicate = ErrorOf([&] { db.ExecQuery("INSERT INTO T VALUES ('a')", nullptr, true); });
    EXPECT_EQ("ERROR : UNIQUE constraint failed: T.k FOR QUERY : INSERT INTO T VALUES ('a')",
              duplicate.message);
    EXPECT_EQ(SQLITE_CONSTRAINT, duplicate.code);
    EXPECT_EQ(SQLITE_OK, db.BeginTransaction());
    EXPECT_EQ(SQLITE_OK, db.RollbackTransaction());
    EXPECT_EQ(1, Count("T"));
}

TEST_F(SQLiteDatabase, RowsReadBeforeAFailureStayInTheResult) {
    Exec("CREATE TABLE T (v INTEGER)");
    Exec("INSERT INTO T VALUES (1)");
    // This is the smallest 64-bit integer; abs() has no positive value for it, so SQLite stops
    // with an error on the second row.
    Exec("INSERT INTO T VALUES (-9223372036854775808)");  // abs() overflows on this row
    XCSQLiteResult result;
    auto error =
        ErrorOf([&] { db.ExecQuery("SELECT abs(v) AS a FROM T ORDER BY rowid", &result, true); });
    EXPECT_EQ("ERROR : integer overflow FOR QUERY : SELECT abs(v) AS a FROM T ORDER BY rowid",
              error.message);
    // The first row, stepped before the failure, is kept in the result and not cleared.
    ASSERT_EQ(1u, result.GetRowCount());
    EXPECT_EQ(1, result.GetRow(0)->GetInt("a", 0));
}

TEST_F(SQLiteDatabase, FailedCommitIsRaisedAndRolledBack) {
    // A deferred foreign key is only checked at commit time.
    db.ExecQuery("PRAGMA foreign_keys = ON", nullptr, false);
    Exec("CREATE TABLE P (id INTEGER PRIMARY KEY)");
    Exec("CREATE TABLE C (p INTEGER REFERENCES P(id) DEFERRABLE INITIALLY DEFERRED)");
    const std::string insert = "INSERT INTO C VALUES (99)";
    // Row 99 has no parent in P. The deferred check fails only when the statement's transaction
    // commits, and the error still names the insert. The row is rolled back, so Count gives 0.
    auto error = ErrorOf([&] { db.ExecQuery(insert, nullptr, true); });
    EXPECT_TRUE(error.raised);
    EXPECT_EQ("ERROR : FOREIGN KEY constraint failed FOR QUERY : " + insert, error.message);
    EXPECT_EQ(SQLITE_CONSTRAINT, error.code);
    EXPECT_EQ(0, Count("C"));
    EXPECT_EQ(SQLITE_OK, db.BeginTransaction());  // no transaction left open
    EXPECT_EQ(SQLITE_OK, db.RollbackTransaction());
    EXPECT_EQ(0, db.Close());
}

TEST_F(SQLiteDatabase, CloseVacuumsTheFile) {
    Exec("CREATE TABLE T (b BLOB)");
    // 200 blobs of 4096 bytes come to 819200 bytes, written in one transaction.
    db.BeginTransaction();
    for (int i = 0; i < 200; ++i)
        db.ExecQuery("INSERT INTO T VALUES (zeroblob(4096))", nullptr, false);
    db.CommitTransaction();
    Exec("DELETE FROM T");
    const long before = FileSize(path);
    ASSERT_GT(before, 200 * 4096);  // deleted pages stay in the file
    EXPECT_EQ(0, db.Close());
    // After the vacuum in Close, the freed pages are gone and the file falls under 16 KiB.
    EXPECT_LT(FileSize(path), 16 * 1024);
    EXPECT_EQ(0, db.Close());
}

TEST_F(SQLiteDatabase, ListsTablesAndChecksIntegrity) {
    Exec("CREATE TABLE A (x)");
    Exec("CREATE TABLE B (y)");
    XCSQLiteResult result;
    // Only the two user tables come back, one row each, under the column name.
    EXPECT_TRUE(db.GetTableNames(&result));
    ASSERT_EQ(2u, result.GetRowCount());
    const std::string none;
    EXPECT_EQ("A", result.GetRow(0)->GetString("name", none));
    EXPECT_EQ("B", result.GetRow(1)->GetString("name", none));
    EXPECT_TRUE(db.CheckIntegrity());
}

// Four threads each insert 50 rows through the one connection; all 200 must arrive with none lost
// and no error raised.
TEST_F(SQLiteDatabase, StatementsFromSeveralThreadsAreSerialised) {
    Exec("CREATE TABLE T (v INTEGER)");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value so each thread builds its own range of values.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                db.ExecQuery("INSERT INTO T VALUES (" + std::to_string(t * 100 + i) + ")", nullptr,
                             true);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(200, Count("T"));
}

TEST(SQLiteDatabaseLifecycle, DestructorClosesEvenWhenTheVacuumFails) {
    TempDir dir;
    {
        XCSQLiteDatabase db;
        ASSERT_EQ(0, db.Open(dir.file("test.db")));
        // One freed 200000-byte blob leaves enough free pages that Close tries to vacuum.
        db.ExecQuery("CREATE TABLE T (v)", nullptr, true);
        // Free pages enough for Close to want its vacuum.
        db.ExecQuery("INSERT INTO T VALUES (zeroblob(200000))", nullptr, true);
        db.ExecQuery("DELETE FROM T", nullptr, true);
        ASSERT_EQ(SQLITE_OK, db.BeginTransaction());
        db.ExecQuery("INSERT INTO T VALUES (1)", nullptr, false);
        // VACUUM cannot run inside a transaction: Close raises and stays open.
        auto error = ErrorOf([&] { db.Close(); });
        EXPECT_EQ("ERROR : cannot VACUUM from within a transaction FOR QUERY : VACUUM",
                  error.message);
        EXPECT_TRUE(db.IsOpened());
    }  // the destructor must not raise; the open transaction is dropped
    // A second object can open the file and reads 0 rows. The destructor therefore closed the
    // connection, and the uncommitted insert of 1 was dropped.
    XCSQLiteDatabase again;
    ASSERT_EQ(0, again.Open(dir.file("test.db")));
    XCSQLiteResult result;
    again.ExecQuery("SELECT COUNT(*) AS n FROM T", &result, false);
    EXPECT_EQ(0, result.GetRow(0)->GetInt("n", -1));
}

// Deleting 2 of 20 blob rows frees too few pages for Close to vacuum, so the file size stays
// exactly the same.
TEST_F(SQLiteDatabase, CloseLeavesAFileWithFewFreePagesAsItIs) {
    Exec("CREATE TABLE T (b BLOB)");
    for (int i = 0; i < 20; ++i)
        Exec("INSERT INTO T VALUES (zeroblob(4096))");
    Exec("DELETE FROM T WHERE rowid <= 2");
    const long before = FileSize(path);
    EXPECT_EQ(0, db.Close());
    EXPECT_EQ(before, FileSize(path));
}

TEST_F(SQLiteDatabase, TransactionScopeCommitsEveryStatementTogether) {
    Exec("CREATE TABLE T (v INTEGER)");
    {
        // Statements run while the scope is alive join its single transaction instead of each
        // getting one of their own.
        XCSQLiteTransaction scope(db);
        for (int i = 0; i < 3; ++i)
            db.ExecQuery("INSERT INTO T VALUES (" + std::to_string(i) + ")", nullptr, true);
        EXPECT_EQ(3, Count("T"));  // statements inside see each other
        scope.Commit();
        EXPECT_FALSE(scope.IsActive());
        // After a commit the scope is inactive, and committing again raises.
        EXPECT_TRUE(ErrorOf([&] { scope.Commit(); }).raised);
    }
    EXPECT_EQ(3, Count("T"));
    // Without a scope every statement has its own transaction again.
    EXPECT_EQ(SQLITE_OK, db.BeginTransaction());
    EXPECT_EQ(SQLITE_OK, db.RollbackTransaction());
    // The failing statement outside any scope rolls back only itself. The insert that follows
    // still succeeds and brings the count to 4.
    auto error = ErrorOf([&] { db.ExecQuery("INSERT INTO Nowhere VALUES (1)", nullptr, true); });
    EXPECT_TRUE(error.raised);
    Exec("INSERT INTO T VALUES (9)");
    EXPECT_EQ(4, Count("T"));
}

TEST_F(SQLiteDatabase, TransactionScopeRollsBackWhenLeftWithoutCommit) {
    Exec("CREATE TABLE T (v INTEGER)");
    // The scope is destroyed while the exception unwinds, and that rolls back the insert.
    try {
        XCSQLiteTransaction scope(db);
        Exec("INSERT INTO T VALUES (1)");
        throw std::runtime_error("caller gives up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0, Count("T"));
    EXPECT_EQ(SQLITE_OK, db.BeginTransaction());  // nothing left open
    EXPECT_EQ(SQLITE_OK, db.RollbackTransaction());
}

TEST_F(SQLiteDatabase, FailureInsideTheScopeRollsBackTheWholeScope) {
    Exec("CREATE TABLE T (v INTEGER PRIMARY KEY)");
    // The duplicate key marks the whole scope as rolled back: the first insert is undone too, and
    // later calls are refused with code -1.
    XCSQLiteTransaction scope(db);
    Exec("INSERT INTO T VALUES (1)");
    auto error = ErrorOf([&] { Exec("INSERT INTO T VALUES (1)"); });
    EXPECT_EQ(SQLITE_CONSTRAINT, error.code);
    // Later statements and the commit are refused: nothing half-done is kept.
    error = ErrorOf([&] { Exec("INSERT INTO T VALUES (2)"); });
    EXPECT_EQ("ERROR : Transaction was rolled back", error.message);
    error = ErrorOf([&] { scope.Commit(); });
    EXPECT_EQ("ERROR : Transaction was rolled back", error.message);
    EXPECT_EQ(-1, error.code);
    EXPECT_EQ(0, Count("T"));
}

TEST_F(SQLiteDatabase, SecondScopeOnTheSameThreadIsRefused) {
    Exec("CREATE TABLE T (v INTEGER)");
    XCSQLiteTransaction scope(db);
    Exec("INSERT INTO T VALUES (1)");
    // Refusing the nested scope must not disturb the outer one, which still commits below.
    auto error = ErrorOf([&] { XCSQLiteTransaction nested(db); });
    EXPECT_EQ("ERROR : A transaction is already open on this database", error.message);
    error = ErrorOf([&] { db.Close(); });
    EXPECT_EQ("ERROR : Cannot close inside a transaction", error.message);
    EXPECT_TRUE(db.IsOpened());
    scope.Commit();  // the refusals left the first scope intact
    EXPECT_EQ(1, Count("T"));
}

TEST_F(SQLiteDatabase, OtherThreadsStatementsStayOutOfTheScope) {
    Exec("CREATE TABLE T (v TEXT)");
    std::thread other;
    {
        // The other thread's statement is started while the scope is open. After the rollback only
        // its row remains, so the scope's transaction takes in the statements of its own thread
        // only.
        XCSQLiteTransaction scope(db);
        Exec("INSERT INTO T VALUES ('mine')");
        other = std::thread([this] { Exec("INSERT INTO T VALUES ('other')"); });
    }  // rolled back: the other thread's row must not go with it
    other.join();
    XCSQLiteResult result;
    db.ExecQuery("SELECT v FROM T", &result, false);
    ASSERT_EQ(1u, result.GetRowCount());
    EXPECT_EQ("other", result.GetRow(0)->GetString("v", ""));
}

TEST(SQLiteDatabaseLifecycle, ScopeOnAClosedDatabaseIsRefused) {
    XCSQLiteDatabase db;
    // Opening a scope on a closed database raises a layer error; the Lock and Unlock that follow
    // would hang if the failed constructor had kept the lock.
    auto error = ErrorOf([&] { XCSQLiteTransaction scope(db); });
    EXPECT_EQ("ERROR : Database is not opened", error.message);
    EXPECT_EQ(-1, error.code);
    db.Lock();  // the refusal released the lock
    db.Unlock();
}
