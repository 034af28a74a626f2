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

/// An ordered list of entries, each a UTF-8 text and a value, with a
/// selected index and a changed flag that tells the filling operations to
/// rebuild. Every change of the entries sets the flag; a new list counts as
/// changed. The read accessors are virtual so that an owner may answer
/// entries made on the fly. Not locked: the owner changes a list on the main
/// thread.
template <class TValue>
class TXCStringValueList {
public:
    /// One entry.
    struct sEntry {
        std::string text;  ///< What the pop-up or menu shows.
        TValue value{};    ///< The value the entry stands for.
    };

    TXCStringValueList() = default;
    virtual ~TXCStringValueList() = default;

    /// The number of entries, taken as a 32-bit count.
    virtual int32_t CountItems() const { return static_cast<int32_t>(mEntries.size()); }
    /// The text of an entry; raises std::out_of_range for an index outside
    /// the entries.
    virtual const std::string& GetItemText(uint32_t index) const { return mEntries.at(index).text; }
    /// The value of an entry; raises std::out_of_range for an index outside
    /// the entries.
    virtual TValue GetItemValue(uint32_t index) const { return mEntries.at(index).value; }

    /// Appends an entry.
    void AddItem(std::string text, TValue value = TValue()) {
        mEntries.push_back({std::move(text), value});
        mChanged = true;
    }
    /// Changes an entry's text; nothing for an index outside the entries.
    void SetItemText(uint32_t index, std::string text) {
        if (index >= mEntries.size()) return;
        mEntries[index].text = std::move(text);
        mChanged = true;
    }
    /// Changes an entry's value; nothing for an index outside the entries.
    void SetItemValue(uint32_t index, TValue value) {
        if (index >= mEntries.size()) return;
        mEntries[index].value = value;
        mChanged = true;
    }
    /// Removes an entry; nothing for an index outside the entries.
    void RemoveItem(uint32_t index) {
        if (index >= mEntries.size()) return;
        mEntries.erase(mEntries.begin() + index);
        mChanged = true;
    }
    /// Removes every entry.
    void Clear() {
        mEntries.clear();
        mChanged = true;
    }

    /// The selected entry's index; 0 unless set.
    uint32_t GetSelectedIndex() const { return mSelectedIndex; }
    /// Selects an entry; the index is not checked against the entries, and
    /// selecting is not a change of the entries.
    void SetSelectedIndex(uint32_t index) { mSelectedIndex = index; }
    /// Whether the entries changed since the flag was last cleared.
    bool HasChanged() const { return mChanged; }
    /// Sets or clears the changed flag; a filling operation clears it once it
    /// has rebuilt from the entries.
    void SetChanged(bool changed) { mChanged = changed; }

private:
    std::vector<sEntry> mEntries;
    uint32_t mSelectedIndex = 0;
    bool mChanged = true;
};

/// A list of texts with 32-bit integer values.
class XCStringDataList : public TXCStringValueList<int32_t> {};
/// A list of texts with double values.
class XCStringDoubleDataVector : public TXCStringValueList<double> {};
