// The control set's theme classes. A control asks its theme, found by key in
// the keyed manager, for the colours, gradients, alpha values and shadow of
// each of its states. BGGradientTheme is the gradient look built on the base
// theme. Every value is made anew on each call; theme objects hold no state.
//
// An application may replace methods of either class for every object of
// that class and its subclasses (except where a subclass overrides the
// method itself), as platform categories do: replaceMethods() stores the
// replacement, which takes the theme object so that a value may depend on
// the object's other methods. Replace methods before themes are used, on the
// main thread; theme objects are used on the main thread.
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Shadow.h"

namespace platform {

class BGTheme;
/// A gradient, or none.
using OptionalGradient = std::optional<Gradient>;
/// A shadow, or none.
using OptionalShadow = std::optional<Shadow>;

/// Every theme method, with its result type: X(type, name).
#define BG_THEME_METHODS(X)                            \
    X(OptionalGradient, normalGradient)                \
    X(OptionalGradient, disabledNormalGradient)        \
    X(OptionalGradient, pushedGradient)                \
    X(OptionalGradient, highlightGradient)             \
    X(OptionalGradient, normalComplexGradient)         \
    X(OptionalGradient, disabledNormalComplexGradient) \
    X(OptionalGradient, pushedComplexGradient)         \
    X(OptionalGradient, highlightComplexGradient)      \
    X(OptionalGradient, knobColor)                     \
    X(OptionalGradient, highlightKnobColor)            \
    X(OptionalGradient, disabledKnobColor)             \
    X(OptionalGradient, progressTrackGradient)         \
    X(OptionalGradient, scrollerKnobGradient)          \
    X(OptionalGradient, scrollerTrackGradient)         \
    X(Color, strokeColor)                              \
    X(Color, disabledStrokeColor)                      \
    X(Color, pushedStrokeColor)                        \
    X(Color, highlightStrokeColor)                     \
    X(Color, darkStrokeColor)                          \
    X(Color, textColor)                                \
    X(Color, disabledTextColor)                        \
    X(Color, highlightTextColor)                       \
    X(Color, selectionHighlightActiveColor)            \
    X(Color, selectionHighlightInActiveColor)          \
    X(Color, selectionTextActiveColor)                 \
    X(Color, selectionTextInActiveColor)               \
    X(Color, textFillColor)                            \
    X(Color, placeholderTextColor)                     \
    X(Color, scrollerStroke)                           \
    X(double, scrollerAlphaValue)                      \
    X(double, alphaValue)                              \
    X(double, disabledAlphaValue)                      \
    X(bool, isOverrideFillColor)                       \
    X(OptionalShadow, dropShadow)

/// Replacements for some theme methods; an empty member leaves the method as it is.
struct BGThemeReplacements {
/// One replacement member per theme method.
#define BG_THEME_REPLACEMENT_FIELD(Type, name) std::function<Type(const BGTheme&)> name;
    BG_THEME_METHODS(BG_THEME_REPLACEMENT_FIELD)
#undef BG_THEME_REPLACEMENT_FIELD
};

/// The base theme: for each state of a control, the colours, gradients,
/// alpha values and shadow it is drawn with (one virtual method per entry of
/// `BG_THEME_METHODS`). Every value is made anew on each call; theme objects
/// hold no state. Used on the main thread.
class BGTheme {
public:
    BGTheme() = default;
    virtual ~BGTheme() = default;
    BGTheme(const BGTheme&) = delete;
    BGTheme& operator=(const BGTheme&) = delete;

/// One virtual method per theme method.
#define BG_THEME_DECLARE(Type, name) virtual Type name() const;
    BG_THEME_METHODS(BG_THEME_DECLARE)
#undef BG_THEME_DECLARE

    /// Replaces the given methods of BGTheme; later calls replace again.
    static void replaceMethods(const BGThemeReplacements& replacements);
};

/// The gradient look built on the base theme; the keyed manager's default
/// theme.
class BGGradientTheme : public BGTheme {
public:
/// One override per theme method.
#define BG_THEME_OVERRIDE(Type, name) Type name() const override;
    BG_THEME_METHODS(BG_THEME_OVERRIDE)
#undef BG_THEME_OVERRIDE

    /// Replaces the given methods of BGGradientTheme; later calls replace again.
    static void replaceMethods(const BGThemeReplacements& replacements);
};

}  // namespace platform
