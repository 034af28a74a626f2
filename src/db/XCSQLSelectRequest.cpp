#include "db/XCSQLSelectRequest.h"

namespace Korvel {

void XCSQLSelectRequest::AddSearchParameter(const std::string& name, int value) {
    if (!mSearch) mSearch = std::make_unique<XCSQLSearchClause>();
    mSearch->AddItem(name, value);
}

void XCSQLSelectRequest::AddSearchParameter(const std::string& name, const std::string& value) {
    if (!mSearch) mSearch = std::make_unique<XCSQLSearchClause>();
    mSearch->AddItem(name, value);
}

void XCSQLSelectRequest::AddOrderParameter(const std::string& name, bool ascending) {
    if (!mOrder) mOrder = std::make_unique<XCSQLOrderByClause>();
    mOrder->AddItem(name, ascending);
}

std::string XCSQLSelectRequest::GetRequest() const {
    if (mTableName.empty()) return "";
    std::string text = "SELECT ";
    if (mCount) {
        text += "COUNT(*) ";
    } else if (mColumns.empty()) {
        text += "* ";
    } else {
        for (size_t i = 0; i < mColumns.size(); ++i) {
            if (i > 0) text += ", ";
            text += mColumns[i];
        }
        text += ' ';
    }
    text += "FROM ";
    text += mTableName;
    if (mSearch) {
        text += ' ';
        text += mSearch->AsString();
    }
    if (mOrder) {
        text += ' ';
        text += mOrder->AsString();
    }
    text += ';';
    return text;
}

}  // namespace Korvel
