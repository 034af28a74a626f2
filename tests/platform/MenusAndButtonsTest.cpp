// Menus and their items, pop-up buttons, buttons and matrices, and the
// application's replacements of the tool-tip setters and of the base
// mouse-down handling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiToolkit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Replacements.h"
#include "platform/ui/Window.h"

using platform::Button;
using platform::Menu;
using platform::MenuItem;
using platform::OffState;
using platform::OnState;
using platform::PopUpButton;
using platform::Rect;

namespace {

// Records each action name with its sender, in the order received, so tests can check both the
// count and what was sent.
struct Target : platform::Object, platform::ActionTarget {
    std::vector<std::pair<std::string, platform::Object*>> calls;
    void performAction(std::string_view action, platform::Object* sender) override {
        calls.emplace_back(std::string(action), sender);
    }
};

}  // namespace

TEST(MenuTest, OwnsItsItemsAndRefusesAnItemOfAnotherMenu) {
    Menu menu, other;
    MenuItem* a = menu.addItemWithTitle("A", "doA:", "a");
    MenuItem* c = menu.addItemWithTitle("C", {}, {});
    // Inserting at 1 places B between A and C; with three items, index 4 and index −1 are both
    // refused with a null result.
    MenuItem* b = menu.insertItemWithTitle("B", {}, {}, 1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(menu.indexOfItem(b), 1);
    EXPECT_EQ(b->menu(), &menu);
    EXPECT_EQ(menu.insertItemWithTitle("X", {}, {}, 4), nullptr);
    EXPECT_EQ(menu.insertItemWithTitle("X", {}, {}, -1), nullptr);
    // An item already owned by another menu is refused, and so is a null item.
    EXPECT_EQ(other.addItem(menu.items()[0]), nullptr);
    EXPECT_EQ(other.addItem(nullptr), nullptr);

    // The shared pointer keeps the item alive after removal; removal clears its menu back-pointer,
    // which lets the other menu adopt it, and an out-of-range removal such as 7 is ignored.
    std::shared_ptr<MenuItem> kept = menu.items()[2];
    menu.removeItemAtIndex(2);
    menu.removeItemAtIndex(7);
    EXPECT_EQ(kept->menu(), nullptr);
    EXPECT_EQ(other.addItem(kept), kept.get());
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
    // Out-of-range lookup on an empty menu returns null.
    EXPECT_EQ(menu.itemAtIndex(0), nullptr);
}

TEST(MenuTest, ItemsSendTheirActionToTheirTarget) {
    Menu menu;
    Target target;
    MenuItem* item = menu.addItemWithTitle("Go", "go:", {});
    item->setTarget(&target);
    // The separator at index 1 has no action, so performing it returns false; a disabled item also
    // returns false.
    menu.addItem(MenuItem::separatorItem());
    EXPECT_TRUE(menu.performActionForItemAtIndex(0));
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].first, "go:");
    EXPECT_EQ(target.calls[0].second, item);
    EXPECT_FALSE(menu.performActionForItemAtIndex(1));
    item->setEnabled(false);
    EXPECT_FALSE(menu.performActionForItemAtIndex(0));

    // Titles: a plain title drops the attributed one.
    item->setAttributedTitle(platform::AttributedString("Big", platform::Font::menuFont(20)));
    // The plain title reads the text of the attributed title.
    EXPECT_EQ(item->title(), "Big");
    item->setTitle("Small");
    EXPECT_FALSE(item->attributedTitle());
    // The state marks exist until removed.
    EXPECT_NE(item->onStateImage(), nullptr);
    EXPECT_NE(item->mixedStateImage(), nullptr);
}

