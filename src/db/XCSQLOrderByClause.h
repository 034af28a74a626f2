// The sort keys of an ORDER BY clause. A plain value, used by one thread at a
// time.
#pragma once

#include <string>
#include <vector>

namespace Korvel {

/// The ORDER BY part of a SELECT request.
class XCSQLOrderByClause {
public:
    /// One sort key.
    class XCSQLOrderByClauseItem {
    public:
        /// Sorts by `name`, ascending or descending.
        XCSQLOrderByClauseItem(std::string name, bool ascending)
            : mName(std::move(name)), mAscending(ascending) {}
        /// The column sorted by.
        const std::string& GetName() const { return mName; }
        /// Whether the order is ascending.
        bool IsAscending() const { return mAscending; }

    private:
        std::string mName;
        bool mAscending;
    };

    /// Appends a sort key after the others.
    void AddItem(const std::string& name, bool ascending) { mItems.emplace_back(name, ascending); }
    /// Whether there is no sort key.
    bool IsEmpty() const { return mItems.empty(); }
    /// "ORDER BY A ASC, B DESC"; empty without items.
    std::string AsString() const;

private:
    std::vector<XCSQLOrderByClauseItem> mItems;
};

}  // namespace Korvel
