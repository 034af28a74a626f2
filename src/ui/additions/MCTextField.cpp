#include "ui/additions/MCTextField.h"

#include "platform/controlset/BGThemeManager.h"
#include "platform/controlset/ThemeableView.h"
#include "platform/ui/FieldEditor.h"

using platform::FieldEditor;

bool MCTextField::becomeFirstResponder() {
    FieldEditor::selectText(*this);
    if (!TextField::becomeFirstResponder()) return false;
    customizeColors(*this);
    return true;
}

bool MCTextField::resignFirstResponder() {
    if (!TextField::resignFirstResponder()) return false;
    FieldEditor::endEditing(*this);
    return true;
}

void customizeColors(platform::TextField& field) {
    const auto* keyed = dynamic_cast<const platform::ThemeKeyed*>(field.cell());
    if (!keyed) return;
    const std::shared_ptr<platform::BGTheme> theme =
        platform::BGThemeManager::keyedManager().themeForKey(keyed->themeKey());
    const platform::Color text =
        field.isEnabled() ? theme->textColor() : theme->disabledTextColor();
    field.setTextColor(text);
    FieldEditor* editor = FieldEditor::editorFor(field);
    if (!editor) return;
    editor->setTextColor(text);
    platform::SelectedTextAttributes attributes = editor->selectedTextAttributes();
    attributes.backgroundColor = theme->selectionHighlightActiveColor();
    editor->setSelectedTextAttributes(attributes);
    editor->setTextColor(theme->selectionTextActiveColor(), editor->selectedRange());
    editor->setInsertionPointColor(theme->textColor());
}
