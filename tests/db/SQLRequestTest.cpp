/*
 * Tests the SQL text builders: column values formatted by kind, WHERE and ORDER BY clauses, and
 * the exact statements built by select, delete, insert and create-table requests, including the
 * empty text each gives when the table name or columns are missing. The last test sends built
 * statements to a real SQLite file and reads them back, showing that text values become quoted
 * literals that keep their content whatever characters they hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "db/XCSQLColumnItem.h"
#include "db/XCSQLCreateTableRequest.h"
#include "db/XCSQLDeleteRequest.h"
#include "db/XCSQLInsertRequest.h"
#include "db/XCSQLOrderByClause.h"
#include "db/XCSQLSearchClause.h"
#include "db/XCSQLSelectRequest.h"
#include "db/XCSQLiteDatabase.h"
#include "db/XCSQLiteResult.h"

using namespace Korvel;

// Doubles print with six significant digits (1234567.0 gives 1.23457e+06); quoted text is wrapped
// in single quotes with each single quote doubled and double quotes left alone; unquoted text goes
// out raw; bytes become uppercase hex in X'', while zero length or a null pointer gives 0.
TEST(SQLColumnItem, WritesEachValueKind) {
    const unsigned char bytes[] = {0x0A, 0xFF};
    const struct {
        XCSQLColumnItem item;
        const char* text;
    } cases[] = {
        {XCSQLColumnItem("c"), "NULL"},
        {XCSQLColumnItem("c", 0.5), "0.5"},
        {XCSQLColumnItem("c", 1234567.0), "1.23457e+06"},
        {XCSQLColumnItem("c", 42), "42"},
        {XCSQLColumnItem("c", -42), "-42"},
        {XCSQLColumnItem("c", std::string("abc"), true), "'abc'"},
        {XCSQLColumnItem("c", std::string("it's"), true), "'it''s'"},
        {XCSQLColumnItem("c", std::string("say \"hi\""), true), "'say \"hi\"'"},
        {XCSQLColumnItem("c", std::string("''"), true), "''''''"},
        {XCSQLColumnItem("c", std::string("raw(1)"), false), "raw(1)"},
        {XCSQLColumnItem("c", bytes, 2), "X'0AFF'"},
        {XCSQLColumnItem("c", bytes, 0), "0"},
        {XCSQLColumnItem("c", nullptr, 4), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.item.GetValueAsString());
    EXPECT_EQ("c", cases[0].item.GetName());
}

TEST(SQLClauses, JoinConditionsAndSortKeys) {
    XCSQLSearchClause empty;
    // An empty search clause is a single space, not an empty string.
    EXPECT_EQ(" ", empty.AsString());
    XCSQLSearchClause search;
    search.AddItem("A", 1);
    search.AddItem("B", std::string("x"));
    search.AddItem("C", 2.5);
    // Conditions are joined by AND, with one space at each end of the whole clause.
    EXPECT_EQ(" WHERE A=1 AND B='x' AND C=2.5 ", search.AsString());

    XCSQLOrderByClause order;
    // An empty sort clause is empty, with no spaces, unlike the search clause.
    EXPECT_EQ("", order.AsString());
    order.AddItem("A", true);
    order.AddItem("B", false);
    EXPECT_EQ("ORDER BY A ASC, B DESC", order.AsString());
}

TEST(SQLRequests, BuildExactTexts) {
    XCSQLSelectRequest selectByUUID("Medias");
    selectByUUID.AddSearchParameter("UUID", "ABC");

    XCSQLDeleteRequest deleteByUUID("Medias");
    deleteByUUID.AddSearchParameter("UUID", "ABC");

    XCSQLInsertRequest insert("T");
    insert.AddItem("X", "a");
    insert.AddItem("Y", "b");

    XCSQLInsertRequest insertKinds("T");
    const unsigned char bytes[] = {0x0A, 0xFF};
    // A value-less item writes NULL.
    insertKinds.AddItem("N");
    insertKinds.AddItem("R", 0.5);
    insertKinds.AddItem("I", 3);
    insertKinds.AddItem("B", bytes, 2);

    XCSQLSelectRequest selectAll("T");
    XCSQLSelectRequest selectColumns("T");
    selectColumns.AddColumnToSelect("A");
    selectColumns.AddColumnToSelect("B");
    XCSQLSelectRequest count("T");
    count.AddColumnToSelect("A");
    // Counting replaces the selected column list with COUNT(*).
    count.SetCount(true);
    XCSQLSelectRequest full("T");
    full.AddSearchParameter("A", 1);
    full.AddSearchParameter("B", "o'k");
    full.AddOrderParameter("A", true);
    full.AddOrderParameter("B", false);
    full.SetOffset(10);
    // Offset and limit are kept but never appear in the built text; only the getters return them.
    full.SetLimit(5);
    XCSQLSelectRequest ordered("T");
    ordered.AddOrderParameter("A", true);

    XCSQLDeleteRequest deleteAll("T");
    XCSQLDeleteRequest deleteTwo("T");
    deleteTwo.AddSearchParameter("A", 1);
    deleteTwo.AddSearchParameter("B", "x");

    XCSQLCreateTableRequest create("T");
    create.AddItem("A", XCSQLCreateTableItem::kText, XCSQLCreateTableItem::kPrimaryKey);
    create.AddItem("B", XCSQLCreateTableItem::kText, 0);
    XCSQLCreateTableRequest createKinds("T");
    // The flag value 7 yields PRIMARY KEY ASC, NOT NULL and UNIQUE together in the expected text.
    createKinds.AddItem("I", XCSQLCreateTableItem::kInteger, 7);
    createKinds.AddItem("R", XCSQLCreateTableItem::kReal, XCSQLCreateTableItem::kNotNull);
    createKinds.AddItem("S", XCSQLCreateTableItem::kTimestamp, XCSQLCreateTableItem::kUnique);
    createKinds.AddItem("B", XCSQLCreateTableItem::kBlob, 0);
    // A type outside the named ones writes no type, leaving "U ".
    createKinds.AddItem("U", static_cast<XCSQLCreateTableItem::ESQLColumnType>(9), 0);

    XCSQLInsertRequest noValues("T");
    XCSQLInsertRequest noTable;
    noTable.AddItem("X", 1);
    XCSQLSelectRequest noSelectTable;
    XCSQLDeleteRequest noDeleteTable;
    XCSQLCreateTableRequest noColumns("T");
    XCSQLCreateTableRequest noCreateTable;
    noCreateTable.AddItem("A", XCSQLCreateTableItem::kText, 0);

    // Each case refers to its builder, so the builders must outlive the array.
    const struct {
        const XISQLRequest& request;
        const char* text;
    } cases[] = {
        {selectByUUID, "SELECT * FROM Medias  WHERE UUID='ABC' ;"},
        {deleteByUUID, "DELETE FROM Medias  WHERE UUID='ABC' "},
        {insert, "INSERT INTO T (X, Y) VALUES ('a', 'b');"},
        {insertKinds, "INSERT INTO T (N, R, I, B) VALUES (NULL, 0.5, 3, X'0AFF');"},
        {selectAll, "SELECT * FROM T;"},
        {selectColumns, "SELECT A, B FROM T;"},
        {count, "SELECT COUNT(*) FROM T;"},
        {full, "SELECT * FROM T  WHERE A=1 AND B='o''k'  ORDER BY A ASC, B DESC;"},
        {ordered, "SELECT * FROM T ORDER BY A ASC;"},
        {deleteAll, "DELETE FROM T"},
        {deleteTwo, "DELETE FROM T  WHERE A=1 AND B='x' "},
        {create, "CREATE TABLE T (A TEXT PRIMARY KEY ASC , B TEXT);"},
        {createKinds,
         "CREATE TABLE T (I INTEGER PRIMARY KEY ASC NOT NULL UNIQUE , R REAL NOT NULL , "
         "S TIMESTAMP UNIQUE , B BLOB, U );"},
        {noValues, ""},
        {noTable, ""},
        {noSelectTable, ""},
        {noDeleteTable, ""},
        {noColumns, ""},
        {noCreateTable, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.request.GetRequest());

    // A request that gave an empty text becomes usable once given a table name and a value.
    noValues.SetTableName("U");
    noValues.AddItem("X", 1);
    EXPECT_EQ("INSERT INTO U (X) VALUES (1);", noValues.GetRequest());
    EXPECT_EQ(10, full.GetOffset());
    EXPECT_EQ(5, full.GetLimit());
    // -1 marks an offset or limit that was never set.
    EXPECT_EQ(-1, selectAll.GetOffset());
    EXPECT_EQ(-1, selectAll.GetLimit());
}

// Texts built by the builders reach SQLite as literals: quotes, a value equal
// to a column name and SQL-looking text all come back unchanged and select
// only their own row.
TEST(SQLRequests, TextValuesRoundTripUnchanged) {
    testsupport::TempDir dir;
    XCSQLiteDatabase db;
    ASSERT_EQ(0, db.Open(dir.file("test.db")));
    XCSQLCreateTableRequest create("T");
    create.AddItem("Name", XCSQLCreateTableItem::kText, XCSQLCreateTableItem::kPrimaryKey);
    create.AddItem("Other", XCSQLCreateTableItem::kText, 0);
    db.ExecQuery(&create, nullptr, true);

    // Values include column names, text that looks like SQL, quotes of both kinds, UTF-8, a
    // backslash and a newline.
    const std::string values[] = {
        "plain",        "Name", "Other", "it's",        "say \"hi\"",  "'); DROP TABLE T; --",
        "x' OR '1'='1", "\"",   "''",    "caf\xC3\xA9", "back\\slash", "new\nline",
    };
    for (const std::string& value : values) {
        XCSQLInsertRequest insert("T");
        insert.AddItem("Name", value);
        insert.AddItem("Other", "row of " + value);
        // Name is the primary key, so each value must be stored as a distinct literal for every
        // insert to succeed.
        ASSERT_EQ(0, db.ExecQuery(&insert, nullptr, true)) << value;
    }
    for (const std::string& value : values) {
        XCSQLSelectRequest select("T");
        select.AddSearchParameter("Name", value);
        XCSQLiteResult result;
        db.ExecQuery(&select, &result, true);
        // Exactly one row: "x' OR '1'='1" would match every row if it were read as SQL.
        ASSERT_EQ(1u, result.GetRowCount()) << value;
        const std::string none;
        EXPECT_EQ(value, result.GetRow(0)->GetString("Name", none));
        EXPECT_EQ("row of " + value, result.GetRow(0)->GetString("Other", none));
    }
    // A text with a NUL byte cannot be cut short into another statement: the
    // literal is left open and SQLite refuses the text.
    XCSQLInsertRequest withNul("T");
    // Three bytes with a NUL in the middle.
    withNul.AddItem("Name", std::string("a\0b", 3));
    EXPECT_THROW(db.ExecQuery(&withNul, nullptr, true), XCSQLiteException);

    XCSQLDeleteRequest remove("T");
    // Removes only the row whose Name is the text "Other"; it is not compared with the Other
    // column.
    remove.AddSearchParameter("Name", "Other");
    db.ExecQuery(&remove, nullptr, true);
    XCSQLSelectRequest count("T");
    count.SetCount(true);
    XCSQLiteResult result;
    db.ExecQuery(&count, &result, true);
    // Twelve values inserted, one deleted: the count is 11.
    EXPECT_EQ(static_cast<int>(std::size(values)) - 1, result.GetRow(0)->GetInt("COUNT(*)", -1));
}
