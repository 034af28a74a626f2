// A column name with a value, used for inserted values and search conditions.
// Text values with the quote flag are written as SQL string literals (single
// quotes, embedded single quotes doubled), so no value can change the
// statement around it. Blob bytes are copied. A plain value, used by one
// thread at a time.
#pragma once

#include <string>
#include <vector>

namespace Korvel {

/// One column of a request with its value (or none): its name and the value
/// written as SQL. A plain value, used by the request builders.
class XCSQLColumnItem {
public:
    /// What the item holds.
    enum EValueKind : int { kNull = 0, kReal = 1, kInteger = 2, kText = 3, kBlob = 4 };

    /// A column with no value (written as NULL).
    explicit XCSQLColumnItem(std::string name);
    /// A real value, written with the C locale's decimal point.
    XCSQLColumnItem(std::string name, double value);
    /// An integer value.
    XCSQLColumnItem(std::string name, int value);
    /// Without `quote` the text is written as it is: only for SQL fragments of
    /// the program's own, never for outside values.
    XCSQLColumnItem(std::string name, std::string value, bool quote);
    /// A copy of `size` bytes, written as a blob literal (X'...').
    XCSQLColumnItem(std::string name, const void* data, unsigned size);

    /// The column name.
    const std::string& GetName() const { return mName; }
    /// What the item holds.
    EValueKind GetKind() const { return mKind; }
    /// The value as SQL text: NULL, a number, a quoted text, or a blob literal.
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

/// `text` as an SQL string literal: in single quotes, single quotes doubled.
std::string SQLQuoteText(const std::string& text);

}  // namespace Korvel
