// A pop-up button: a control that shows one item of its menu and offers the
// menu when clicked. A pop-up button shows its selected item; a pull-down
// button keeps its first item as its title and offers the others. The
// button owns its menu. Selecting an item of a pop-up button turns that
// item on and the previously selected one off. The look of its cell
// (border, button type, bezel style, arrow position) is kept with it.
// Key-value coding keys: "selectedIndex", "enabled". Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Bindings.h"
#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

namespace platform {

/// A control that shows one item of its menu and offers the menu when
/// clicked. A pop-up button shows its selected item; a pull-down button keeps
/// its first item as its title and offers the others. The button owns its
/// menu and redraws when the menu's items change. Selecting an item of a
/// pop-up button turns that item on and the previously selected one off.
/// The look of its cell (border, button type, bezel style, arrow position)
/// is kept with it. Key-value coding keys: "selectedIndex" (a `long`; an
/// `int` is taken too), "enabled" (a `bool`). Main thread only.
class PopUpButton : public Control, public KeyValueCoding, private KeyValueObserver {
public:
    /// The platform's arrow positions.
    enum ArrowPosition : int {
        NoArrow = 0,        ///< No arrow.
        ArrowAtCenter = 1,  ///< A down arrow at the right, centred vertically (the default).
        ArrowAtBottom = 2   ///< A down arrow at the right, near the bottom.
    };

    /// An enabled, bordered button at `frame` with an empty menu; a pull-down
    /// button when `pullsDown`.
    explicit PopUpButton(const Rect& frame = {}, bool pullsDown = false);
    ~PopUpButton() override;

    /// Whether the button pulls down (a fixed title) rather than pops up (the
    /// selected item).
    bool pullsDown() const { return mPullsDown; }
    /// Makes the button a pull-down or a pop-up button.
    void setPullsDown(bool pullsDown);
    /// The menu; never null. Owned by the button.
    Menu* menu() const { return mMenu.get(); }
    /// Replaces the menu (null gives an empty one) and clears the selection.
    void setMenu(std::shared_ptr<Menu> menu);

    /// The menu's items, as Menu gives them: the count, the item at an index
    /// (null outside the items) and the last item (null for none).
    ///@{
    long numberOfItems() const { return mMenu->numberOfItems(); }
    MenuItem* itemAtIndex(long index) const { return mMenu->itemAtIndex(index); }
    MenuItem* lastItem() const { return mMenu->itemAtIndex(numberOfItems() - 1); }
    ///@}
    /// The title of the item at `index`; empty outside the items.
    std::string itemTitleAtIndex(long index) const;
    /// Appends an item with `title` and no action, removing the first item of
    /// the same title first.
    void addItemWithTitle(std::string_view title);
    /// Removes the item at `index` (nothing outside the items), or every item.
    ///@{
    void removeItemAtIndex(long index) { mMenu->removeItemAtIndex(index); }
    void removeAllItems() { mMenu->removeAllItems(); }
    ///@}

    /// The selected item: the one last selected while it is in the menu, else
    /// (for a pop-up button) the first item; null when there is none.
    MenuItem* selectedItem() const;
    /// The index of selectedItem(), or -1.
    long indexOfSelectedItem() const;
    /// The title of selectedItem(), or empty.
    std::string titleOfSelectedItem() const;
    /// Selects the item at `index`; an index outside the items clears the
    /// selection (a pop-up button then shows its first item again). Notifies
    /// "selectedIndex".
    void selectItemAtIndex(long index);

    /// Whether the button draws its bezel; true unless set.
    ///@{
    bool isBordered() const { return mBordered; }
    void setBordered(bool bordered);
    ///@}
    /// The platform's button type number; 0 unless set. Only kept.
    ///@{
    int buttonType() const { return mButtonType; }
    void setButtonType(int type);
    ///@}
    /// The platform's bezel style number; 0 unless set. Only kept.
    ///@{
    int bezelStyle() const { return mBezelStyle; }
    void setBezelStyle(int style);
    ///@}
    /// Where the arrow is drawn: an ArrowPosition; ArrowAtCenter unless set.
    ///@{
    int arrowPosition() const { return mArrowPosition; }
    void setArrowPosition(int position);
    ///@}

    /// Shows the menu on screen below the button (toolkit and window needed;
    /// nothing when the button is disabled); a chosen item becomes selected
    /// (pop-up buttons) and, when it has no action of its own, the button
    /// sends its action.
    void mouseDown(const Event& event) override;
    /// True: the button takes the keyboard focus.
    bool acceptsFirstResponder() const override { return true; }
    /// Draws the button for drawing without a toolkit: the bezel when
    /// bordered, the title (the first item of a pull-down button, the
    /// selected one of a pop-up button) and the arrow.
    void drawRect(const Rect& dirtyRect) override;

    /// The value of "selectedIndex" (`long`) or "enabled" (`bool`); an empty
    /// value for other keys.
    std::any valueForKey(std::string_view key) const override;
    /// Sets "selectedIndex" (from a `long` or an `int`) or "enabled" (from a
    /// `bool`); false for another key or type.
    bool setValueForKey(std::string_view key, const std::any& value) override;

protected:
    /// The toolkit's button widget, which opens the menu when pressed (by the
    /// mouse or by Space).
    std::unique_ptr<ViewPeer> makePeer() override;

private:
    void observeValueForKeyPath(const std::string& keyPath, Object* object, void* context) override;

    std::shared_ptr<Menu> mMenu;
    std::weak_ptr<MenuItem> mSelected;
    bool mPullsDown;
    bool mBordered = true;
    int mButtonType = 0;
    int mBezelStyle = 0;
    int mArrowPosition = ArrowAtCenter;
};

}  // namespace platform
