// A text field and its cell. The cell holds the field's look (text and
// background colours, bezel, editability); the field owns its cell, which
// may be replaced by a cell of a control set. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace platform {

class TextFieldCell : public Object {
public:
    TextFieldCell() = default;

    const Color& textColor() const { return mTextColor; }
    void setTextColor(const Color& color) { mTextColor = color; }
    const Color& backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    bool drawsBackground() const { return mDrawsBackground; }
    void setDrawsBackground(bool draws) { mDrawsBackground = draws; }
    bool isBezeled() const { return mBezeled; }
    void setBezeled(bool bezeled) { mBezeled = bezeled; }
    bool isEditable() const { return mEditable; }
    void setEditable(bool editable) { mEditable = editable; }
    bool isSelectable() const { return mSelectable; }
    void setSelectable(bool selectable) { mSelectable = selectable; }

private:
    Color mTextColor = Color::black();
    Color mBackgroundColor = Color::white();
    bool mDrawsBackground = false;
    bool mBezeled = true;
    bool mEditable = true;
    bool mSelectable = true;
};

class TextField : public Control {
public:
    explicit TextField(const Rect& frame = {});
    // A non-editable, non-selectable field without bezel or background.
    static std::shared_ptr<TextField> labelWithString(std::string_view text);

    TextFieldCell* cell() const { return mCell.get(); }
    // Null is refused.
    void setCell(std::unique_ptr<TextFieldCell> cell);

    const Color& textColor() const { return mCell->textColor(); }
    void setTextColor(const Color& color);
    // The colour the text is shown in: the text colour, dimmed to half its
    // alpha while the field is disabled.
    Color shownTextColor() const;
    void setBackgroundColor(const Color& color);
    void setDrawsBackground(bool draws);
    void setBezeled(bool bezeled);
    // On screen an editable field is the toolkit's line editor, another a label.
    void setEditable(bool editable);
    void setSelectable(bool selectable);
    bool refusesFirstResponder() const { return mRefusesFirstResponder; }
    void setRefusesFirstResponder(bool refuses) { mRefusesFirstResponder = refuses; }

    bool acceptsFirstResponder() const override;
    void drawRect(const Rect& dirtyRect) override;

protected:
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    std::unique_ptr<TextFieldCell> mCell;
    bool mRefusesFirstResponder = false;
};

}  // namespace platform
