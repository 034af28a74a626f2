#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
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

bool Menu::popUp(Point globalLocation, std::function<void(long index)> chosen) {
    std::weak_ptr<Menu> weak = weak_from_this();
    if (!Application::hasToolkit() || weak.expired()) return false;
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(qt::toQFont(mFont));
    for (long i = 0; i < numberOfItems(); ++i) {
        const std::shared_ptr<MenuItem>& shared = mItems[static_cast<size_t>(i)];
        const MenuItem& item = *shared;
        if (item.isSeparatorItem()) {
            menu->addSeparator();
            continue;
        }
        // An item's view shows as its title, with the view's check state when it has one.
        QAction* action = menu->addAction(QString::fromStdString(item.title()));
        if (item.attributedTitle() && item.attributedTitle()->font)
            action->setFont(qt::toQFont(*item.attributedTitle()->font));
        action->setEnabled(item.isEnabled());
        action->setToolTip(QString::fromStdString(item.toolTip()));
        if (item.state() != OffState) {
            action->setCheckable(true);
            action->setChecked(true);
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
    // Our y grows upwards from the first screen's bottom; Qt's downwards from its top.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double top = primary ? primary->geometry().y() + primary->geometry().height() : 0;
    auto pixels = [](double v) {
        return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6));
    };
    menu->popup(QPoint(pixels(globalLocation.x), pixels(top - globalLocation.y)));
    return true;
}

}  // namespace platform
