// Lists of the application's texts for pop-ups and menus: ordered entries of
// a UTF-8 text and a value (a 32-bit integer in XCStringDataList, a double
// in XCStringDoubleDataVector), a selected index, and a changed flag that
// tells the filling operations to rebuild. Every change of the entries sets
// the flag; a complete fill clears it. A new list counts as changed. The
// read accessors are virtual so that an owner may answer entries made on
// the fly. Not locked: the owner changes a list on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

template <class TValue>
class TXCStringValueList {
public:
    struct sEntry {
        std::string text;
        TValue value{};
    };

    TXCStringValueList() = default;
    virtual ~TXCStringValueList() = default;

    /// The number of entries, taken as a 32-bit count.
    virtual int32_t CountItems() const { return static_cast<int32_t>(mEntries.size()); }
    /// Raise std::out_of_range for an index outside the entries.
    virtual const std::string& GetItemText(uint32_t index) const { return mEntries.at(index).text; }
    virtual TValue GetItemValue(uint32_t index) const { return mEntries.at(index).value; }

    void AddItem(std::string text, TValue value = TValue()) {
        mEntries.push_back({std::move(text), value});
        mChanged = true;
    }
    /// Nothing for an index outside the entries.
    void SetItemText(uint32_t index, std::string text) {
        if (index >= mEntries.size()) return;
        mEntries[index].text = std::move(text);
        mChanged = true;
    }
    void SetItemValue(uint32_t index, TValue value) {
        if (index >= mEntries.size()) return;
        mEntries[index].value = value;
        mChanged = true;
    }
    void RemoveItem(uint32_t index) {
        if (index >= mEntries.size()) return;
        mEntries.erase(mEntries.begin() + index);
        mChanged = true;
    }
    void Clear() {
        mEntries.clear();
        mChanged = true;
    }

    uint32_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetSelectedIndex(uint32_t index) { mSelectedIndex = index; }
    bool HasChanged() const { return mChanged; }
    void SetChanged(bool changed) { mChanged = changed; }

private:
    std::vector<sEntry> mEntries;
    uint32_t mSelectedIndex = 0;
    bool mChanged = true;
};

class XCStringDataList : public TXCStringValueList<int32_t> {};
class XCStringDoubleDataVector : public TXCStringValueList<double> {};
