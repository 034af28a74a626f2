// One column definition of a CREATE TABLE request. A plain value, used by
// one thread at a time.
#pragma once

#include <string>

namespace Korvel {

class XCSQLCreateTableItem {
public:
    enum ESQLColumnType : int { kInteger = 0, kText = 1, kReal = 2, kTimestamp = 3, kBlob = 4 };
    // Attribute bits, written in this order.
    enum EAttribute : int { kPrimaryKey = 1, kNotNull = 2, kUnique = 4 };

    XCSQLCreateTableItem(std::string name, ESQLColumnType type, int attributes)
        : mName(std::move(name)), mType(type), mAttributes(attributes) {}

    const std::string& GetName() const { return mName; }
    int GetAttributes() const { return mAttributes; }
    // "INTEGER", "TEXT", "REAL", "TIMESTAMP", "BLOB", or empty for other values.
    std::string GetTypeAsString() const;
    // Each set attribute's text followed by one space.
    std::string GetAttributesAsString() const;

private:
    std::string mName;
    ESQLColumnType mType;
    int mAttributes;
};

}  // namespace Korvel
