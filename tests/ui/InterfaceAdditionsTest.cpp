// The interface additions: filling pop-ups, menus and check-box pop-ups from
// string lists (cheap path, rebuild, tags, states, separators, log texts),
// summary titles, text arrays, image pop-ups, number fields, the byte-string
// conversion, translated and switchable tool tips, and the temporary
// disabling of view trees.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AdditionsFixture.h"
#include "TestSupport.h"
#include "base/MCApplication4.h"
#include "platform/ui/Button.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "ui/XCStringDataList.h"
#include "ui/additions/DisableSubsAdditions.h"
#include "ui/additions/LocalisedString.h"
#include "ui/additions/MCTextField.h"
#include "ui/additions/NSApplicationExtras.h"
#include "ui/additions/NSObjectUtilities.h"
#include "ui/additions/Tooltips.h"

using platform::Button;
using platform::Control;
using platform::Menu;
using platform::MenuItem;
using platform::MixedState;
using platform::OffState;
using platform::OnState;
using platform::PopUpButton;
using platform::Rect;
using platform::View;

namespace {

XCStringDataList makeList(std::initializer_list<std::pair<const char*, int32_t>> entries,
                          uint32_t selected = 0) {
    XCStringDataList list;
    for (const auto& [text, value] : entries)
        list.AddItem(text, value);
    list.SetSelectedIndex(selected);
    return list;
}

std::vector<int> states(const PopUpButton& popup) {
    std::vector<int> out;
    for (long i = 0; i < popup.numberOfItems(); ++i)
        out.push_back(popup.itemAtIndex(i)->state());
    return out;
}

std::vector<std::string> titles(const Menu& menu) {
    std::vector<std::string> out;
    for (long i = 0; i < menu.numberOfItems(); ++i)
        out.push_back(menu.itemAtIndex(i)->isSeparatorItem() ? "<sep>"
                                                             : menu.itemAtIndex(i)->title());
    return out;
}

// A list whose entry at `failAt` cannot be read.
class FailingList : public XCStringDataList {
public:
    explicit FailingList(uint32_t failAt) : mFailAt(failAt) {}
    const std::string& GetItemText(uint32_t index) const override {
        if (index == mFailAt) throw std::runtime_error("entry cannot be read");
        return XCStringDataList::GetItemText(index);
    }

private:
    uint32_t mFailAt;
};

struct Receiver : platform::Object {};

}  // namespace

class PopupFillTest : public AdditionsTest {};

TEST_F(PopupFillTest, UnchangedListOnlyMovesTheOnState) {
    PopUpButton popup;
    XCStringDataList list = makeList({{"A", 0}, {"B", 0}, {"C", 0}}, 1);
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    ASSERT_EQ(titles(*popup.menu()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(list.HasChanged());
    // A mark on the built item shows whether it is built anew.
    popup.itemAtIndex(0)->setTag(99);
    for (long i = 0; i < 3; ++i)
        popup.itemAtIndex(i)->setState(OnState);

    // Not rebuilt: the same items, all off but the selected one.
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(popup.itemAtIndex(0)->tag(), 99);
    EXPECT_EQ(states(popup), (std::vector<int>{OffState, OnState, OffState}));

    list.SetSelectedIndex(3);
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(popup.itemAtIndex(0)->tag(), 99);
    EXPECT_EQ(states(popup), (std::vector<int>{OffState, OffState, OffState}));

    // A changed list is rebuilt.
    list.SetItemText(2, "D");
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(popup.itemAtIndex(0)->tag(), 0);
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"A", "B", "D"}));
}

TEST_F(PopupFillTest, CountsThatDifferRebuildAnUnchangedList) {
    PopUpButton popup;
    popup.menu()->addItemWithTitle("stale", {}, {});
    XCStringDataList list = makeList({{"A", 0}, {"B", 0}});
    list.SetChanged(false);
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(states(popup), (std::vector<int>{OnState, OffState}));
    EXPECT_FALSE(list.HasChanged());
}

