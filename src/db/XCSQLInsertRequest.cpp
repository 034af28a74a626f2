#include "db/XCSQLInsertRequest.h"

namespace Korvel {

void XCSQLInsertRequest::AddItem(const std::string& name) {
    mItems.emplace_back(name);
}

void XCSQLInsertRequest::AddItem(const std::string& name, double value) {
    mItems.emplace_back(name, value);
}

void XCSQLInsertRequest::AddItem(const std::string& name, int value) {
    mItems.emplace_back(name, value);
}

void XCSQLInsertRequest::AddItem(const std::string& name, const std::string& value) {
    mItems.emplace_back(name, value, true);
}

void XCSQLInsertRequest::AddItem(const std::string& name, const void* data, unsigned size) {
    mItems.emplace_back(name, data, size);
}

std::string XCSQLInsertRequest::GetRequest() const {
    if (mTableName.empty() || mItems.empty()) return "";
    std::string names;
    std::string values;
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (i > 0) {
            names += ", ";
            values += ", ";
        }
        names += mItems[i].GetName();
        values += mItems[i].GetValueAsString();
    }
    return "INSERT INTO " + mTableName + " (" + names + ") VALUES (" + values + ");";
}

}  // namespace Korvel
