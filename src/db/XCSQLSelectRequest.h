// Builds "SELECT * FROM name  WHERE ... ORDER BY ...;" or a row count. Offset
// and limit are recorded but not written into the text. A plain value that
// owns its clauses, used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/XCSQLOrderByClause.h"
#include "db/XCSQLSearchClause.h"
#include "db/XISQLRequest.h"

namespace Korvel {

/// Builds SELECT requests: columns (all when none), conditions joined with
/// AND, sort keys, offset and limit.
class XCSQLSelectRequest : public XISQLRequest {
public:
    /// A request on `tableName` (set later when empty).
    explicit XCSQLSelectRequest(std::string tableName = "") : mTableName(std::move(tableName)) {}

    /// Appends a column to the selected ones.
    void AddColumnToSelect(const std::string& name) { mColumns.push_back(name); }
    ///@{
    /// Adds the condition `name` = `value` (a text as a quoted literal).
    void AddSearchParameter(const std::string& name, int value);
    void AddSearchParameter(const std::string& name, const std::string& value);
    ///@}
    /// Appends a sort key.
    void AddOrderParameter(const std::string& name, bool ascending);
    ///@{
    /// Rows skipped and the most rows answered; negative means none (the
    /// default).
    void SetOffset(int offset) { mOffset = offset; }
    void SetLimit(int limit) { mLimit = limit; }
    int GetOffset() const { return mOffset; }
    int GetLimit() const { return mLimit; }
    ///@}
    /// Selects COUNT(*) instead of columns.
    void SetCount(bool count) { mCount = count; }

    /// Empty without a table name.
    std::string GetRequest() const override;
    void SetTableName(const std::string& name) override { mTableName = name; }

private:
    std::string mTableName;
    bool mCount = false;
    std::vector<std::string> mColumns;
    int mOffset = -1;
    int mLimit = -1;
    std::unique_ptr<XCSQLSearchClause> mSearch;
    std::unique_ptr<XCSQLOrderByClause> mOrder;
};

}  // namespace Korvel