TEST_F(PopupFillTest, PullDownIsRebuiltEveryTimeAndKeepsItsTitleItem) {
    PopUpButton popup(Rect(), true);
    MenuItem* titleItem = popup.menu()->addItemWithTitle("Title", {}, {});
    XCStringDataList list = makeList({{"A", 0}, {"B", 0}}, 5);
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    // Marks on the built items show whether they are built anew.
    popup.itemAtIndex(1)->setTag(99);
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(popup.itemAtIndex(0), titleItem);
    EXPECT_EQ(popup.itemAtIndex(1)->tag(), 0);
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"Title", "A", "B"}));
    EXPECT_FALSE(list.HasChanged());
}

TEST_F(PopupFillTest, DataFillAddsSeparatorsTagsAndPullDownStates) {
    XCStringDataList list = makeList({{"A", 1}, {"-", 1}, {"B", -1}});
    PopUpButton popup;
    fillPopupWithData(&popup, &list);
    ASSERT_EQ(titles(*popup.menu()), (std::vector<std::string>{"A", "<sep>", "B"}));
    EXPECT_EQ(popup.itemAtIndex(0)->tag(), 0);
    EXPECT_EQ(popup.itemAtIndex(1)->tag(), 0);
    EXPECT_EQ(popup.itemAtIndex(2)->tag(), 2);
    // Not a pull-down: no states from the values; the selected item is on.
    EXPECT_EQ(states(popup), (std::vector<int>{OnState, OffState, OffState}));

    PopUpButton pullDown(Rect(), true);
    pullDown.menu()->addItemWithTitle("Title", {}, {});
    list.SetChanged(true);
    list.SetSelectedIndex(9);
    fillPopupWithData(&pullDown, &list);
    ASSERT_EQ(titles(*pullDown.menu()), (std::vector<std::string>{"Title", "A", "<sep>", "B"}));
    EXPECT_EQ(pullDown.itemAtIndex(1)->tag(), 1);
    EXPECT_EQ(pullDown.itemAtIndex(3)->tag(), 3);
    EXPECT_EQ(states(pullDown), (std::vector<int>{OffState, OnState, OffState, MixedState}));
}

TEST_F(PopupFillTest, DoubleValuesAreTruncatedTowardZero) {
    XCStringDoubleDataVector list;
    list.AddItem("a", 1.9);
    list.AddItem("b", -1.5);
    list.AddItem("c", 0.7);
    list.AddItem("d", std::nan(""));
    list.SetSelectedIndex(99);
    PopUpButton pullDown(Rect(), true);
    pullDown.menu()->addItemWithTitle("Title", {}, {});
    fillPopupWithXCStringDoubleDataVector(&pullDown, &list);
    EXPECT_EQ(states(pullDown),
              (std::vector<int>{OffState, OnState, MixedState, OffState, OffState}));
}

TEST_F(PopupFillTest, FillAfterFixedItemsKeepsThemAndTagsByMenuIndex) {
    PopUpButton popup;
    popup.menu()->addItemWithTitle("All", {}, {});
    // Held, so that a rebuilt item could not take its address.
    const std::shared_ptr<MenuItem> all = popup.menu()->items()[0];
    popup.menu()->addItemWithTitle("None", {}, {});
    popup.menu()->addItemWithTitle("old", {}, {});
    XCStringDataList list = makeList({{"X", 0}, {"Y", 0}});
    fillPopupWithDataStartingAtIndex(&popup, &list, 2);
    ASSERT_EQ(titles(*popup.menu()), (std::vector<std::string>{"All", "None", "X", "Y"}));
    EXPECT_EQ(popup.itemAtIndex(0), all.get());
    EXPECT_EQ(popup.itemAtIndex(2)->tag(), 2);
    EXPECT_EQ(popup.itemAtIndex(3)->tag(), 3);
    EXPECT_FALSE(list.HasChanged());

    // Unchanged with matching counts: nothing is touched, not even states.
    const std::shared_ptr<MenuItem> x = popup.menu()->items()[2];
    popup.itemAtIndex(3)->setState(OnState);
    fillPopupWithXCStringDataListOpaqueIDStartingAtIndex(&popup, XCOpaqueIDOf(&list), 2);
    EXPECT_EQ(popup.itemAtIndex(2), x.get());
    EXPECT_EQ(popup.itemAtIndex(3)->state(), OnState);

    list.RemoveItem(0);
    fillPopupWithXCStringDataListOpaqueIDStartingAtIndex(&popup, XCOpaqueIDOf(&list), 2);
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"All", "None", "Y"}));

    // A negative start keeps nothing (and ends).
    list.SetChanged(true);
    fillPopupWithDataStartingAtIndex(&popup, &list, -3);
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"Y"}));
}

