// Builds "INSERT INTO name (A, B) VALUES (..., ...);". Texts become string
// literals. A plain value, used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLColumnItem.h"
#include "db/XISQLRequest.h"

namespace Korvel {

/// Builds INSERT requests value by value.
class XCSQLInsertRequest : public XISQLRequest {
public:
    /// A request on `tableName` (set later when empty).
    explicit XCSQLInsertRequest(std::string tableName = "") : mTableName(std::move(tableName)) {}

    ///@{
    /// Appends the value of column `name`: NULL without a value, a text as a
    /// quoted literal, bytes as a blob literal.
    void AddItem(const std::string& name);  // NULL
    void AddItem(const std::string& name, double value);
    void AddItem(const std::string& name, int value);
    void AddItem(const std::string& name, const std::string& value);
    void AddItem(const std::string& name, const void* data, unsigned size);
    ///@}

    /// Empty without a table name or without a value.
    std::string GetRequest() const override;
    void SetTableName(const std::string& name) override { mTableName = name; }

private:
    std::string mTableName;
    std::vector<XCSQLColumnItem> mItems;
};

}  // namespace Korvel
