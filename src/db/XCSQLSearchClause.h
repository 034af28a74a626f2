// The conditions of a WHERE clause, all joined by AND. A plain value, used by
// one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLColumnItem.h"

namespace Korvel {

/// The WHERE part of a request: conditions `name` = value joined with AND.
class XCSQLSearchClause {
public:
    ///@{
    /// Appends the condition `name` = `value`.
    void AddItem(const std::string& name, double value);
    void AddItem(const std::string& name, int value);
    ///@}
    /// The text is written as a string literal.
    void AddItem(const std::string& name, const std::string& value);
    /// Appends the condition `name` = the blob of `size` bytes.
    void AddItem(const std::string& name, const void* data, unsigned size);

    /// Whether there is no condition.
    bool IsEmpty() const { return mItems.empty(); }
    /// " WHERE a=1 AND b='x' " (leading and trailing space); " " without conditions.
    std::string AsString() const;

private:
    std::vector<XCSQLColumnItem> mItems;
};

}  // namespace Korvel