TEST_F(PopupFillTest, AnExceptionKeepsWhatWasBuiltAndTheChangedFlag) {
    FailingList list(1);
    list.AddItem("A");
    list.AddItem("B");
    list.AddItem("C");
    PopUpButton popup;
    testsupport::CaptureStderr log;
    fillPopupWithXCStringDataListOpaqueID(&popup, XCOpaqueIDOf(&list));
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(list.HasChanged());
    // The selection step still runs.
    EXPECT_EQ(states(popup), (std::vector<int>{OnState}));

    fillPopupWithDataStartingAtIndex(&popup, &list, 0);
    fillCheckboxPopup(&popup, &list, "toggle:", Button::checkBox("t"), nullptr);
    EXPECT_TRUE(list.HasChanged());
    EXPECT_EQ(log.text(),
              "NSObjectUtilities::fillPopup: Exception in XCStringDataList\n"
              "NSObjectUtilities::fillPopup:startingAtIndex: Exception in XCStringDataList\n"
              "NSObjectUtilities::fillPopup: Exception in XCStringDataList\n");
}

TEST_F(PopupFillTest, MissingPopUpIsLoggedByEachOperation) {
    XCStringDataList list = makeList({{"A", 0}});
    XCStringDoubleDataVector doubles;
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { fillPopupWithXCStringDataListOpaqueID(nullptr, XCOpaqueIDOf(&list)); },
         "NSObjectUtilities::fillPopup:withXCStringDataListOpaqueID: - aPopUp is NULL\n"},
        {[&] { fillPopupWithData(nullptr, &list); },
         "NSObjectUtilities::fillPopup - aPopUp is NULL\n"},
        {[&] { fillPopupWithXCStringDoubleDataVector(nullptr, &doubles); },
         "NSObjectUtilities::fillPopup - aPopUp is NULL\n"},
        {[&] { fillPopupWithXCStringDataListOpaqueIDStartingAtIndex(nullptr, 0, 1); },
         "NSObjectUtilities::fillPopup:withXCStringDataListOpaqueID:startingAtIndex: - aPopUp "
         "is NULL\n"},
        {[&] { fillPopupWithDataStartingAtIndex(nullptr, &list, 1); },
         "NSObjectUtilities::fillPopup:withData:startingAtIndex: - aPopUp is NULL\n"},
        {[&] { fillCheckboxPopup(nullptr, &list, "a:", nullptr, nullptr); },
         "NSObjectUtilities::fillPopup - aPopUp is NULL\n"},
    };
    for (const Case& c : cases) {
        testsupport::CaptureStderr log;
        c.call();
        EXPECT_EQ(log.text(), c.text);
    }
    // A missing list changes nothing and logs nothing.
    PopUpButton popup;
    popup.menu()->addItemWithTitle("kept", {}, {});
    testsupport::CaptureStderr log;
    fillPopupWithXCStringDataListOpaqueID(&popup, 0);
    fillPopupWithData(&popup, nullptr);
    fillContextualMenu(popup.menu(), 0, "a:", nullptr, 12);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(titles(*popup.menu()), (std::vector<std::string>{"kept"}));
}

