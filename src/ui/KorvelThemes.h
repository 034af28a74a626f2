// The family's look as one table of values: the values it gives the control
// set's two base themes for every theme object, its keyed control themes
// (each built on one base theme and changing only the methods it lists), the
// records of the workspace bar slots and the colours of the toolkit's own
// dialogs and menus. KorvelTheme reads a keyed theme's values from the table;
// registerKorvelThemes() puts the look in place. Every value is made anew on
// each call; "disabled" colours take their alpha from the object's own
// disabledAlphaValue(). Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/controlset/BGTheme.h"
#include "platform/ui/Application.h"
#include "ui/MCThemeManager.h"

/// The system's highlight colour, in the calibrated RGB space.
platform::Color orangeHighlight();
/// The components of orangeHighlight() in the device RGB space.
platform::Color orangeHighlightDevice();

/// Every keyed theme, by the key it is registered under (its class name).
#define KORVEL_THEME_KEYS(X)                     \
    X(KorvelThemeProgressIndicator)              \
    X(KorvelThemeInspectorTitle)                 \
    X(KorvelThemeHeliodonListCheckboxBlackColor) \
    X(KorvelThemeLocationDialogEditButton)       \
    X(KorvelThemeHighlightButtonLightBorder)     \
    X(KorvelThemeAutoWhiteBalanceButton)         \
    X(KorvelThemeLightRegionButton)              \
    X(KorvelThemeTabView)                        \
    X(KorvelThemeTabViewItem)                    \
    X(KorvelThemeSearchBar)                      \
    X(KorvelThemeRenderingParametersEnginePopup) \
    X(ColorThemeForNormalStatus)                 \
    X(ColorThemeForSucessStatus)                 \
    X(ColorThemeForWarningStatus)                \
    X(ColorThemeForErrorStatus)                  \
    X(ColorThemeForPauseButton)                  \
    X(ColorThemeForNormalButton)                 \
    X(ColorThemeForHighlightButton)              \
    X(ColorThemeForBackground)

namespace KorvelThemeKey {
/// The key of a keyed theme, as a constant named like it.
#define KORVEL_THEME_KEY_CONSTANT(name) inline constexpr std::string_view name = #name;
KORVEL_THEME_KEYS(KORVEL_THEME_KEY_CONSTANT)
#undef KORVEL_THEME_KEY_CONSTANT
}  // namespace KorvelThemeKey

/// A theme method, named as in platform::BGTheme.
enum class ThemeMethod : size_t {
/// One enumerator per theme method.
#define KORVEL_THEME_METHOD_ENUM(Type, name) name,
    BG_THEME_METHODS(KORVEL_THEME_METHOD_ENUM)
#undef KORVEL_THEME_METHOD_ENUM
        count
};

/// A colour whose alpha is, at call time, the disabledAlphaValue() of the
/// theme object asked.
struct DisabledColor {
    platform::Color color;  ///< The colour; its own alpha is not used.
    friend bool operator==(const DisabledColor&, const DisabledColor&) = default;
};

/// One value of the table; its kind matches the method's result type
/// (a gradient method: a gradient or none; a colour method: a colour or a
/// disabled colour; an alpha: a number; a flag; a shadow or none).
using ThemeValue = std::variant<platform::OptionalGradient, platform::Color, DisabledColor, double,
                                bool, platform::OptionalShadow>;

/// One entry of the table: the value a theme method answers.
struct ThemeSetting {
    ThemeMethod method;  ///< The method.
    ThemeValue value;    ///< What it answers; must fit the method's result type.
};

/// Whether the value fits the method's result type.
bool themeValueFits(ThemeMethod method, const ThemeValue& value);

/// A keyed control theme: its key, the base theme it builds on and the values
/// it changes.
struct KorvelThemeClass {
    /// The base theme: platform::BGTheme or platform::BGGradientTheme.
    enum class Base { Theme, GradientTheme };
    std::string_view key;                ///< The key it is registered under.
    Base base;                           ///< What answers the methods it does not change.
    std::vector<ThemeSetting> settings;  ///< The values it changes.
};

/// A workspace bar record's creation values.
struct KorvelSlotLook {
    /// The slot the record is made for.
    MCThemeSlot slot;
    /// The fill colours, top and bottom; none: no fill.
    ///@{
    std::optional<platform::Color> color1, color2;
    ///@}
    /// The border colours; none: no border on that side.
    ///@{
    std::optional<platform::Color> top, bottom, left, right;
    ///@}
    /// A new record with these values.
    std::shared_ptr<MCTheme> makeRecord() const;
};

/// The family's whole look, as registerKorvelThemes() puts it in place.
struct KorvelThemeTable {
    /// The values the family gives the base themes (platform::BGGradientTheme
    /// and platform::BGTheme), for every theme object.
    ///@{
    std::vector<ThemeSetting> gradientThemeValues;
    std::vector<ThemeSetting> baseThemeValues;
    ///@}
    /// The keyed control themes, one per key of `KORVEL_THEME_KEYS`.
    std::vector<KorvelThemeClass> classes;
    /// In slot declaration order.
    std::array<KorvelSlotLook, MCThemeManager::kSlotCount> slotLooks;
    /// What the toolkit draws itself (dialogs, choosers, menus, scroll bars).
    platform::InterfacePalette palette;
};

/// The table; made on first use, never changed.
const KorvelThemeTable& korvelThemeTable();

/// A keyed control theme: answers its class's values from the table and the
/// rest from its base theme (as the family changed it). Subclasses may
/// override methods as usual.
class KorvelTheme : public platform::BGGradientTheme {
public:
    /// The theme registered under `key`; null for a key the table lacks.
    static std::shared_ptr<KorvelTheme> make(std::string_view key);
    /// A theme of `themeClass`, which it keeps by reference (the table's
    /// classes live for the process). Settings whose value does not fit the
    /// method are ignored.
    explicit KorvelTheme(const KorvelThemeClass& themeClass);

    /// The key of the theme's class.
    std::string_view key() const { return mClass.key; }
    /// The base theme of the theme's class.
    KorvelThemeClass::Base base() const { return mClass.base; }

    /// The theme value types, as the method declarations name them.
    ///@{
    using Color = platform::Color;
    using OptionalGradient = platform::OptionalGradient;
    using OptionalShadow = platform::OptionalShadow;
    ///@}

/// One override per theme method: the class's value, else the base theme's.
#define KORVEL_THEME_OVERRIDE(Type, name) Type name() const override;
    BG_THEME_METHODS(KORVEL_THEME_OVERRIDE)
#undef KORVEL_THEME_OVERRIDE

private:
    const ThemeValue* valueFor(ThemeMethod method) const {
        return mValues[static_cast<size_t>(method)];
    }

    const KorvelThemeClass& mClass;
    std::array<const ThemeValue*, static_cast<size_t>(ThemeMethod::count)> mValues{};
};

/// Puts the family's look in place: gives the base themes the family's values
/// for every theme object and registers every keyed theme of the table in the
/// control set's keyed manager under its key. Call once at start, on the main
/// thread, before the first window; later calls do nothing.
void registerKorvelThemes();
