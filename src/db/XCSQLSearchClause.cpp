#include "db/XCSQLSearchClause.h"

namespace Korvel {

void XCSQLSearchClause::AddItem(const std::string& name, double value) {
    mItems.emplace_back(name, value);
}

void XCSQLSearchClause::AddItem(const std::string& name, int value) {
    mItems.emplace_back(name, value);
}

void XCSQLSearchClause::AddItem(const std::string& name, const std::string& value) {
    mItems.emplace_back(name, value, true);
}

void XCSQLSearchClause::AddItem(const std::string& name, const void* data, unsigned size) {
    mItems.emplace_back(name, data, size);
}

std::string XCSQLSearchClause::AsString() const {
    std::string text = " ";
    bool first = true;
    for (const XCSQLColumnItem& item : mItems) {
        text += first ? "WHERE " : "AND ";
        first = false;
        text += item.GetName();
        text += '=';
        text += item.GetValueAsString();
        text += ' ';
    }
    return text;
}

}  // namespace Korvel
