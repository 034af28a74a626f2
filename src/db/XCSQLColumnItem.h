// A column name with a value, used for inserted values and search conditions.
// Text values with the quote flag are written as SQL string literals (single
// quotes, embedded single quotes doubled), so no value can change the
// statement around it. Blob bytes are copied. A plain value, used by one
// thread at a time.
#pragma once

#include <string>
#include <vector>

namespace Korvel {

class XCSQLColumnItem {
public:
    enum EValueKind : int { kNull = 0, kReal = 1, kInteger = 2, kText = 3, kBlob = 4 };

    explicit XCSQLColumnItem(std::string name);
    XCSQLColumnItem(std::string name, double value);
    XCSQLColumnItem(std::string name, int value);
    // Without `quote` the text is written as it is: only for SQL fragments of
    // the program's own, never for outside values.
    XCSQLColumnItem(std::string name, std::string value, bool quote);
    XCSQLColumnItem(std::string name, const void* data, unsigned size);

    const std::string& GetName() const { return mName; }
    EValueKind GetKind() const { return mKind; }
    std::string GetValueAsString() const;

private:
    std::string mName;
    EValueKind mKind = kNull;
    double mReal = 0.0;
    int mInteger = 0;
    std::string mText;
    std::vector<unsigned char> mBlob;
    bool mQuote = false;
};

// `text` as an SQL string literal: in single quotes, single quotes doubled.
std::string SQLQuoteText(const std::string& text);

}  // namespace Korvel
