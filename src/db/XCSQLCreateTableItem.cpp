#include "db/XCSQLCreateTableItem.h"

namespace Korvel {

std::string XCSQLCreateTableItem::GetTypeAsString() const {
    switch (mType) {
        case kInteger:
            return "INTEGER";
        case kText:
            return "TEXT";
        case kReal:
            return "REAL";
        case kTimestamp:
            return "TIMESTAMP";
        case kBlob:
            return "BLOB";
    }
    return "";
}

std::string XCSQLCreateTableItem::GetAttributesAsString() const {
    std::string text;
    if (mAttributes & kPrimaryKey) text += "PRIMARY KEY ASC ";
    if (mAttributes & kNotNull) text += "NOT NULL ";
    if (mAttributes & kUnique) text += "UNIQUE ";
    return text;
}

}  // namespace Korvel
