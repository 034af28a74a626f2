// The conditions of a WHERE clause, all joined by AND. A plain value, used by
// one thread at a time.
#pragma once

#include <string>
#include <vector>

#include "db/XCSQLColumnItem.h"

namespace Korvel {

class XCSQLSearchClause {
public:
    void AddItem(const std::string& name, double value);
    void AddItem(const std::string& name, int value);
    // The text is written as a string literal.
    void AddItem(const std::string& name, const std::string& value);
    void AddItem(const std::string& name, const void* data, unsigned size);

    bool IsEmpty() const { return mItems.empty(); }
    // " WHERE a=1 AND b='x' " (leading and trailing space); " " without conditions.
    std::string AsString() const;

private:
    std::vector<XCSQLColumnItem> mItems;
};

}  // namespace Korvel
