#include "platform/ui/FieldEditor.h"

#include <algorithm>
#include <memory>

#include "platform/ui/TextField.h"

namespace platform {

namespace {

// Private address under which a field keeps its editor.
char kEditorKey;

// UTF-16 units of UTF-8 text: four-byte sequences need two, bytes that
// start no sequence (continuation bytes) none.
long utf16Length(std::string_view utf8) {
    long n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

}  // namespace

FieldEditor* FieldEditor::editorFor(const TextField& field) {
    return field.associated<std::shared_ptr<FieldEditor>>(&kEditorKey).value_or(nullptr).get();
}

FieldEditor& FieldEditor::beginEditing(TextField& field) {
    if (FieldEditor* editor = editorFor(field)) return *editor;
    auto editor = std::make_shared<FieldEditor>();
    editor->setFrame(field.bounds());
    editor->mText = field.stringValue();
    editor->mTextColor = field.textColor();
    editor->mSelection = {editor->length(), 0};
    field.setAssociatedValue(&kEditorKey, editor);
    return *editor;
}

void FieldEditor::endEditing(TextField& field) {
    std::shared_ptr<FieldEditor> editor =
        field.associated<std::shared_ptr<FieldEditor>>(&kEditorKey).value_or(nullptr);
    if (!editor) return;
    field.setAssociatedValue(&kEditorKey, {});
    field.setStringValue(editor->string());
}

void FieldEditor::selectText(TextField& field) {
    const TextFieldCell& cell = *field.cell();
    if (!cell.isEditable() && !cell.isSelectable()) return;
    beginEditing(field).selectAll();
}

void FieldEditor::setString(std::string_view text) {
    mText = std::string(text);
    mRangeColors.clear();
    mSelection = {length(), 0};
    setNeedsDisplay(true);
}

long FieldEditor::length() const {
    return utf16Length(mText);
}

TextRange FieldEditor::clamp(TextRange range) const {
    const long n = length();
    const long start = std::clamp(range.location, 0L, n);
    const long len = std::clamp(range.length, 0L, n - start);
    return {start, len};
}

void FieldEditor::setSelectedRange(TextRange range) {
    mSelection = clamp(range);
    setNeedsDisplay(true);
}

void FieldEditor::setTextColor(const Color& color) {
    mTextColor = color;
    mRangeColors.clear();
    setNeedsDisplay(true);
}

void FieldEditor::setTextColor(const Color& color, TextRange range) {
    const TextRange r = clamp(range);
    if (r.length == 0) return;
    mRangeColors.emplace_back(r, color);
    setNeedsDisplay(true);
}

Color FieldEditor::textColorAt(long index) const {
    for (auto it = mRangeColors.rbegin(); it != mRangeColors.rend(); ++it)
        if (index >= it->first.location && index < it->first.location + it->first.length)
            return it->second;
    return mTextColor;
}

}  // namespace platform
