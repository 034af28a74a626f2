#include "db/XCSQLDeleteRequest.h"

namespace Korvel {

void XCSQLDeleteRequest::AddSearchParameter(const std::string& name, int value) {
    if (!mSearch) mSearch = std::make_unique<XCSQLSearchClause>();
    mSearch->AddItem(name, value);
}

void XCSQLDeleteRequest::AddSearchParameter(const std::string& name, const std::string& value) {
    if (!mSearch) mSearch = std::make_unique<XCSQLSearchClause>();
    mSearch->AddItem(name, value);
}

std::string XCSQLDeleteRequest::GetRequest() const {
    if (mTableName.empty()) return "";
    std::string text = "DELETE FROM " + mTableName;
    if (mSearch) {
        text += ' ';
        text += mSearch->AsString();
    }
    return text;
}

}  // namespace Korvel
