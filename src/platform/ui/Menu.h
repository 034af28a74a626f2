// Menus and their items. A menu owns its items (an item is in at most one
// menu and knows it without owning it); an item may carry a view, which it
// owns, shown in place of its title. Targets are not owned. A menu notifies
// observers of "items" when items are added or removed. On screen a menu
// is shown as a toolkit pop-up menu. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/CellState.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace platform {

class Image;
class Menu;
class View;
struct Event;

class MenuItem : public Object {
public:
    explicit MenuItem(std::string_view title = {}, std::string_view action = {},
                      std::string_view keyEquivalent = {});
    ~MenuItem() override;
    // A new separator: no title, no action, never enabled.
    static std::shared_ptr<MenuItem> separatorItem();

    bool isSeparatorItem() const { return mSeparator; }
    // The menu holding the item, or null.
    Menu* menu() const { return mMenu; }

    const std::string& title() const { return mTitle; }
    // Also drops the attributed title.
    void setTitle(std::string_view title);
    const std::optional<AttributedString>& attributedTitle() const { return mAttributedTitle; }
    // The title becomes the attributed title's text; none drops it.
    void setAttributedTitle(std::optional<AttributedString> title);

    long tag() const { return mTag; }
    void setTag(long tag) { mTag = tag; }
    // OffState, OnState or MixedState; other values count as on.
    int state() const { return mState; }
    void setState(int state) { mState = state; }
    const std::string& action() const { return mAction; }
    void setAction(std::string_view action) { mAction = std::string(action); }
    Object* target() const { return mTarget; }
    void setTarget(Object* target) { mTarget = target; }
    // The key that chooses the item with the desktop's shortcut key (Ctrl);
    // an upper-case letter wants Shift too.
    const std::string& keyEquivalent() const { return mKeyEquivalent; }
    void setKeyEquivalent(std::string_view key) { mKeyEquivalent = std::string(key); }
    // The key equivalent as the desktop writes it ("Ctrl+Q"); empty for none.
    std::string keyEquivalentText() const;
    // The menu the item opens (an entry of a menu bar); owned.
    const std::shared_ptr<Menu>& submenu() const { return mSubmenu; }
    void setSubmenu(std::shared_ptr<Menu> menu) { mSubmenu = std::move(menu); }
    bool isEnabled() const { return mEnabled && !mSeparator; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

    const std::shared_ptr<View>& view() const { return mView; }
    void setView(std::shared_ptr<View> view) { mView = std::move(view); }
    const std::shared_ptr<Image>& image() const { return mImage; }
    void setImage(std::shared_ptr<Image> image) { mImage = std::move(image); }
    // The marks shown for the on and mixed states; the platform's check mark
    // and dash until replaced, none shows no mark.
    const std::shared_ptr<Image>& onStateImage() const { return mOnStateImage; }
    void setOnStateImage(std::shared_ptr<Image> image) { mOnStateImage = std::move(image); }
    const std::shared_ptr<Image>& mixedStateImage() const { return mMixedStateImage; }
    void setMixedStateImage(std::shared_ptr<Image> image) { mMixedStateImage = std::move(image); }

    const std::string& toolTip() const { return mToolTip; }
    // Goes through the application's tool-tip replacement.
    virtual void setToolTip(std::string_view toolTip);

private:
    friend class Menu;
    Menu* mMenu = nullptr;
    bool mSeparator = false;
    std::string mTitle;
    std::optional<AttributedString> mAttributedTitle;
    long mTag = 0;
    int mState = OffState;
    std::string mAction;
    Object* mTarget = nullptr;
    std::string mKeyEquivalent;
    bool mEnabled = true;
    std::shared_ptr<View> mView;
    std::shared_ptr<Menu> mSubmenu;
    std::shared_ptr<Image> mImage;
    std::shared_ptr<Image> mOnStateImage;
    std::shared_ptr<Image> mMixedStateImage;
    std::string mToolTip;
};

class Menu : public Object, public std::enable_shared_from_this<Menu> {
public:
    // The size of the standard menu font.
    static constexpr double kStandardFontSize = 14;

    explicit Menu(std::string_view title = {});
    ~Menu() override;

    const std::string& title() const { return mTitle; }
    void setTitle(std::string_view title) { mTitle = std::string(title); }
    // The font of the items; the standard menu font until set.
    const Font& font() const { return mFont; }
    void setFont(const Font& font) { mFont = font; }

    const std::vector<std::shared_ptr<MenuItem>>& items() const { return mItems; }
    long numberOfItems() const { return static_cast<long>(mItems.size()); }
    // Null outside 0 ..< numberOfItems().
    MenuItem* itemAtIndex(long index) const;
    // -1 when the item is not in this menu.
    long indexOfItem(const MenuItem* item) const;

    // Appends the item and answers it; null (and nothing added) for a null
    // item or one already in a menu.
    MenuItem* addItem(std::shared_ptr<MenuItem> item);
    MenuItem* addItemWithTitle(std::string_view title, std::string_view action,
                               std::string_view keyEquivalent);
    // Inserts at `index` (0 ... numberOfItems()); null and nothing inserted
    // for another index or an item refused as by addItem.
    MenuItem* insertItem(std::shared_ptr<MenuItem> item, long index);
    MenuItem* insertItemWithTitle(std::string_view title, std::string_view action,
                                  std::string_view keyEquivalent, long index);
    // Nothing for an index outside the items.
    void removeItemAtIndex(long index);
    void removeItem(const MenuItem* item);
    void removeAllItems();

    // Sends the item's action to its target (when both are set and the
    // target takes actions), with the item as sender; false otherwise or for
    // a disabled item.
    bool performActionForItemAtIndex(long index);
    // Performs the enabled item, here or in a submenu, whose key equivalent
    // the key-down `event` types with Ctrl; false when none has it.
    bool performKeyEquivalent(const Event& event);

    // Shows the menu as a toolkit pop-up menu with its top left at
    // `globalLocation` (global coordinates, origin at the bottom left of the
    // first screen) and returns at once; a chosen item performs its action
    // and then `chosen` runs with its index. False without a toolkit or for a
    // menu that no std::shared_ptr holds.
    bool popUp(Point globalLocation, std::function<void(long index)> chosen = {});

private:
    void detach(MenuItem& item);

    std::string mTitle;
    Font mFont = Font::menuFont(kStandardFontSize);
    std::vector<std::shared_ptr<MenuItem>> mItems;
};

}  // namespace platform
