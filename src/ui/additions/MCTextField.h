// Text fields that take the colours of their theme while they are edited:
// becoming first responder selects the whole text, begins editing and
// colours the text, the selection and the insertion point from the theme
// that the field's cell names. Resigning ends the editing. Main thread only.
#pragma once

#include "platform/ui/TextField.h"

/// A text field that takes the colours of its theme while it is edited.
/// Main thread only.
class MCTextField : public platform::TextField {
public:
    using TextField::TextField;

    /// Selects the whole text and begins editing; once the field has become
    /// first responder, colours it with customizeColors(). False when the
    /// field refused.
    bool becomeFirstResponder() override;
    /// Ends the editing once the field has resigned; false when it refused.
    bool resignFirstResponder() override;
};

/// Only for fields whose cell names a theme (platform::ThemeKeyed): the
/// theme's text colour (disabled text colour for a disabled field) on the
/// field and its field editor, the theme's selection colours on the editor's
/// selected text, and the text colour on its insertion point.
void customizeColors(platform::TextField& field);
