// Builds "DELETE FROM name  WHERE ... " (no semicolon). Without a condition
// the statement deletes every row. A plain value that owns its clause, used
// by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "db/XCSQLSearchClause.h"
#include "db/XISQLRequest.h"

namespace Korvel {

/// Builds DELETE requests; the conditions added are joined with AND.
class XCSQLDeleteRequest : public XISQLRequest {
public:
    /// A request on `tableName` (set later when empty).
    explicit XCSQLDeleteRequest(std::string tableName = "") : mTableName(std::move(tableName)) {}

    ///@{
    /// Adds the condition `name` = `value` (a text as a quoted literal).
    void AddSearchParameter(const std::string& name, int value);
    void AddSearchParameter(const std::string& name, const std::string& value);
    ///@}

    /// Empty without a table name.
    std::string GetRequest() const override;
    void SetTableName(const std::string& name) override { mTableName = name; }

private:
    std::string mTableName;
    std::unique_ptr<XCSQLSearchClause> mSearch;
};

}  // namespace Korvel
