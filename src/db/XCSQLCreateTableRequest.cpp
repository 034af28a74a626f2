#include "db/XCSQLCreateTableRequest.h"

namespace Korvel {

void XCSQLCreateTableRequest::AddItem(const std::string& name,
                                      XCSQLCreateTableItem::ESQLColumnType type, int attributes) {
    mItems.emplace_back(name, type, attributes);
}

std::string XCSQLCreateTableRequest::GetRequest() const {
    if (mTableName.empty() || mItems.empty()) return "";
    std::string text = "CREATE TABLE " + mTableName + " (";
    for (size_t i = 0; i < mItems.size(); ++i) {
        const XCSQLCreateTableItem& item = mItems[i];
        if (i > 0) text += ", ";
        text += item.GetName();
        text += ' ';
        text += item.GetTypeAsString();
        if (item.GetAttributes() != 0) {
            text += ' ';
            text += item.GetAttributesAsString();
        }
    }
    text += ");";
    return text;
}

}  // namespace Korvel
