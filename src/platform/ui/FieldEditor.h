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

/// A range of text in UTF-16 units. Plain value; any thread.
struct TextRange {
    long location = 0;  ///< The first unit.
    long length = 0;    ///< The number of units.
    /// Equal when location and length are.
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

/// How selected text is shown; an absent colour leaves the text's own.
struct SelectedTextAttributes {
    std::optional<Color> backgroundColor;  ///< The selection's background.
    std::optional<Color> foregroundColor;  ///< The selected text's colour.
    /// Equal when both colours are.
    friend bool operator==(const SelectedTextAttributes&, const SelectedTextAttributes&) = default;
};

/// The text view that edits a text field: its own copy of the field's text,
/// the selection, the text colour (of the whole text and of ranges), the
/// attributes of selected text and the colour of the insertion point. A
/// field has an editor only while it is being edited: beginEditing() makes
/// it (kept on the field as a per-object value, so the field owns it),
/// endEditing() writes its text back to the field and drops it. Ranges
/// count UTF-16 units. Main thread only.
class FieldEditor : public View {
public:
    /// The editor of a field being edited, owned by the field; null otherwise.
    static FieldEditor* editorFor(const TextField& field);
    /// Starts editing the field (when it is not being edited yet) with its
    /// text and text colour, the insertion point at the end, the editor's
    /// frame the field's bounds. Answers the field's editor, new or not.
    static FieldEditor& beginEditing(TextField& field);
    /// Drops the field's editor, then gives the edited text to the field
    /// (TextField::setStringValue()); nothing for a field not being edited.
    /// References to the editor are invalid afterwards.
    static void endEditing(TextField& field);
    /// Selects the field's whole text, beginning its editing when the field is
    /// editable or selectable; nothing otherwise.
    static void selectText(TextField& field);

    /// The edited text, UTF-8.
    const std::string& string() const { return mText; }
    /// Replaces the text; the selection moves to the end of the new text and
    /// range colours are dropped.
    void setString(std::string_view text);
    /// The text's length in UTF-16 units.
    long length() const;

    /// The selection; empty at the insertion point.
    TextRange selectedRange() const { return mSelection; }
    /// Sets the selection, limited to the text.
    void setSelectedRange(TextRange range);
    /// Selects the whole text.
    void selectAll() { setSelectedRange({0, length()}); }

    /// The colour of the whole text; black unless set.
    const Color& textColor() const { return mTextColor; }
    /// The colour of the whole text; ranges coloured before lose their colour.
    void setTextColor(const Color& color);
    /// The colour of the text in `range` (limited to the text; nothing when
    /// that leaves it empty). Later ranges win where ranges overlap.
    void setTextColor(const Color& color, TextRange range);
    /// The colour of the character at `index`: the latest range holding it,
    /// else the text colour.
    Color textColorAt(long index) const;

    /// How selected text is shown; a light blue background and the text's
    /// own colour unless set.
    ///@{
    const SelectedTextAttributes& selectedTextAttributes() const { return mSelectedAttributes; }
    void setSelectedTextAttributes(const SelectedTextAttributes& attributes) {
        mSelectedAttributes = attributes;
    }
    ///@}
    /// The colour of the insertion point; black unless set.
    ///@{
    const Color& insertionPointColor() const { return mInsertionPointColor; }
    void setInsertionPointColor(const Color& color) { mInsertionPointColor = color; }
    ///@}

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