TEST(PopUpButtonTest, SelectionMovesTheOnState) {
    PopUpButton popup;
    EXPECT_EQ(popup.selectedItem(), nullptr);
    for (const char* title : {"One", "Two", "Three"})
        popup.addItemWithTitle(title);
    // A pop-up button shows its first item until one is selected.
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);
    // Selecting 2 and then 1 leaves only item 1 in the on state.
    popup.selectItemAtIndex(2);
    popup.selectItemAtIndex(1);
    EXPECT_EQ(popup.titleOfSelectedItem(), "Two");
    EXPECT_EQ(popup.itemAtIndex(1)->state(), OnState);
    EXPECT_EQ(popup.itemAtIndex(2)->state(), OffState);
    // Adding a title again moves it to the end.
    popup.addItemWithTitle("One");
    EXPECT_EQ(popup.itemTitleAtIndex(2), "One");
    EXPECT_EQ(popup.numberOfItems(), 3);
    // Through key-value access the selected index is a long, and the setter is given a long to
    // match.
    EXPECT_EQ(popup.valueForKey("selectedIndex").type(), typeid(long));
    EXPECT_TRUE(popup.setValueForKey("selectedIndex", 0L));
    EXPECT_EQ(popup.titleOfSelectedItem(), "Two");
    // Removing the selected item at index 0 moves the selection to the item that takes its place,
    // "Three".
    popup.removeItemAtIndex(0);
    EXPECT_EQ(popup.titleOfSelectedItem(), "Three");

    // With the second argument true the button is a pull-down: nothing is selected at first, and
    // selecting records the index without setting the item's state to on.
    PopUpButton pullDown(Rect(), true);
    pullDown.addItemWithTitle("Title");
    pullDown.addItemWithTitle("Entry");
    EXPECT_EQ(pullDown.selectedItem(), nullptr);
    pullDown.selectItemAtIndex(1);
    EXPECT_EQ(pullDown.itemAtIndex(1)->state(), OffState);
    EXPECT_EQ(pullDown.indexOfSelectedItem(), 1);
}

TEST(PopUpButtonTest, DrawsItsSelectedTitle) {
    ensureOffscreenToolkit();
    auto popup = std::make_shared<PopUpButton>(Rect(0, 0, 120, 24));
    popup->setFont(platform::Font::systemFont(13));
    // Renders before and after adding the title and counts pixels whose red channel exceeds 200 in
    // the left 60 columns; the title must add more than 10 such pixels.
    const platform::PixelImage empty = popup->renderToImage();
    popup->addItemWithTitle("Selected");
    const platform::PixelImage shown = popup->renderToImage();
    // The title is drawn in white over the dark bezel.
    int light = 0, lightBefore = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < 60; ++x) {
            light += shown.pixelAt(x, y).r > 200;
            lightBefore += empty.pixelAt(x, y).r > 200;
        }
    EXPECT_GT(light, lightBefore + 10);
    // Without a window there is nowhere to show the menu; a menu no shared
    // pointer holds cannot be shown.
    popup->mouseDown(platform::Event());
    Menu loose;
    EXPECT_FALSE(loose.popUp({0, 0}));
}

TEST(ButtonTest, CopiesKeepClassAndSettings) {
    Target target;
    auto box = Button::checkBox("Shadows");
    box->setAllowsMixedState(true);
    box->setState(platform::MixedState);
    box->setTag(7);
    box->setTarget(&target);
    box->setAction("toggle:");
    box->setFont(platform::Font::boldSystemFont(11));
    box->setEnabled(false);
    box->setAutoresizingMask(platform::View::WidthSizable);

    // The copy must be a distinct Button of the same class carrying every setting, and it shares
    // the original's target pointer.
    std::shared_ptr<platform::View> copy = box->copyView();
    auto* copied = dynamic_cast<Button*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, box.get());
    EXPECT_EQ(copied->title(), "Shadows");
    EXPECT_EQ(copied->buttonType(), Button::Switch);
    EXPECT_EQ(copied->state(), platform::MixedState);
    EXPECT_TRUE(copied->allowsMixedState());
    EXPECT_EQ(copied->tag(), 7);
    EXPECT_EQ(copied->target(), &target);
    EXPECT_EQ(copied->action(), "toggle:");
    EXPECT_EQ(copied->font(), platform::Font::boldSystemFont(11));
    EXPECT_FALSE(copied->isEnabled());
    EXPECT_EQ(copied->frame(), box->frame());
    EXPECT_EQ(copied->autoresizingMask(), platform::View::WidthSizable);
}

