// Builds "INSERT INTO name (A, B) VALUES (..., ...);". Texts become string
// literals. A plain value, used by one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLColumnItem.h"
#include "db/XISQLRequest.h"

namespace Korvel {

class XCSQLInsertRequest : public XISQLRequest {
public:
    explicit XCSQLInsertRequest(std::string tableName = "") : mTableName(std::move(tableName)) {}

    void AddItem(const std::string& name);  // NULL
    void AddItem(const std::string& name, double value);
    void AddItem(const std::string& name, int value);
    void AddItem(const std::string& name, const std::string& value);
    void AddItem(const std::string& name, const void* data, unsigned size);

    // Empty without a table name or without a value.
    std::string GetRequest() const override;
    void SetTableName(const std::string& name) override { mTableName = name; }

private:
    std::string mTableName;
    std::vector<XCSQLColumnItem> mItems;
};

}  // namespace Korvel
