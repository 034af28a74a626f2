// Filling pop-up buttons, menus and check-box pop-ups from the application's
// string lists, with a cheap path that leaves a pop-up alone while its list
// is unchanged, plus summary titles, text arrays, image pop-ups and number
// fields. Problems are reported in the platform log only; nothing raises
// (except that the contextual-menu fill lets a list's exception through).
// A null list leaves everything as it is. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/XCStringDataList.h"

namespace platform {
class Menu;
class Object;
class PopUpButton;
class TextField;
class View;
}  // namespace platform

/// A pointer-sized integer that designates an XCStringDataList, as lists
/// travel through platform objects.
using XCOpaqueID = intptr_t;
/// The identifier of `list`; 0 for null.
inline XCOpaqueID XCOpaqueIDOf(XCStringDataList* list) {
    return reinterpret_cast<XCOpaqueID>(list);
}
/// The identifier wrapped in a platform number (a signed long), and back; a
/// value that holds no such number gives 0.
///@{
std::any numberWithOpaqueID(XCOpaqueID id);
XCOpaqueID OpaqueIDValue(const std::any& number);
///@}

/// Items from the list's texts, the selected item turned on; rebuilt only
/// when the list changed or the counts differ, otherwise every state is
/// turned off before the selected item is turned on. A pull-down pop-up keeps
/// its first item (so it is rebuilt every time).
void fillPopupWithXCStringDataListOpaqueID(platform::PopUpButton* popup, XCOpaqueID list);
/// As above, and entries "-" give separators, added items get their index in
/// the menu as tag, and in a pull-down pop-up each item takes its entry's
/// value as state.
void fillPopupWithData(platform::PopUpButton* popup, XCStringDataList* list);
/// As fillPopupWithData, the state being the value truncated toward zero.
void fillPopupWithXCStringDoubleDataVector(platform::PopUpButton* popup,
                                           XCStringDoubleDataVector* list);
/// Keeps the first `startIndex` items and puts the list's entries after them
/// (tags: their index in the menu); nothing while the list is unchanged and
/// the counts agree.
void fillPopupWithXCStringDataListOpaqueIDStartingAtIndex(platform::PopUpButton* popup,
                                                          XCOpaqueID list, int32_t startIndex);
/// The same for a list given by pointer.
void fillPopupWithDataStartingAtIndex(platform::PopUpButton* popup, XCStringDataList* list,
                                      int32_t startIndex);
/// Items carrying copies of `checkBoxView` (a platform::Button, or a
/// CopyableView whose copies are buttons) titled with the entries, with
/// `action`, `target` and their entry's index as tag; views already in place
/// are kept and retitled; in a pull-down pop-up each view takes its entry's
/// value as state. Only when the list changed.
void fillCheckboxPopup(platform::PopUpButton* popup, XCStringDataList* list,
                       std::string_view action, const std::shared_ptr<platform::View>& checkBoxView,
                       platform::Object* target);
/// Menu items with `action` and `target`, titled in the menu font at
/// `fontSize` unless the list holds one entry; while the list is unchanged
/// and the counts agree, only every state is turned off. A null menu is left
/// alone.
void fillContextualMenu(platform::Menu* menu, XCOpaqueID list, std::string_view action,
                        platform::Object* target, int fontSize);
/// The first item shows the texts of the chosen entries (not "-", value not 0)
/// joined with ";", or `noneTitle` when there are none.
void setPopupTitle(platform::PopUpButton* popup, XCStringDataList* list,
                   std::string_view noneTitle);
/// The entries' texts as platform strings; clears the changed flag.
std::vector<std::string> popupDataFromStringDataList(XCStringDataList* list);

/// Items whose titles name images become image-only items (image of that
/// name, empty title, no state marks), the pop-up drawn borderless as an
/// on-off button with its arrow at the bottom and sized to the first image
/// (width + 20). Nothing when the first title is already empty.
void fillImagePopup(platform::PopUpButton* popup);
/// The same from the first item after a pull-down's title item, with bezel
/// style 1 and the frame left alone; the former titles are appended to
/// `titles` when given.
void fillImagePopup(platform::PopUpButton* popup, std::vector<std::string>* titles);
/// Every item of the menu made image-only (image of its title's name, empty
/// title, no state marks); nothing for a null menu or when the first title is
/// already empty.
void fillImageMenu(platform::Menu* menu);

/// Sets the field's number when the field is enabled and its number differs.
void fillDoubleEditField(platform::TextField* field, double value);
