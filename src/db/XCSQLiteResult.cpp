#include "db/XCSQLiteResult.h"

#include <climits>
#include <cstdlib>

namespace Korvel {

void XCSQLiteResult::XCSQLiteRow::AddColumn(const std::string& name, const std::string& value) {
    mColumns[name] = value;
}

void XCSQLiteResult::XCSQLiteRow::AddColumn(const std::string& name, const void* data, int size) {
    std::vector<unsigned char>& bytes = mBlobs[name];
    if (data && size > 0) {
        const auto* begin = static_cast<const unsigned char*>(data);
        bytes.assign(begin, begin + size);
    } else {
        bytes.clear();
    }
}

const std::string& XCSQLiteResult::XCSQLiteRow::GetString(const std::string& name,
                                                          const std::string& defaultValue) const {
    const auto found = mColumns.find(name);
    return found == mColumns.end() ? defaultValue : found->second;
}

int XCSQLiteResult::XCSQLiteRow::GetInt(const std::string& name, int defaultValue) const {
    const auto found = mColumns.find(name);
    if (found == mColumns.end()) return defaultValue;
    // atoi's reading, kept defined for texts beyond the int range.
    const long long value = strtoll(found->second.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double XCSQLiteResult::XCSQLiteRow::GetReal(const std::string& name, double defaultValue) const {
    const auto found = mColumns.find(name);
    return found == mColumns.end() ? defaultValue : atof(found->second.c_str());
}

const void* XCSQLiteResult::XCSQLiteRow::GetBlob(const std::string& name) const {
    static const unsigned char kEmpty = 0;
    const auto found = mBlobs.find(name);
    if (found == mBlobs.end()) return nullptr;
    // An empty blob is present: it answers a valid pointer to no bytes.
    return found->second.empty() ? &kEmpty : found->second.data();
}

int XCSQLiteResult::XCSQLiteRow::GetBlobSize(const std::string& name) const {
    const auto found = mBlobs.find(name);
    return found == mBlobs.end() ? -1 : static_cast<int>(found->second.size());
}

XISQLResultRow* XCSQLiteResult::AddRow() {
    mRows.push_back(std::make_unique<XCSQLiteRow>());
    return mRows.back().get();
}

const XISQLResultRow* XCSQLiteResult::GetRow(unsigned index) const {
    return index < mRows.size() ? mRows[index].get() : nullptr;
}

}  // namespace Korvel
