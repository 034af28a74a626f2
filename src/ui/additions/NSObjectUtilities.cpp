#include "ui/additions/NSObjectUtilities.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/UserFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "ui/additions/NSApplicationExtras.h"

using platform::Menu;
using platform::MenuItem;
using platform::PopUpButton;

namespace {

void log(const char* text) {
    platform::PlatformLog("%s", text);
}

XCStringDataList* listFromOpaqueID(XCOpaqueID id) {
    return reinterpret_cast<XCStringDataList*>(id);
}

// A platform state from a list value.
int stateFromValue(int32_t value) {
    return value;
}
int stateFromValue(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

void turnAllOff(Menu& menu) {
    for (long i = menu.numberOfItems() - 1; i >= 0; --i)
        menu.itemAtIndex(i)->setState(platform::OffState);
}

// Adds an item titled with the entry's text, no action, empty key equivalent.
MenuItem* addEntry(Menu& menu, const std::string& text) {
    return menu.addItemWithTitle(uStringToNSString(text), {}, {});
}

struct FillTexts {
    const char* missingPopup;
    const char* countMismatch;
    const char* exception;
};

// The five steps shared by the plain and the data fills. `withData` adds
// separators, tags and pull-down states.
template <class TList>
void fillPopupFromList(PopUpButton* popup, TList* list, bool withData, const FillTexts& texts) {
    if (!popup) {
        log(texts.missingPopup);
        return;
    }
    if (!list) return;
    Menu& menu = *popup->menu();
    const long count = list->CountItems();
    if (!list->HasChanged() && popup->numberOfItems() == count) {
        turnAllOff(menu);
    } else {
        if (popup->numberOfItems() != count) list->SetChanged(true);
        try {
            if (popup->pullsDown()) {
                while (menu.numberOfItems() > 1)
                    menu.removeItemAtIndex(menu.numberOfItems() - 1);
            } else {
                menu.removeAllItems();
            }
            for (long i = 0; i < count; ++i) {
                const std::string& text = list->GetItemText(static_cast<uint32_t>(i));
                if (withData && text == "-") {
                    menu.addItem(MenuItem::separatorItem());
                    continue;
                }
                MenuItem* item = addEntry(menu, text);
                if (!withData || !item) continue;
                item->setTag(menu.numberOfItems() - 1);
                if (popup->pullsDown())
                    item->setState(stateFromValue(list->GetItemValue(static_cast<uint32_t>(i))));
            }
            const long filled =
                popup->pullsDown() ? menu.numberOfItems() - 1 : menu.numberOfItems();
            if (filled != count) log(texts.countMismatch);
            list->SetChanged(false);
        } catch (const std::exception&) {
            log(texts.exception);
        }
    }
    const long items = menu.numberOfItems();
    const uint32_t selected = list->GetSelectedIndex();
    if (items >= 1 && static_cast<long>(selected) < items)
        menu.itemAtIndex(static_cast<long>(selected))->setState(platform::OnState);
}

void fillPopupAfterFixedItems(PopUpButton* popup, XCStringDataList* list, int32_t startIndex,
                              const char* missingPopup) {
    if (!popup) {
        log(missingPopup);
        return;
    }
    if (!list) return;
    Menu& menu = *popup->menu();
    const long expected = static_cast<long>(list->CountItems()) + startIndex;
    if (popup->numberOfItems() == expected && !list->HasChanged()) return;
    if (popup->numberOfItems() != expected) list->SetChanged(true);
    try {
        // A negative start keeps nothing.
        const long keep = std::max<long>(startIndex, 0);
        while (menu.numberOfItems() > keep)
            menu.removeItemAtIndex(menu.numberOfItems() - 1);
        const long count = list->CountItems();
        for (long i = 0; i < count; ++i) {
            if (MenuItem* item = addEntry(menu, list->GetItemText(static_cast<uint32_t>(i))))
                item->setTag(menu.numberOfItems() - 1);
        }
        if (menu.numberOfItems() != expected)
            log("NSObjectUtilities::fillPopup:startingAtIndex: - aPopUp numberOfItems != "
                "aList->CountItems()");
        list->SetChanged(false);
    } catch (const std::exception&) {
        log("NSObjectUtilities::fillPopup:startingAtIndex: Exception in XCStringDataList");
    }
}

// An item turned into an image-only item.
void convertToImageItem(MenuItem& item) {
    item.setImage(platform::Image::named(item.title()));
    item.setTitle("");
    item.setOnStateImage(nullptr);
    item.setMixedStateImage(nullptr);
}

}  // namespace

std::any numberWithOpaqueID(XCOpaqueID id) {
    return static_cast<long>(id);
}

XCOpaqueID OpaqueIDValue(const std::any& number) {
    if (const long* v = std::any_cast<long>(&number)) return static_cast<XCOpaqueID>(*v);
    return 0;
}

void fillPopupWithXCStringDataListOpaqueID(PopUpButton* popup, XCOpaqueID list) {
    fillPopupFromList(
        popup, listFromOpaqueID(list), false,
        {"NSObjectUtilities::fillPopup:withXCStringDataListOpaqueID: - aPopUp is NULL",
         "NSObjectUtilities::fillPopup - aPopUp numberOfItems != aList->CountItems()",
         "NSObjectUtilities::fillPopup: Exception in XCStringDataList"});
}

void fillPopupWithData(PopUpButton* popup, XCStringDataList* list) {
    fillPopupFromList(popup, list, true,
                      {"NSObjectUtilities::fillPopup - aPopUp is NULL",
                       "NSObjectUtilities::fillPopup - aPopUp numberOfItems != aList->CountItems()",
                       "NSObjectUtilities::fillPopup: Exception in XCStringDataList"});
}

void fillPopupWithXCStringDoubleDataVector(PopUpButton* popup, XCStringDoubleDataVector* list) {
    fillPopupFromList(popup, list, true,
                      {"NSObjectUtilities::fillPopup - aPopUp is NULL",
                       "NSObjectUtilities::fillPopup - aPopUp numberOfItems != aList->CountItems()",
                       "NSObjectUtilities::fillPopup: Exception in XCStringDataList"});
}

void fillPopupWithXCStringDataListOpaqueIDStartingAtIndex(PopUpButton* popup, XCOpaqueID list,
                                                          int32_t startIndex) {
    fillPopupAfterFixedItems(popup, listFromOpaqueID(list), startIndex,
                             "NSObjectUtilities::fillPopup:withXCStringDataListOpaqueID:"
                             "startingAtIndex: - aPopUp is NULL");
}

void fillPopupWithDataStartingAtIndex(PopUpButton* popup, XCStringDataList* list,
                                      int32_t startIndex) {
    fillPopupAfterFixedItems(popup, list, startIndex,
                             "NSObjectUtilities::fillPopup:withData:startingAtIndex: - aPopUp is "
                             "NULL");
}

void fillCheckboxPopup(PopUpButton* popup, XCStringDataList* list, std::string_view action,
                       const std::shared_ptr<platform::View>& checkBoxView,
                       platform::Object* target) {
    if (!popup) {
        log("NSObjectUtilities::fillPopup - aPopUp is NULL");
        return;
    }
    if (!list || !list->HasChanged()) return;
    Menu& menu = *popup->menu();
    try {
        // Every new item gets a copy of the template, made like an archive of it.
        const auto* archive = dynamic_cast<const platform::CopyableView*>(checkBoxView.get());
        if (!archive) throw std::runtime_error("the check-box view cannot be archived");
        const long count = std::max<long>(list->CountItems(), 0);
        const long offset = popup->pullsDown() ? 1 : 0;
        if (popup->pullsDown()) {
            while (menu.numberOfItems() > count + 1)
                menu.removeItemAtIndex(menu.numberOfItems() - 1);
        } else {
            menu.removeAllItems();
        }
        const long kept = menu.numberOfItems();
        for (long i = 0; i < count; ++i) {
            const long position = offset + i;
            const std::string& text = list->GetItemText(static_cast<uint32_t>(i));
            if (text == "-") {
                if (i < kept - offset) menu.removeItemAtIndex(position);
                menu.insertItem(MenuItem::separatorItem(), position);
                continue;
            }
            const std::string title = uStringToNSString(text);
            platform::Button* box = nullptr;
            MenuItem* item = menu.itemAtIndex(position);
            if (item && item->view()) {
                box = dynamic_cast<platform::Button*>(item->view().get());
                if (!box) throw std::runtime_error("the item's view is not a check box");
                if (box->title() != title) box->setTitle(title);
            } else {
                if (item) menu.removeItemAtIndex(position);
                std::shared_ptr<platform::View> copy = archive->copyView();
                box = dynamic_cast<platform::Button*>(copy.get());
                if (!box) throw std::runtime_error("the check-box view is not a check box");
                box->setTitle(title);
                box->setAction(action);
                box->setTarget(target);
                box->setTag(i);
                MenuItem* added = menu.insertItemWithTitle(title, {}, {}, position);
                if (!added) throw std::runtime_error("the item cannot be inserted");
                added->setView(std::move(copy));
            }
            if (popup->pullsDown()) box->setState(list->GetItemValue(static_cast<uint32_t>(i)));
        }
        if (menu.numberOfItems() - offset != count)
            log("NSObjectUtilities::fillPopup - aPopUp numberOfItems != aList->CountItems()");
        list->SetChanged(false);
    } catch (const std::exception&) {
        log("NSObjectUtilities::fillPopup: Exception in XCStringDataList");
    }
}

void fillContextualMenu(Menu* menu, XCOpaqueID id, std::string_view action,
                        platform::Object* target, int fontSize) {
    XCStringDataList* list = listFromOpaqueID(id);
    if (!menu || !list) return;
    const long count = list->CountItems();
    if (!list->HasChanged() && menu->numberOfItems() == count) {
        turnAllOff(*menu);
        return;
    }
    if (menu->numberOfItems() != count) list->SetChanged(true);
    menu->removeAllItems();
    // Size 0 asks for the menu font at its standard size.
    const platform::Font font = platform::Font::menuFont(
        fontSize > 0 ? static_cast<double>(fontSize) : Menu::kStandardFontSize);
    for (long i = 0; i < count; ++i) {
        const std::string title = uStringToNSString(list->GetItemText(static_cast<uint32_t>(i)));
        MenuItem* item = menu->addItemWithTitle(title, action, {});
        if (!item) continue;
        item->setTarget(target);
        if (count != 1) item->setAttributedTitle(platform::AttributedString(title, font));
    }
    list->SetChanged(false);
}

void setPopupTitle(PopUpButton* popup, XCStringDataList* list, std::string_view noneTitle) {
    if (!popup || !list) return;
    MenuItem* first = popup->itemAtIndex(0);
    if (!first) return;
    std::string title;
    const long count = list->CountItems();
    try {
        for (long i = 0; i < count; ++i) {
            const std::string& text = list->GetItemText(static_cast<uint32_t>(i));
            if (text == "-" || list->GetItemValue(static_cast<uint32_t>(i)) == 0) continue;
            if (!title.empty()) title += ";";
            title += uStringToNSString(text);
        }
    } catch (const std::exception&) {
        // Entries that cannot be read are left out.
    }
    first->setTitle(title.empty() ? noneTitle : std::string_view(title));
}

std::vector<std::string> popupDataFromStringDataList(XCStringDataList* list) {
    std::vector<std::string> data;
    if (!list) return data;
    try {
        const long count = list->CountItems();
        for (long i = 0; i < count; ++i)
            data.push_back(uStringToNSString(list->GetItemText(static_cast<uint32_t>(i))));
        if (static_cast<long>(data.size()) != count)
            log("fillPopupData - popupData count != aList->CountItems()");
        list->SetChanged(false);
    } catch (const std::exception&) {
        log("fillPopupData: Exception in XCStringDataList");
    }
    return data;
}

void fillImagePopup(PopUpButton* popup) {
    if (!popup) return;
    const MenuItem* first = popup->itemAtIndex(0);
    if (first && first->title().empty()) return;
    popup->setBordered(false);
    popup->setButtonType(platform::Button::OnOff);
    popup->setArrowPosition(PopUpButton::ArrowAtBottom);
    for (long i = 0; i < popup->numberOfItems(); ++i)
        convertToImageItem(*popup->itemAtIndex(i));
    const platform::Image* image = first ? first->image().get() : nullptr;
    const platform::Size size = image ? image->size() : platform::Size{};
    popup->setFrame(platform::Rect(0, 0, size.width + 20, size.height));
}

void fillImagePopup(PopUpButton* popup, std::vector<std::string>* titles) {
    if (!popup) return;
    const long start = popup->pullsDown() ? 1 : 0;
    const MenuItem* first = popup->itemAtIndex(start);
    if (first && first->title().empty()) return;
    popup->setBordered(false);
    popup->setButtonType(platform::Button::OnOff);
    popup->setBezelStyle(1);
    popup->setArrowPosition(PopUpButton::ArrowAtBottom);
    for (long i = start; i < popup->numberOfItems(); ++i) {
        MenuItem& item = *popup->itemAtIndex(i);
        if (titles) titles->push_back(item.title());
        convertToImageItem(item);
    }
}

void fillImageMenu(Menu* menu) {
    if (!menu) return;
    const MenuItem* first = menu->itemAtIndex(0);
    if (first && first->title().empty()) return;
    for (long i = 0; i < menu->numberOfItems(); ++i)
        convertToImageItem(*menu->itemAtIndex(i));
}

void fillDoubleEditField(platform::TextField* field, double value) {
    if (!field || !field->isEnabled()) return;
    if (field->doubleValue() != value) field->setDoubleValue(value);
}
