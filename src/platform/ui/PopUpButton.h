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

class PopUpButton : public Control, public KeyValueCoding, private KeyValueObserver {
public:
    // The platform's arrow positions.
    enum ArrowPosition : int { NoArrow = 0, ArrowAtCenter = 1, ArrowAtBottom = 2 };

    explicit PopUpButton(const Rect& frame = {}, bool pullsDown = false);
    ~PopUpButton() override;

    bool pullsDown() const { return mPullsDown; }
    void setPullsDown(bool pullsDown);
    Menu* menu() const { return mMenu.get(); }
    // Null gives an empty menu.
    void setMenu(std::shared_ptr<Menu> menu);

    long numberOfItems() const { return mMenu->numberOfItems(); }
    MenuItem* itemAtIndex(long index) const { return mMenu->itemAtIndex(index); }
    MenuItem* lastItem() const { return mMenu->itemAtIndex(numberOfItems() - 1); }
    std::string itemTitleAtIndex(long index) const;
    // Adds an item with `title`, removing an item of the same title first.
    void addItemWithTitle(std::string_view title);
    void removeItemAtIndex(long index) { mMenu->removeItemAtIndex(index); }
    void removeAllItems() { mMenu->removeAllItems(); }

    // The selected item: the one last selected while it is in the menu, else
    // (for a pop-up button) the first item; null when there is none.
    MenuItem* selectedItem() const;
    long indexOfSelectedItem() const;
    std::string titleOfSelectedItem() const;
    // An index outside the items clears the selection. Notifies "selectedIndex".
    void selectItemAtIndex(long index);

    bool isBordered() const { return mBordered; }
    void setBordered(bool bordered);
    int buttonType() const { return mButtonType; }
    void setButtonType(int type);
    int bezelStyle() const { return mBezelStyle; }
    void setBezelStyle(int style);
    int arrowPosition() const { return mArrowPosition; }
    void setArrowPosition(int position);

    // Shows the menu on screen below the button (toolkit and window needed);
    // a chosen item becomes selected (pop-up buttons) and, when it has no
    // action of its own, the button sends its action.
    void mouseDown(const Event& event) override;
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;

    std::any valueForKey(std::string_view key) const override;
    bool setValueForKey(std::string_view key, const std::any& value) override;

protected:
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