TEST_F(PopupFillTest, CheckboxPopupCopiesTheTemplateAndKeepsViewsInPlace) {
    auto templateBox = Button::checkBox("template");
    templateBox->setAllowsMixedState(true);
    templateBox->setFont(platform::Font::systemFont(11));
    Receiver receiver;
    PopUpButton pullDown(Rect(), true);
    pullDown.menu()->addItemWithTitle("Colours", {}, {});
    XCStringDataList list = makeList({{"Red", 1}, {"-", 0}, {"Blue", -1}});
    fillCheckboxPopup(&pullDown, &list, "toggleColour:", templateBox, &receiver);

    ASSERT_EQ(titles(*pullDown.menu()),
              (std::vector<std::string>{"Colours", "Red", "<sep>", "Blue"}));
    // Held, so that a new view could not take their addresses.
    const std::shared_ptr<View> redView = pullDown.itemAtIndex(1)->view();
    const std::shared_ptr<View> blueView = pullDown.itemAtIndex(3)->view();
    auto* red = dynamic_cast<Button*>(redView.get());
    auto* blue = dynamic_cast<Button*>(blueView.get());
    ASSERT_TRUE(red && blue);
    EXPECT_NE(red, templateBox.get());
    EXPECT_NE(red, blue);
    EXPECT_EQ(red->title(), "Red");
    EXPECT_EQ(red->action(), "toggleColour:");
    EXPECT_EQ(red->target(), &receiver);
    EXPECT_EQ(red->tag(), 0);
    EXPECT_EQ(blue->tag(), 2);
    EXPECT_EQ(red->font(), platform::Font::systemFont(11));
    EXPECT_EQ(red->buttonType(), Button::Switch);
    EXPECT_EQ(red->state(), OnState);
    EXPECT_EQ(blue->state(), MixedState);
    EXPECT_TRUE(pullDown.itemAtIndex(1)->action().empty());
    EXPECT_FALSE(list.HasChanged());

    // An unchanged list: nothing at all happens.
    red->setState(OffState);
    fillCheckboxPopup(&pullDown, &list, "toggleColour:", templateBox, &receiver);
    EXPECT_EQ(red->state(), OffState);

    // A changed list keeps the views in place, retitles them and sets their states.
    list.SetItemText(0, "Green");
    list.SetItemValue(2, 0);
    list.AddItem("Pink", 1);
    fillCheckboxPopup(&pullDown, &list, "toggleColour:", templateBox, &receiver);
    ASSERT_EQ(pullDown.numberOfItems(), 5);
    EXPECT_EQ(pullDown.itemAtIndex(1)->view(), redView);
    EXPECT_EQ(pullDown.itemAtIndex(3)->view(), blueView);
    EXPECT_EQ(red->title(), "Green");
    EXPECT_EQ(red->state(), OnState);
    EXPECT_EQ(blue->state(), OffState);
    EXPECT_EQ(dynamic_cast<Button*>(pullDown.itemAtIndex(4)->view().get())->tag(), 3);

    // A pop-up that is not a pull-down loses every item and takes no states.
    PopUpButton popup;
    list.SetChanged(true);
    fillCheckboxPopup(&popup, &list, "toggleColour:", templateBox, &receiver);
    ASSERT_EQ(titles(*popup.menu()), (std::vector<std::string>{"Green", "<sep>", "Blue", "Pink"}));
    EXPECT_EQ(dynamic_cast<Button*>(popup.itemAtIndex(3)->view().get())->state(), OffState);

    // A template that cannot be copied is an exception: logged, flag kept.
    testsupport::CaptureStderr log;
    list.SetChanged(true);
    fillCheckboxPopup(&popup, &list, "toggleColour:", std::make_shared<View>(), &receiver);
    EXPECT_TRUE(list.HasChanged());
    EXPECT_EQ(log.text(), "NSObjectUtilities::fillPopup: Exception in XCStringDataList\n");
}

