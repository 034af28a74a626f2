// Builds "CREATE TABLE name (column TYPE ATTRIBUTES , ...);". A plain value,
// used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLCreateTableItem.h"
#include "db/XISQLRequest.h"

namespace Korvel {

/// Builds CREATE TABLE requests column by column.
class XCSQLCreateTableRequest : public XISQLRequest {
public:
    /// A request on `tableName` (set later when empty).
    explicit XCSQLCreateTableRequest(std::string tableName = "")
        : mTableName(std::move(tableName)) {}

    /// Appends a column; `attributes` is a combination of
    /// XCSQLCreateTableItem::EAttribute bits.
    void AddItem(const std::string& name, XCSQLCreateTableItem::ESQLColumnType type,
                 int attributes);
    /// Empty without a table name or without a column.
    std::string GetRequest() const override;
    void SetTableName(const std::string& name) override { mTableName = name; }

private:
    std::string mTableName;
    std::vector<XCSQLCreateTableItem> mItems;
};

}  // namespace Korvel
