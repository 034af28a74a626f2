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

/// One entry of a Menu: title (plain or attributed), action and target, key
/// equivalent, state, tag, submenu, view, image and tool tip. An item is in at
/// most one menu, which owns it; the item knows that menu without owning it.
/// The target is not owned. Main thread only.
class MenuItem : public Object {
public:
    /// An enabled item with this title, action name and key equivalent, in no
    /// menu, state OffState, tag 0, no target.
    explicit MenuItem(std::string_view title = {}, std::string_view action = {},
                      std::string_view keyEquivalent = {});
    /// Destroys the item (and its submenu and view unless held elsewhere).
    ~MenuItem() override;
    /// A new separator: no title, no action, never enabled.
    static std::shared_ptr<MenuItem> separatorItem();

    /// Whether the item is a separator (made by separatorItem()).
    bool isSeparatorItem() const { return mSeparator; }
    /// The menu holding the item, or null.
    Menu* menu() const { return mMenu; }

    /// The title; for an attributed title, its text.
    const std::string& title() const { return mTitle; }
    /// Sets the plain title; also drops the attributed title.
    void setTitle(std::string_view title);
    /// The attributed title, or none. On screen its font, if any, is the
    /// item's font.
    const std::optional<AttributedString>& attributedTitle() const { return mAttributedTitle; }
    /// Sets the attributed title; the title becomes its text. None drops the
    /// attributed title and keeps the title.
    void setAttributedTitle(std::optional<AttributedString> title);