TEST(ButtonTest, ClicksCycleTheStateAndSendTheAction) {
    Target target;
    Button box(Rect(0, 0, 80, 18), Button::Switch);
    box.setTarget(&target);
    box.setAction("toggle:");
    // A plain switch alternates off and on.
    box.performClick();
    EXPECT_EQ(box.state(), OnState);
    box.performClick();
    EXPECT_EQ(box.state(), OffState);
    box.setAllowsMixedState(true);
    // Once mixed is allowed, two clicks from off reach mixed and the next returns to off; all five
    // clicks sent the action.
    box.performClick();
    box.performClick();
    EXPECT_EQ(box.state(), platform::MixedState);
    box.performClick();
    EXPECT_EQ(box.state(), OffState);
    EXPECT_EQ(target.calls.size(), 5u);
    // Mixed is on for a button that does not allow it.
    box.setAllowsMixedState(false);
    // When mixed is not allowed, setting mixed stores on.
    box.setState(platform::MixedState);
    EXPECT_EQ(box.state(), OnState);
    box.setEnabled(false);
    // A disabled button ignores the click and sends no action.
    box.performClick();
    EXPECT_EQ(target.calls.size(), 5u);

    Button push(Rect(0, 0, 80, 24));
    // A push button's state stays off after a click.
    push.performClick();
    EXPECT_EQ(push.state(), OffState);
    // The key-value setter is type-checked: "title" accepts only std::string, so an int fails, and
    // an unknown key fails too.
    EXPECT_TRUE(push.setValueForKey("title", std::string("OK")));
    EXPECT_EQ(push.title(), "OK");
    EXPECT_FALSE(push.setValueForKey("title", 3));
    EXPECT_FALSE(push.setValueForKey("unknown", 3));
}

class ReplacementTest : public ::testing::Test {
protected:
    // The replacements and the restoration flag are process-wide settings, so each is reset here
    // to keep later tests on the defaults.
    void TearDown() override {
        platform::setToolTipReplacement({});
        platform::setMouseDownReplacement({});
        platform::setWindowsRestorable(true);
    }
};

TEST_F(ReplacementTest, ToolTipSettersGoThroughTheReplacement) {
    platform::View view;
    MenuItem item;
    platform::Matrix matrix(Rect(0, 0, 30, 10), 1, 2);
    view.setToolTip("plain");
    EXPECT_EQ(view.toolTip(), "plain");

    // Returning nullopt leaves the current tool tip unchanged; any other result is stored in place
    // of the given text.
    platform::setToolTipReplacement([](std::string_view text) -> std::optional<std::string> {
        if (text == "skip") return std::nullopt;
        return "[" + std::string(text) + "]";
    });
    view.setToolTip("tip");
    item.setToolTip("tip");
    matrix.setToolTipForCell("tip", 1);
    matrix.setToolTipForCell("tip", 2);  // no such cell
    EXPECT_EQ(view.toolTip(), "[tip]");
    EXPECT_EQ(item.toolTip(), "[tip]");
    EXPECT_EQ(matrix.toolTipForCell(1), "[tip]");
    // "skip" maps to nullopt, so the earlier "[tip]" survives.
    view.setToolTip("skip");
    EXPECT_EQ(view.toolTip(), "[tip]");

    // removeAllToolTips clears both the matrix's own tool tip and its per-cell ones.
    matrix.setToolTip("own");
    matrix.removeAllToolTips();
    EXPECT_EQ(matrix.toolTip(), "");
    EXPECT_EQ(matrix.toolTipForCell(1), "");
}

TEST_F(ReplacementTest, BaseMouseDownRunsTheReplacementAndWindowsFollowTheRestorationSetting) {
    platform::Window window(Rect(0, 0, 100, 100));
    auto view = std::make_shared<platform::View>(Rect(0, 0, 100, 100));
    window.contentView()->addSubview(view);
    std::vector<platform::View*> clicked;
    platform::setMouseDownReplacement(
        [&](platform::View& v, const platform::Event&) { clicked.push_back(&v); });
    // Both dispatches at (10, 10), with and without the extra flag, land on the plain view and
    // reach the replacement, which receives that view each time.
    window.dispatchMouseDown({10, 10});
    window.dispatchMouseDown({10, 10}, true);
    EXPECT_EQ(clicked, (std::vector<platform::View*>{view.get(), view.get()}));
    // A view that handles the mouse itself does not reach it.
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    view->addSubview(button);
    window.dispatchMouseDown({10, 10});
    EXPECT_EQ(clicked.size(), 2u);

    EXPECT_TRUE(window.isRestorable());
    // The setting is read at query time, so it changes the answer of a window that already exists.
    platform::setWindowsRestorable(false);
    EXPECT_FALSE(window.isRestorable());
}
