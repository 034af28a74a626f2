#include "platform/ui/PopUpButton.h"

#include "platform/ui/ViewPeer.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Private context of the button's observation of its menu.
char kMenuItemsContext;

}  // namespace

PopUpButton::PopUpButton(const Rect& frame, bool pullsDown)
    : Control(frame), mMenu(std::make_shared<Menu>()), mPullsDown(pullsDown) {
    mMenu->addObserver(this, "items", &kMenuItemsContext);
}

PopUpButton::~PopUpButton() {
    mMenu->removeObserver(this, "items", &kMenuItemsContext);
}

void PopUpButton::observeValueForKeyPath(const std::string&, Object*, void*) {
    peerStateChanged();
    setNeedsDisplay(true);
}

std::unique_ptr<ViewPeer> PopUpButton::makePeer() {
    return ViewPeer::makePeerFor(*this);
}

void PopUpButton::setPullsDown(bool pullsDown) {
    mPullsDown = pullsDown;
    setNeedsDisplay(true);
}

void PopUpButton::setMenu(std::shared_ptr<Menu> menu) {
    if (!menu) menu = std::make_shared<Menu>();
    mMenu->removeObserver(this, "items", &kMenuItemsContext);
    mMenu = std::move(menu);
    mMenu->addObserver(this, "items", &kMenuItemsContext);
    mSelected.reset();
    peerStateChanged();
    setNeedsDisplay(true);
}

std::string PopUpButton::itemTitleAtIndex(long index) const {
    const MenuItem* item = itemAtIndex(index);
    return item ? item->title() : std::string();
}

void PopUpButton::addItemWithTitle(std::string_view title) {
    for (long i = 0; i < numberOfItems(); ++i) {
        if (itemAtIndex(i)->title() == title) {
            removeItemAtIndex(i);
            break;
        }
    }
    mMenu->addItemWithTitle(title, {}, {});
}

MenuItem* PopUpButton::selectedItem() const {
    std::shared_ptr<MenuItem> item = mSelected.lock();
    if (item && item->menu() == mMenu.get()) return item.get();
    if (!mPullsDown) return itemAtIndex(0);
    return nullptr;
}

long PopUpButton::indexOfSelectedItem() const {
    return mMenu->indexOfItem(selectedItem());
}

std::string PopUpButton::titleOfSelectedItem() const {
    const MenuItem* item = selectedItem();
    return item ? item->title() : std::string();
}

void PopUpButton::selectItemAtIndex(long index) {
    MenuItem* previous = selectedItem();
    MenuItem* item = itemAtIndex(index);
    if (!mPullsDown) {
        if (previous && previous != item) previous->setState(OffState);
        if (item) item->setState(OnState);
    }
    mSelected = item ? mMenu->items()[static_cast<size_t>(index)] : std::shared_ptr<MenuItem>();
    peerStateChanged();
    setNeedsDisplay(true);
    didChangeValueForKey("selectedIndex");
}

void PopUpButton::setBordered(bool bordered) {
    mBordered = bordered;
    setNeedsDisplay(true);
}

void PopUpButton::setButtonType(int type) {
    mButtonType = type;
    setNeedsDisplay(true);
}

void PopUpButton::setBezelStyle(int style) {
    mBezelStyle = style;
    setNeedsDisplay(true);
}

void PopUpButton::setArrowPosition(int position) {
    mArrowPosition = position;
    setNeedsDisplay(true);
}

void PopUpButton::mouseDown(const Event&) {
    Window* win = window();
    if (!isEnabled() || !win) return;
    // The menu opens below the button: its bottom left corner, in global coordinates.
    const Point corner = convertPointToView({0, isFlipped() ? bounds().height() : 0}, nullptr);
    const Point global{win->frame().x() + corner.x, win->frame().y() + corner.y};
    std::weak_ptr<View> weak = weak_from_this();
    mMenu->popUp(global, [weak](long index) {
        std::shared_ptr<View> self = weak.lock();
        auto* button = dynamic_cast<PopUpButton*>(self.get());
        if (!button) return;
        const MenuItem* item = button->itemAtIndex(index);
        const bool itemActs = item && !item->action().empty();
        if (!button->pullsDown()) button->selectItemAtIndex(index);
        if (!itemActs) button->sendAction();
    });
}

void PopUpButton::drawRect(const Rect&) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect b = bounds();
    if (mBordered) {
        BezierPath bezel = BezierPath::withRoundedRect(b.insetBy(0.5, 0.5), 4, 4);
        ctx->setFillColor(Color::darkGray());
        ctx->fillPath(bezel);
        ctx->setStrokeColor(Color::gray());
        ctx->strokePath(bezel);
    }
    const Color ink = isEnabled() ? Color::white() : Color::white().withAlpha(0.5);
    const MenuItem* shown = mPullsDown ? itemAtIndex(0) : selectedItem();
    if (shown && !shown->title().empty())
        ctx->drawText(shown->title(), Rect(6, 0, b.width() - 22, b.height()).insetBy(0, 2), font(),
                      ink, TextAlignment::Left);
    if (mArrowPosition == NoArrow) return;
    // A small triangle at the right, pointing down.
    const double cx = b.maxX() - 9;
    const double cy = mArrowPosition == ArrowAtBottom ? (isFlipped() ? b.maxY() - 5 : 5) : b.midY();
    const double h = isFlipped() ? 3 : -3;
    BezierPath arrow;
    arrow.moveTo({cx - 3, cy - h * 0.5});
    arrow.lineTo({cx + 3, cy - h * 0.5});
    arrow.lineTo({cx, cy + h * 0.5});
    arrow.closePath();
    ctx->setFillColor(ink);
    ctx->fillPath(arrow);
}

std::any PopUpButton::valueForKey(std::string_view key) const {
    if (key == "selectedIndex") return indexOfSelectedItem();
    if (key == "enabled") return isEnabled();
    return {};
}

bool PopUpButton::setValueForKey(std::string_view key, const std::any& value) {
    if (key == "selectedIndex") {
        if (const long* v = std::any_cast<long>(&value)) return selectItemAtIndex(*v), true;
        if (const int* v = std::any_cast<int>(&value)) return selectItemAtIndex(*v), true;
        return false;
    }
    if (key == "enabled") {
        if (const bool* v = std::any_cast<bool>(&value)) return setEnabled(*v), true;
        return false;
    }
    return false;
}

}  // namespace platform
