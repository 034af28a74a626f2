// One column definition of a CREATE TABLE request. A plain value, used by
// one thread at a time.
#pragma once

#include <string>

namespace Korvel {

/// One column of a CREATE TABLE request: name, type and attributes.
class XCSQLCreateTableItem {
public:
    /// The column's SQL type.
    enum ESQLColumnType : int { kInteger = 0, kText = 1, kReal = 2, kTimestamp = 3, kBlob = 4 };
    /// Attribute bits, written in this order.
    enum EAttribute : int { kPrimaryKey = 1, kNotNull = 2, kUnique = 4 };

    /// A column; `attributes` is a combination of EAttribute bits.
    XCSQLCreateTableItem(std::string name, ESQLColumnType type, int attributes)
        : mName(std::move(name)), mType(type), mAttributes(attributes) {}

    /// The column name.
    const std::string& GetName() const { return mName; }
    /// The EAttribute bits.
    int GetAttributes() const { return mAttributes; }
    /// "INTEGER", "TEXT", "REAL", "TIMESTAMP", "BLOB", or empty for other values.
    std::string GetTypeAsString() const;
    /// Each set attribute's text followed by one space.
    std::string GetAttributesAsString() const;

private:
    std::string mName;
    ESQLColumnType mType;
    int mAttributes;
};

}  // namespace Korvel
