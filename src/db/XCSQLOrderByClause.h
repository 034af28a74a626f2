// The sort keys of an ORDER BY clause. A plain value, used by one thread at a
// time.
#pragma once

#include <string>
#include <vector>

namespace Korvel {

class XCSQLOrderByClause {
public:
    class XCSQLOrderByClauseItem {
    public:
        XCSQLOrderByClauseItem(std::string name, bool ascending)
            : mName(std::move(name)), mAscending(ascending) {}
        const std::string& GetName() const { return mName; }
        bool IsAscending() const { return mAscending; }

    private:
        std::string mName;
        bool mAscending;
    };

    void AddItem(const std::string& name, bool ascending) { mItems.emplace_back(name, ascending); }
    bool IsEmpty() const { return mItems.empty(); }
    // "ORDER BY A ASC, B DESC"; empty without items.
    std::string AsString() const;

private:
    std::vector<XCSQLOrderByClauseItem> mItems;
};

}  // namespace Korvel