TEST_F(PopupFillTest, ContextualMenuTitlesAreSizedUnlessThereIsOneEntry) {
    Menu menu;
    Receiver receiver;
    XCStringDataList list = makeList({{"Cut", 0}, {"Copy", 0}});
    fillContextualMenu(&menu, XCOpaqueIDOf(&list), "edit:", &receiver, 11);
    ASSERT_EQ(titles(menu), (std::vector<std::string>{"Cut", "Copy"}));
    const std::shared_ptr<MenuItem> cut = menu.items()[0];
    EXPECT_EQ(cut->action(), "edit:");
    EXPECT_EQ(cut->target(), &receiver);
    EXPECT_TRUE(cut->keyEquivalent().empty());
    ASSERT_TRUE(cut->attributedTitle());
    EXPECT_EQ(cut->attributedTitle()->string, "Cut");
    EXPECT_EQ(cut->attributedTitle()->font, platform::Font::menuFont(11));
    EXPECT_FALSE(list.HasChanged());

    // Unchanged: every state off, the items stay.
    menu.itemAtIndex(1)->setState(OnState);
    fillContextualMenu(&menu, XCOpaqueIDOf(&list), "edit:", &receiver, 11);
    EXPECT_EQ(menu.itemAtIndex(0), cut.get());
    EXPECT_EQ(menu.itemAtIndex(1)->state(), OffState);

    XCStringDataList one = makeList({{"Paste", 0}});
    fillContextualMenu(&menu, XCOpaqueIDOf(&one), "edit:", &receiver, 11);
    ASSERT_EQ(titles(menu), (std::vector<std::string>{"Paste"}));
    EXPECT_FALSE(menu.itemAtIndex(0)->attributedTitle());

    // Size 0 is the menu font's standard size.
    list.SetChanged(true);
    fillContextualMenu(&menu, XCOpaqueIDOf(&list), "edit:", &receiver, 0);
    EXPECT_EQ(menu.itemAtIndex(0)->attributedTitle()->font,
              platform::Font::menuFont(Menu::kStandardFontSize));
}

TEST_F(PopupFillTest, SummaryTitleJoinsTheChosenEntries) {
    struct Case {
        XCStringDataList list;
        const char* title;
    };
    Case cases[] = {
        {makeList({{"P", 1}, {"-", 1}, {"Q", 0}, {"R", 5}}), "P;R"},
        {makeList({{"P", 0}, {"Q", 0}}), "(none)"},
        {makeList({}), "(none)"},
        {makeList({{"\xE9t\xE9", -1}}), "\xC3\x88t\xC3\x88"},
    };
    for (Case& c : cases) {
        PopUpButton popup(Rect(), true);
        popup.menu()->addItemWithTitle("old", {}, {});
        popup.menu()->addItemWithTitle("other", {}, {});
        setPopupTitle(&popup, &c.list, "(none)");
        EXPECT_EQ(popup.itemAtIndex(0)->title(), c.title);
        EXPECT_EQ(popup.itemAtIndex(1)->title(), "other");
    }
}

TEST_F(PopupFillTest, TextArrayHoldsEveryEntryAndClearsTheFlag) {
    XCStringDataList list = makeList({{"one", 0}, {"-", 0}, {"caf\xC3\xA9", 0}});
    EXPECT_EQ(popupDataFromStringDataList(&list),
              (std::vector<std::string>{"one", "-", "caf\xC3\xA9"}));
    EXPECT_FALSE(list.HasChanged());

    FailingList failing(0);
    failing.AddItem("x");
    testsupport::CaptureStderr log;
    EXPECT_TRUE(popupDataFromStringDataList(&failing).empty());
    EXPECT_TRUE(failing.HasChanged());
    EXPECT_EQ(log.text(), "fillPopupData: Exception in XCStringDataList\n");
}

