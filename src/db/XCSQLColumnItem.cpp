#include "db/XCSQLColumnItem.h"

#include <locale>
#include <sstream>

namespace Korvel {

XCSQLColumnItem::XCSQLColumnItem(std::string name) : mName(std::move(name)) {}

XCSQLColumnItem::XCSQLColumnItem(std::string name, double value)
    : mName(std::move(name)), mKind(kReal), mReal(value) {}

XCSQLColumnItem::XCSQLColumnItem(std::string name, int value)
    : mName(std::move(name)), mKind(kInteger), mInteger(value) {}

XCSQLColumnItem::XCSQLColumnItem(std::string name, std::string value, bool quote)
    : mName(std::move(name)), mKind(kText), mText(std::move(value)), mQuote(quote) {}

XCSQLColumnItem::XCSQLColumnItem(std::string name, const void* data, unsigned size)
    : mName(std::move(name)), mKind(kBlob) {
    if (data && size > 0) {
        const auto* begin = static_cast<const unsigned char*>(data);
        mBlob.assign(begin, begin + size);
    }
}

std::string XCSQLColumnItem::GetValueAsString() const {
    switch (mKind) {
        case kNull:
            return "NULL";
        case kReal: {
            // Default stream formatting, independent of the process locale.
            std::ostringstream out;
            out.imbue(std::locale::classic());
            out << mReal;
            return out.str();
        }
        case kInteger:
            return std::to_string(mInteger);
        case kText:
            return mQuote ? SQLQuoteText(mText) : mText;
        case kBlob: {
            if (mBlob.empty()) return "0";
            static const char kHex[] = "0123456789ABCDEF";
            std::string text = "X'";
            text.reserve(mBlob.size() * 2 + 3);
            for (unsigned char byte : mBlob) {
                text += kHex[byte >> 4];
                text += kHex[byte & 0x0F];
            }
            text += '\'';
            return text;
        }
    }
    return "NULL";
}

std::string SQLQuoteText(const std::string& text) {
    std::string literal = "'";
    literal.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\'') literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

}  // namespace Korvel