    /// A number the application keeps on the item; 0 unless set.
    ///@{
    long tag() const { return mTag; }
    void setTag(long tag) { mTag = tag; }
    ///@}
    /// OffState, OnState or MixedState; other values count as on. On screen
    /// any state but OffState shows the item checked.
    ///@{
    int state() const { return mState; }
    void setState(int state) { mState = state; }
    ///@}
    /// The name of the action sent to the target when the item is chosen;
    /// empty: none.
    ///@{
    const std::string& action() const { return mAction; }
    void setAction(std::string_view action) { mAction = std::string(action); }
    ///@}
    /// The object the action goes to, or null; it receives the action only
    /// when it is an ActionTarget. Not owned.
    ///@{
    Object* target() const { return mTarget; }
    void setTarget(Object* target) { mTarget = target; }
    ///@}
    /// The key that chooses the item with the desktop's shortcut key (Ctrl):
    /// one character; an upper-case letter wants Shift too. Empty: none.
    ///@{
    const std::string& keyEquivalent() const { return mKeyEquivalent; }
    void setKeyEquivalent(std::string_view key) { mKeyEquivalent = std::string(key); }
    ///@}
    /// The key equivalent as the desktop writes it ("Ctrl+Q", "Ctrl+Shift+Q"
    /// for "Q"); empty unless it is one printable character.
    std::string keyEquivalentText() const;
    /// The menu the item opens (an entry of a menu bar), or null. Held by the
    /// item.
    ///@{
    const std::shared_ptr<Menu>& submenu() const { return mSubmenu; }
    void setSubmenu(std::shared_ptr<Menu> menu) { mSubmenu = std::move(menu); }
    ///@}
    /// Whether the item may be chosen; a separator never is. True unless set.
    ///@{
    bool isEnabled() const { return mEnabled && !mSeparator; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    ///@}

    /// A view the item carries to show in place of its title, or null. Held
    /// by the item; the toolkit's menus show the title regardless.
    ///@{
    const std::shared_ptr<View>& view() const { return mView; }
    void setView(std::shared_ptr<View> view) { mView = std::move(view); }
    ///@}
    /// The item's image, or null. Kept for the application; the toolkit's
    /// menus do not show it.
    ///@{
    const std::shared_ptr<Image>& image() const { return mImage; }
    void setImage(std::shared_ptr<Image> image) { mImage = std::move(image); }
    ///@}
    /// The marks for the on and mixed states; the platform's check mark and
    /// dash until replaced, null for no mark. The toolkit's menus draw their
    /// own check mark instead.
    ///@{
    const std::shared_ptr<Image>& onStateImage() const { return mOnStateImage; }
    void setOnStateImage(std::shared_ptr<Image> image) { mOnStateImage = std::move(image); }
    const std::shared_ptr<Image>& mixedStateImage() const { return mMixedStateImage; }
    void setMixedStateImage(std::shared_ptr<Image> image) { mMixedStateImage = std::move(image); }
    ///@}

    /// The tool tip; empty: none.
    const std::string& toolTip() const { return mToolTip; }
    /// Sets the tool tip through the application's tool-tip replacement, if
    /// any (see setToolTipReplacement()); a replacement that answers nothing
    /// leaves the current tool tip.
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

/// A menu: a title, a font and an ordered list of items it owns. Observers
/// of "items" are told when items are added or removed. On screen a menu is
/// shown as a toolkit pop-up menu or as a window's menu bar. Make menus with
/// `std::make_shared` (popUp() needs that). Main thread only.
class Menu : public Object, public std::enable_shared_from_this<Menu> {
public:
    /// The size of the standard menu font.
    static constexpr double kStandardFontSize = 14;

    /// An empty menu with this title and the standard menu font.
    explicit Menu(std::string_view title = {});
    /// Destroys the menu; items that live on elsewhere forget it.
    ~Menu() override;

    /// The title (a menu bar shows it for a main menu without submenus).
    ///@{
    const std::string& title() const { return mTitle; }
    void setTitle(std::string_view title) { mTitle = std::string(title); }
    ///@}
    /// The font of the items; the standard menu font (kStandardFontSize) until set.
    ///@{
    const Font& font() const { return mFont; }
    void setFont(const Font& font) { mFont = font; }
    ///@}

    /// The items, top to bottom.
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return mItems; }
    /// How many items the menu has.
    long numberOfItems() const { return static_cast<long>(mItems.size()); }
    /// The item at `index`; null outside 0 to numberOfItems() - 1.
    MenuItem* itemAtIndex(long index) const;
    /// The index of `item`; -1 when it is not in this menu (or null).
    long indexOfItem(const MenuItem* item) const;

    /// Appends the item and answers it; null (and nothing added) for a null
    /// item or one already in a menu.
    MenuItem* addItem(std::shared_ptr<MenuItem> item);
    /// Appends a new item made from these texts, as the MenuItem constructor
    /// does, and answers it.
    MenuItem* addItemWithTitle(std::string_view title, std::string_view action,
                               std::string_view keyEquivalent);
    /// Inserts at `index` (0 to numberOfItems(), the latter appending) and
    /// answers the item; null and nothing inserted for another index or an
    /// item refused as by addItem().
    MenuItem* insertItem(std::shared_ptr<MenuItem> item, long index);
    /// Inserts a new item made from these texts at `index`, as insertItem()
    /// does.
    MenuItem* insertItemWithTitle(std::string_view title, std::string_view action,
                                  std::string_view keyEquivalent, long index);
    /// Removes the item at `index`, which then is in no menu; nothing for an
    /// index outside the items.
    void removeItemAtIndex(long index);
    /// Removes `item`; nothing when it is not in this menu.
    void removeItem(const MenuItem* item);
    /// Removes every item (observers of "items" are told even for an empty menu).
    void removeAllItems();

    /// Sends the item's action to its target (when both are set and the
    /// target is an ActionTarget), with the item as sender, and answers true;
    /// false otherwise, for a disabled item or for an index outside the items.
    bool performActionForItemAtIndex(long index);
    /// Performs the first enabled item, here or in a submenu (an item's
    /// submenu is searched before the item itself), whose key equivalent the
    /// key-down `event` types with Ctrl (and Shift for an upper-case key
    /// equivalent, no other modifier); false when none has it or the item's
    /// action could not be sent.
    bool performKeyEquivalent(const Event& event);

    /// Shows the menu as a toolkit pop-up menu with its top left at
    /// `globalLocation` (global coordinates, origin at the bottom left of the
    /// first screen) and returns at once; a chosen item performs its action
    /// and then `chosen` runs with its index. False without a toolkit or for a
    /// menu that no `std::shared_ptr` holds.
    bool popUp(Point globalLocation, std::function<void(long index)> chosen = {});

private:
    void detach(MenuItem& item);

    std::string mTitle;
    Font mFont = Font::menuFont(kStandardFontSize);
    std::vector<std::shared_ptr<MenuItem>> mItems;
};

}  // namespace platform
