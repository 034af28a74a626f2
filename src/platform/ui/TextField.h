// A text field and its cell. The cell holds the field's look (text and
// background colours, bezel, editability); the field owns its cell, which
// may be replaced by a cell of a control set. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace platform {

/// The look of a TextField: text and background colours, bezel,
/// editability. Plain settings: changing them here does not update a field
/// that already shows them (the field's own setters do). Main thread only.
class TextFieldCell : public Object {
public:
    /// Black text, a white background that is not drawn, bezeled, editable
    /// and selectable.
    TextFieldCell() = default;

    /// The colour of the text; black unless set.
    ///@{
    const Color& textColor() const { return mTextColor; }
    void setTextColor(const Color& color) { mTextColor = color; }
    ///@}
    /// The background colour, used when drawsBackground(); white unless set.
    ///@{
    const Color& backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    ///@}
    /// Whether the background is filled; false unless set.
    ///@{
    bool drawsBackground() const { return mDrawsBackground; }
    void setDrawsBackground(bool draws) { mDrawsBackground = draws; }
    ///@}
    /// Whether a frame is drawn round the text; true unless set.
    ///@{
    bool isBezeled() const { return mBezeled; }
    void setBezeled(bool bezeled) { mBezeled = bezeled; }
    ///@}
    /// Whether the user may edit the text; true unless set.
    ///@{
    bool isEditable() const { return mEditable; }
    void setEditable(bool editable) { mEditable = editable; }
    ///@}
    /// Whether the user may select the text; true unless set.
    ///@{
    bool isSelectable() const { return mSelectable; }
    void setSelectable(bool selectable) { mSelectable = selectable; }
    ///@}

private:
    Color mTextColor = Color::black();
    Color mBackgroundColor = Color::white();
    bool mDrawsBackground = false;
    bool mBezeled = true;
    bool mEditable = true;
    bool mSelectable = true;
};

/// A control showing one line of text (its string value), editable or as a
/// label. The field owns its cell (TextFieldCell), which holds its look and
/// may be replaced by a cell of a control set; the setters here change the
/// cell and bring the widget and the drawing up to date. Main thread only.
class TextField : public Control {
public:
    /// An enabled, editable, selectable, bezeled field at `frame`, with an
    /// empty text.
    explicit TextField(const Rect& frame = {});
    /// A new non-editable, non-selectable field without bezel or background,
    /// showing `text`.
    static std::shared_ptr<TextField> labelWithString(std::string_view text);

    /// The cell; never null. Owned by the field.
    TextFieldCell* cell() const { return mCell.get(); }
    /// Replaces the cell, whose settings the field then shows; null is refused.
    void setCell(std::unique_ptr<TextFieldCell> cell);

    /// The cell's text colour.
    const Color& textColor() const { return mCell->textColor(); }
    /// Sets the cell's text colour.
    void setTextColor(const Color& color);
    /// The colour the text is shown in: the text colour, dimmed to half its
    /// alpha while the field is disabled.
    Color shownTextColor() const;
    /// Set the cell's background colour, whether it fills the background, and
    /// whether it draws a bezel.
    ///@{
    void setBackgroundColor(const Color& color);
    void setDrawsBackground(bool draws);
    void setBezeled(bool bezeled);
    ///@}
    /// Makes the field editable or not. On screen an editable field is the
    /// toolkit's line editor, another a label: the widget is remade.
    void setEditable(bool editable);
    /// Makes the text selectable or not.
    void setSelectable(bool selectable);
    /// Whether the field refuses the keyboard focus whatever its cell says;
    /// false unless set.
    ///@{
    bool refusesFirstResponder() const { return mRefusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { mRefusesFirstResponder = refuses; }
    ///@}

    /// Whether the field takes the keyboard focus: when enabled, editable or
    /// selectable, and not refusing it.
    bool acceptsFirstResponder() const override;
    /// Draws the field for drawing without a toolkit: the background when
    /// drawn, the bezel as a grey frame, and the text in shownTextColor() with
    /// the control's font and alignment.
    void drawRect(const Rect& dirtyRect) override;

protected:
    /// The toolkit's line editor for an editable field, a label otherwise.
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    std::unique_ptr<TextFieldCell> mCell;
    bool mRefusesFirstResponder = false;
};

}  // namespace platform
