// The text view that edits a text field: its own copy of the field's text,
// the selection, the text colour (of the whole text and of ranges), the
// attributes of selected text and the colour of the insertion point. A
// field has an editor only while it is being edited: beginEditing() makes
// it (kept on the field as a per-object value), endEditing() writes its
// text back to the field and drops it. Ranges count UTF-16 units. Main
// thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform {

class TextField;

struct TextRange {
    long location = 0;
    long length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct SelectedTextAttributes {
    std::optional<Color> backgroundColor;
    std::optional<Color> foregroundColor;
    friend bool operator==(const SelectedTextAttributes&, const SelectedTextAttributes&) = default;
};

class FieldEditor : public View {
public:
    // The editor of a field being edited; null otherwise.
    static FieldEditor* editorFor(const TextField& field);
    // Starts editing the field (when it is not being edited yet) with its
    // text and text colour, the insertion point at the end.
    static FieldEditor& beginEditing(TextField& field);
    // Gives the edited text to the field and ends its editing; nothing for a
    // field not being edited.
    static void endEditing(TextField& field);
    // Selects the field's whole text, beginning its editing when the field is
    // editable or selectable; nothing otherwise.
    static void selectText(TextField& field);

    const std::string& string() const { return mText; }
    // The selection moves to the end of the new text.
    void setString(std::string_view text);
    // The text's length in UTF-16 units.
    long length() const;

    TextRange selectedRange() const { return mSelection; }
    // The range is limited to the text.
    void setSelectedRange(TextRange range);
    void selectAll() { setSelectedRange({0, length()}); }

    const Color& textColor() const { return mTextColor; }
    // The colour of the whole text; ranges coloured before lose their colour.
    void setTextColor(const Color& color);
    // The colour of the text in `range` (limited to the text).
    void setTextColor(const Color& color, TextRange range);
    // The colour of the character at `index`: the latest range holding it,
    // else the text colour.
    Color textColorAt(long index) const;

    const SelectedTextAttributes& selectedTextAttributes() const { return mSelectedAttributes; }
    void setSelectedTextAttributes(const SelectedTextAttributes& attributes) {
        mSelectedAttributes = attributes;
    }
    const Color& insertionPointColor() const { return mInsertionPointColor; }
    void setInsertionPointColor(const Color& color) { mInsertionPointColor = color; }

private:
    TextRange clamp(TextRange range) const;

    std::string mText;
    TextRange mSelection;
    Color mTextColor = Color::black();
    std::vector<std::pair<TextRange, Color>> mRangeColors;
    SelectedTextAttributes mSelectedAttributes{Color::calibratedRGB(0.7, 0.84, 1.0), std::nullopt};
    Color mInsertionPointColor = Color::black();
};

}  // namespace platform