TEST_F(PopupFillTest, ImagePopupsTurnTitlesIntoImages) {
    platform::Image::setNamed("icon-a", std::make_shared<platform::Image>(platform::Size{16, 12}));
    platform::Image::setNamed("icon-b", std::make_shared<platform::Image>(platform::Size{8, 8}));
    PopUpButton popup(Rect(40, 40, 100, 22));
    popup.menu()->addItemWithTitle("icon-a", {}, {});
    popup.menu()->addItemWithTitle("icon-b", {}, {});
    popup.menu()->addItemWithTitle("no-such-image", {}, {});
    fillImagePopup(&popup);
    EXPECT_EQ(popup.itemAtIndex(0)->image(), platform::Image::named("icon-a"));
    EXPECT_EQ(popup.itemAtIndex(1)->image(), platform::Image::named("icon-b"));
    EXPECT_EQ(popup.itemAtIndex(2)->image(), nullptr);
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(popup.itemAtIndex(i)->title(), "");
        EXPECT_EQ(popup.itemAtIndex(i)->onStateImage(), nullptr);
        EXPECT_EQ(popup.itemAtIndex(i)->mixedStateImage(), nullptr);
    }
    EXPECT_FALSE(popup.isBordered());
    EXPECT_EQ(popup.buttonType(), Button::OnOff);
    EXPECT_EQ(popup.arrowPosition(), PopUpButton::ArrowAtBottom);
    EXPECT_EQ(popup.frame(), Rect(0, 0, 36, 12));
    // Already converted: nothing more happens.
    popup.setFrame(Rect(5, 5, 50, 50));
    fillImagePopup(&popup);
    EXPECT_EQ(popup.frame(), Rect(5, 5, 50, 50));

    PopUpButton pullDown(Rect(1, 2, 30, 20), true);
    pullDown.menu()->addItemWithTitle("Title", {}, {});
    pullDown.menu()->addItemWithTitle("icon-b", {}, {});
    std::vector<std::string> former;
    fillImagePopup(&pullDown, &former);
    EXPECT_EQ(former, (std::vector<std::string>{"icon-b"}));
    EXPECT_EQ(pullDown.itemAtIndex(0)->title(), "Title");
    EXPECT_EQ(pullDown.itemAtIndex(1)->image(), platform::Image::named("icon-b"));
    EXPECT_EQ(pullDown.bezelStyle(), 1);
    EXPECT_EQ(pullDown.frame(), Rect(1, 2, 30, 20));

    Menu menu;
    menu.addItemWithTitle("icon-a", {}, {});
    fillImageMenu(&menu);
    EXPECT_EQ(menu.itemAtIndex(0)->image(), platform::Image::named("icon-a"));
    EXPECT_EQ(menu.itemAtIndex(0)->title(), "");
    platform::Image::setNamed("icon-a", nullptr);
    platform::Image::setNamed("icon-b", nullptr);
}

TEST_F(PopupFillTest, DoubleEditFieldIsSetOnlyWhenEnabledAndDifferent) {
    platform::TextField field;
    field.setStringValue("1.50");
    fillDoubleEditField(&field, 1.5);
    EXPECT_EQ(field.stringValue(), "1.50");
    fillDoubleEditField(&field, 2.25);
    EXPECT_EQ(field.stringValue(), "2.25");
    field.setEnabled(false);
    fillDoubleEditField(&field, 7);
    EXPECT_EQ(field.stringValue(), "2.25");
    fillDoubleEditField(nullptr, 1);
}

TEST(ByteStringConversionTest, DecodesUTF8ElseTheLegacyEncoding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"\xE9t\xE9", "\xC3\x88t\xC3\x88"},                // Mac OS Roman
        {"\xC0\xAF", "\xC2\xBF\xC3\x98"},                  // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\x8C\xE2\x80\xA0\xC3\x84"},  // nor is a surrogate
        {std::string("cut\0here", 8), "cut"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uStringToNSString(c.bytes), c.text) << c.bytes;
        EXPECT_TRUE(isWellFormedUTF8(uStringToNSString(c.bytes)));
    }
}

