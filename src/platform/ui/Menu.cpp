#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Replacements.h"

namespace platform {

namespace {

// The platform's marks for the on and mixed states, shared by every item.
std::shared_ptr<Image> checkMarkImage() {
    static auto* image = new std::shared_ptr<Image>(std::make_shared<Image>(Size{11, 11}));
    return *image;
}

std::shared_ptr<Image> dashImage() {
    static auto* image = new std::shared_ptr<Image>(std::make_shared<Image>(Size{11, 11}));
    return *image;
}

}  // namespace

MenuItem::MenuItem(std::string_view title, std::string_view action, std::string_view keyEquivalent)
    : mTitle(title),
      mAction(action),
      mKeyEquivalent(keyEquivalent),
      mOnStateImage(checkMarkImage()),
      mMixedStateImage(dashImage()) {}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->mSeparator = true;
    return item;
}

void MenuItem::setTitle(std::string_view title) {
    mTitle = std::string(title);
    mAttributedTitle.reset();
}

void MenuItem::setAttributedTitle(std::optional<AttributedString> title) {
    if (title) mTitle = title->string;
    mAttributedTitle = std::move(title);
}

std::string MenuItem::keyEquivalentText() const {
    if (mKeyEquivalent.size() != 1 || !std::isgraph(static_cast<unsigned char>(mKeyEquivalent[0])))
        return {};
    const char c = mKeyEquivalent[0];
    const bool upper = std::isupper(static_cast<unsigned char>(c));
    return std::string(upper ? "Ctrl+Shift+" : "Ctrl+") +
           static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void MenuItem::setToolTip(std::string_view toolTip) {
    if (std::optional<std::string> text = replacedToolTip(toolTip)) mToolTip = std::move(*text);
}

Menu::Menu(std::string_view title) : mTitle(title) {}

Menu::~Menu() {
    for (const std::shared_ptr<MenuItem>& item : mItems)
        item->mMenu = nullptr;
}

MenuItem* Menu::itemAtIndex(long index) const {
    if (index < 0 || index >= numberOfItems()) return nullptr;
    return mItems[static_cast<size_t>(index)].get();
}

long Menu::indexOfItem(const MenuItem* item) const {
    for (size_t i = 0; item && i < mItems.size(); ++i)
        if (mItems[i].get() == item) return static_cast<long>(i);
    return -1;
}

MenuItem* Menu::addItem(std::shared_ptr<MenuItem> item) {
    return insertItem(std::move(item), numberOfItems());
}

MenuItem* Menu::addItemWithTitle(std::string_view title, std::string_view action,
                                 std::string_view keyEquivalent) {
    return addItem(std::make_shared<MenuItem>(title, action, keyEquivalent));
}

MenuItem* Menu::insertItem(std::shared_ptr<MenuItem> item, long index) {
    if (!item || item->mMenu || index < 0 || index > numberOfItems()) return nullptr;
    MenuItem* raw = item.get();
    raw->mMenu = this;
    mItems.insert(mItems.begin() + index, std::move(item));
    didChangeValueForKey("items");
    return raw;
}

MenuItem* Menu::insertItemWithTitle(std::string_view title, std::string_view action,
                                    std::string_view keyEquivalent, long index) {
    return insertItem(std::make_shared<MenuItem>(title, action, keyEquivalent), index);
}

void Menu::detach(MenuItem& item) {
    item.mMenu = nullptr;
}

void Menu::removeItemAtIndex(long index) {
    if (index < 0 || index >= numberOfItems()) return;
    // Keep the item alive until it is out of the list.
    std::shared_ptr<MenuItem> item = std::move(mItems[static_cast<size_t>(index)]);
    mItems.erase(mItems.begin() + index);
    detach(*item);
    didChangeValueForKey("items");
}

void Menu::removeItem(const MenuItem* item) {
    removeItemAtIndex(indexOfItem(item));
}

void Menu::removeAllItems() {
    std::vector<std::shared_ptr<MenuItem>> items;
    items.swap(mItems);
    for (const std::shared_ptr<MenuItem>& item : items)
        detach(*item);
    didChangeValueForKey("items");
}

bool Menu::performActionForItemAtIndex(long index) {
    MenuItem* item = itemAtIndex(index);
    if (!item || !item->isEnabled() || item->action().empty()) return false;
    auto* target = dynamic_cast<ActionTarget*>(item->target());
    if (!target) return false;
    target->performAction(item->action(), item);
    return true;
}

bool Menu::performKeyEquivalent(const Event& event) {
    const unsigned modifiers =
        event.modifierFlags & (CommandKeyMask | ControlKeyMask | AlternateKeyMask | ShiftKeyMask);
    if (event.type != Event::Type::KeyDown || !(modifiers & CommandKeyMask) ||
        event.charactersIgnoringModifiers.size() != 1)
        return false;
    const char16_t typed = event.charactersIgnoringModifiers[0];
    for (long i = 0; i < numberOfItems(); ++i) {
        const MenuItem& item = *mItems[static_cast<size_t>(i)];
        if (item.submenu() && item.submenu()->performKeyEquivalent(event)) return true;
        const std::string& key = item.keyEquivalent();
        if (key.size() != 1 || !item.isEnabled()) continue;
        const unsigned char c = static_cast<unsigned char>(key[0]);
        const unsigned wanted = CommandKeyMask | (std::isupper(c) ? ShiftKeyMask : 0u);
        if (modifiers == wanted && std::tolower(c) == std::tolower(typed < 0x80 ? typed : 0))
            return performActionForItemAtIndex(i);
    }
    return false;
}

namespace qt {

void fillMenu(QMenu& toolkitMenu, const std::shared_ptr<Menu>& menu,
              std::function<void(long index)> chosen) {
    if (!menu) return;
    toolkitMenu.setFont(toQFont(menu->font()));
    std::weak_ptr<Menu> weak = menu;
    for (long i = 0; i < menu->numberOfItems(); ++i) {
        const std::shared_ptr<MenuItem>& shared = menu->items()[static_cast<size_t>(i)];
        const MenuItem& item = *shared;
        if (item.isSeparatorItem()) {
            toolkitMenu.addSeparator();
            continue;
        }
        const QString title = toQString(item.title()).replace('&', "&&");
        if (item.submenu()) {
            fillMenu(*toolkitMenu.addMenu(title), item.submenu(), {});
            continue;
        }
        // An item's view shows as its title, with the view's check state when it has one.
        QAction* action = toolkitMenu.addAction(title);
        if (item.attributedTitle() && item.attributedTitle()->font)
            action->setFont(toQFont(*item.attributedTitle()->font));
        action->setEnabled(item.isEnabled());
        action->setToolTip(toQString(item.toolTip()));
        if (item.state() != OffState) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // Shown beside the title; the key itself reaches the item through the
        // window's key path, so the shortcut only acts while the menu is open.
        if (const std::string keys = item.keyEquivalentText(); !keys.empty()) {
            action->setShortcut(QKeySequence(toQString(keys)));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        // The model may have changed or gone by the time the user chooses.
        std::weak_ptr<MenuItem> weakItem = shared;
        QObject::connect(action, &QAction::triggered, [weak, weakItem, chosen] {
            std::shared_ptr<Menu> self = weak.lock();
            std::shared_ptr<MenuItem> chosenItem = weakItem.lock();
            if (!self || !chosenItem) return;
            const long index = self->indexOfItem(chosenItem.get());
            if (index < 0) return;
            self->performActionForItemAtIndex(index);
            if (chosen) chosen(index);
        });
    }
}

void fillMenuBar(QMenuBar& bar, const std::shared_ptr<Menu>& menu) {
    bar.clear();
    if (!menu) return;
    const bool hasSubmenus =
        std::any_of(menu->items().begin(), menu->items().end(),
                    [](const auto& item) { return item->submenu() != nullptr; });
    // A main menu without submenus is the application menu alone.
    if (!hasSubmenus) {
        fillMenu(*bar.addMenu(toQString(menu->title()).replace('&', "&&")), menu, {});
        return;
    }
    for (const std::shared_ptr<MenuItem>& item : menu->items())
        if (item->submenu())
            fillMenu(*bar.addMenu(toQString(item->title()).replace('&', "&&")), item->submenu(),
                     {});
}

}  // namespace qt

bool Menu::popUp(Point globalLocation, std::function<void(long index)> chosen) {
    std::shared_ptr<Menu> self = weak_from_this().lock();
    if (!Application::hasToolkit() || !self) return false;
    // A child of the active window: the menu is part of its accessibility tree.
    auto* menu = new QMenu(QApplication::activeWindow());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    qt::fillMenu(*menu, self, std::move(chosen));
    menu->popup(
        QPoint(qt::toPixels(globalLocation.x), qt::toPixels(qt::toolkitScreenY(globalLocation.y))));
    return true;
}

}  // namespace platform
