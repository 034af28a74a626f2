#include "db/XCSQLOrderByClause.h"

namespace Korvel {

std::string XCSQLOrderByClause::AsString() const {
    if (mItems.empty()) return "";
    std::string text = "ORDER BY ";
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (i > 0) text += ", ";
        text += mItems[i].GetName();
        text += mItems[i].IsAscending() ? " ASC" : " DESC";
    }
    return text;
}

}  // namespace Korvel