class ToolTipTest : public AdditionsTest {};

TEST_F(ToolTipTest, TranslatedOnceTheApplicationExists) {
    loadTranslations({{"tip_render", "Render the scene\\nnow"}});
    View view;
    {
        testsupport::CaptureStderr log;
        view.setToolTip("tip_render");
        EXPECT_EQ(view.toolTip(), "tip_render");
        EXPECT_EQ(log.text(),
                  "localisedToolTip called before XCBaseApplication4::SetApplicationInstance was "
                  "called\n");
    }
    MCApplication4 application;
    view.setToolTip("tip_render");
    EXPECT_EQ(view.toolTip(), "Render the scene\nnow");
    view.setToolTip("untranslated");
    EXPECT_EQ(view.toolTip(), "untranslated");

    // Menu items and matrix cells go the same way.
    MenuItem item("Render");
    item.setToolTip("tip_render");
    EXPECT_EQ(item.toolTip(), "Render the scene\nnow");
    platform::Matrix matrix(Rect(0, 0, 40, 20), 1, 2);
    matrix.setToolTipForCell("tip_render", 1);
    EXPECT_EQ(matrix.toolTipForCell(1), "Render the scene\nnow");
}

TEST_F(ToolTipTest, GlobalSwitchLeavesThePreviousToolTip) {
    MCApplication4 application;
    View view;
    MenuItem item;
    platform::Matrix matrix(Rect(0, 0, 40, 20), 1, 1);
    view.setToolTip("before");
    item.setToolTip("before");
    matrix.setToolTipForCell("before", 0);

    setDefaultBool(kDisableTooltipsGlobally, true);
    EXPECT_TRUE(areToolTipsDisabledGlobally());
    view.setToolTip("after");
    item.setToolTip("after");
    matrix.setToolTipForCell("after", 0);
    EXPECT_EQ(view.toolTip(), "before");
    EXPECT_EQ(item.toolTip(), "before");
    EXPECT_EQ(matrix.toolTipForCell(0), "before");

    // Read at every call: switching back takes effect at once.
    setDefaultBool(kDisableTooltipsGlobally, false);
    view.setToolTip("after");
    EXPECT_EQ(view.toolTip(), "after");
    platform::UserDefaults::standard().setString(kDisableTooltipsGlobally, "YES");
    EXPECT_TRUE(areToolTipsDisabledGlobally());
}

TEST_F(ToolTipTest, LocalizedStringTurnsBackslashNIntoLineFeeds) {
    loadTranslations({{"str_Two", "one\\ntwo\\\\n"}, {"str_Empty", ""}});
    EXPECT_EQ(localizedString("str_Two"), "one\ntwo\\\n");
    EXPECT_EQ(localizedString("str_Missing\\n"), "str_Missing\n");
    EXPECT_EQ(localizedString("str_Empty"), "str_Empty");
    EXPECT_EQ(localisedToolTip(""), "");
}

class DisableSubViewsTest : public AdditionsTest {
protected:
    void SetUp() override {
        AdditionsTest::SetUp();
        application = std::make_unique<MCApplication4>();
        root = std::make_shared<View>(Rect(0, 0, 200, 200));
        group = std::make_shared<View>(Rect(0, 0, 100, 100));
        enabled = std::make_shared<Control>(Rect(0, 0, 10, 10));
        disabled = std::make_shared<Control>(Rect(0, 20, 10, 10));
        nested = std::make_shared<Control>(Rect(0, 40, 10, 10));
        matrix = std::make_shared<platform::Matrix>(Rect(0, 60, 40, 10), 1, 3);
        disabled->setEnabled(false);
        enabled->setToolTip("enabled tip");
        group->setToolTip("group tip");
        root->setToolTip("root tip");
        matrix->setToolTipForCell("first", 0);
        matrix->setToolTipForCell("third", 2);
        root->addSubview(enabled);
        root->addSubview(group);
        group->addSubview(disabled);
        group->addSubview(nested);
        group->addSubview(matrix);
    }

    std::unique_ptr<MCApplication4> application;
    std::shared_ptr<View> root, group;
    std::shared_ptr<Control> enabled, disabled, nested;
    std::shared_ptr<platform::Matrix> matrix;
};

TEST_F(DisableSubViewsTest, NestedCallsDoNotStackAndRequestsWhileDisabledAreKept) {
    disableSubViews(*root);
    disableSubViews(*root);
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_EQ(enabled->toolTip(), "");
    EXPECT_EQ(group->toolTip(), "");
    EXPECT_EQ(matrix->toolTipForCell(0), "");
    EXPECT_EQ(root->toolTip(), "root tip");

    // The application asks for other states while the tree is disabled.
    disabled->setEnabled(true);
    EXPECT_FALSE(disabled->isEnabled());
    enabled->setEnabled(false);

    enableSubViews(*root);
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_TRUE(disabled->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_EQ(enabled->toolTip(), "enabled tip");
    EXPECT_EQ(group->toolTip(), "group tip");
    EXPECT_EQ(matrix->toolTipForCell(0), "first");
    EXPECT_EQ(matrix->toolTipForCell(1), "");
    EXPECT_EQ(matrix->toolTipForCell(2), "third");

    // Enabled again, the controls are free: a second enable changes nothing.
    nested->setEnabled(false);
    enableSubViews(*root);
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_FALSE(nested->hasObservers());
}

TEST_F(DisableSubViewsTest, StatesSurviveDisablingAtTwoLevels) {
    disableSubViews(*root);
    disableSubViews(*group);
    enableSubViews(*root);
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    enableSubViews(*group);
    EXPECT_TRUE(nested->isEnabled());
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_TRUE(enabled->isEnabled());
}

TEST_F(DisableSubViewsTest, ControlsAddedWhileDisabledKeepTheirState) {
    disableSubViews(*root);
    auto late = std::make_shared<Control>(Rect(50, 50, 10, 10));
    group->addSubview(late);
    enableSubViews(*root);
    EXPECT_TRUE(late->isEnabled());
}

TEST_F(DisableSubViewsTest, ARemovedToolTipIsNotBroughtBack) {
    disableSubViews(*root);
    enableSubViews(*root);
    enabled->setToolTip("");
    disableSubViews(*root);
    enableSubViews(*root);
    EXPECT_EQ(enabled->toolTip(), "");
}

TEST_F(DisableSubViewsTest, RestoredToolTipsFollowTheGlobalSwitch) {
    disableSubViews(*root);
    setDefaultBool(kDisableTooltipsGlobally, true);
    enableSubViews(*root);
    EXPECT_EQ(enabled->toolTip(), "");
}

TEST_F(DisableSubViewsTest, ClickOnAViewEndsTextEditing) {
    platform::Window window(Rect(0, 0, 300, 300));
    auto field = std::make_shared<MCTextField>(Rect(10, 250, 100, 20));
    auto plain = std::make_shared<View>(Rect(0, 0, 300, 200));
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(plain);
    field->setStringValue("text");
    ASSERT_TRUE(window.makeFirstResponder(field.get()));
    platform::FieldEditor* editor = platform::FieldEditor::editorFor(*field);
    ASSERT_NE(editor, nullptr);
    editor->setString("edited");
    window.dispatchMouseDown({50, 50});
    EXPECT_EQ(window.firstResponder(), nullptr);
    EXPECT_EQ(platform::FieldEditor::editorFor(*field), nullptr);
    EXPECT_EQ(field->stringValue(), "edited");
}
