#include "platform/controlset/BGTheme.h"

namespace platform {

namespace {

BGThemeReplacements& baseTable() {
    static BGThemeReplacements* table = new BGThemeReplacements;
    return *table;
}

BGThemeReplacements& gradientTable() {
    static BGThemeReplacements* table = new BGThemeReplacements;
    return *table;
}

void merge(BGThemeReplacements& into, const BGThemeReplacements& from) {
#define BG_THEME_MERGE(Type, name) \
    if (from.name) into.name = from.name;
    BG_THEME_METHODS(BG_THEME_MERGE)
#undef BG_THEME_MERGE
}

Shadow controlShadow() {
    return Shadow(Color::black().withAlpha(0.6), Size{0, -2}, 2);
}

Gradient dw(double from, double to) {
    return Gradient(Color::deviceWhite(from), Color::deviceWhite(to));
}

}  // namespace

void BGTheme::replaceMethods(const BGThemeReplacements& replacements) {
    merge(baseTable(), replacements);
}

void BGGradientTheme::replaceMethods(const BGThemeReplacements& replacements) {
    merge(gradientTable(), replacements);
}

// The control set's own look: a dark translucent panel with light strokes.
// Each method answers its replacement when one is set.
#define BG_BASE(Type, name, value)                             \
    Type BGTheme::name() const {                               \
        if (const auto& r = baseTable().name) return r(*this); \
        return value;                                          \
    }

BG_BASE(OptionalGradient, normalGradient, dw(0.25, 0.15))
BG_BASE(OptionalGradient, disabledNormalGradient,
        Gradient(Color::deviceWhite(0.25, disabledAlphaValue()),
                 Color::deviceWhite(0.15, disabledAlphaValue())))
BG_BASE(OptionalGradient, pushedGradient, dw(0.4, 0.3))
BG_BASE(OptionalGradient, highlightGradient, Gradient::flat(Color::deviceRGB(0.25, 0.4, 0.7)))
BG_BASE(OptionalGradient, normalComplexGradient, dw(0.3, 0.18))
BG_BASE(OptionalGradient, disabledNormalComplexGradient,
        Gradient(Color::deviceWhite(0.3, disabledAlphaValue()),
                 Color::deviceWhite(0.18, disabledAlphaValue())))
BG_BASE(OptionalGradient, pushedComplexGradient, dw(0.45, 0.33))
BG_BASE(OptionalGradient, highlightComplexGradient,
        Gradient::flat(Color::deviceRGB(0.25, 0.4, 0.7)))
BG_BASE(OptionalGradient, knobColor, dw(0.6, 0.45))
BG_BASE(OptionalGradient, highlightKnobColor, dw(0.75, 0.6))
BG_BASE(OptionalGradient, disabledKnobColor,
        Gradient(Color::deviceWhite(0.6, disabledAlphaValue()),
                 Color::deviceWhite(0.45, disabledAlphaValue())))
BG_BASE(OptionalGradient, progressTrackGradient, dw(0.2, 0.3))
BG_BASE(OptionalGradient, scrollerKnobGradient, dw(0.45, 0.35))
BG_BASE(OptionalGradient, scrollerTrackGradient, dw(0.2, 0.3))
BG_BASE(Color, strokeColor, Color::deviceWhite(0.75))
BG_BASE(Color, disabledStrokeColor, Color::deviceWhite(0.75, disabledAlphaValue()))
BG_BASE(Color, pushedStrokeColor, Color::deviceWhite(0.9))
BG_BASE(Color, highlightStrokeColor, Color::deviceWhite(0.9))
BG_BASE(Color, darkStrokeColor, Color::deviceWhite(0.1, 0.5))
BG_BASE(Color, textColor, Color::white())
BG_BASE(Color, disabledTextColor, Color::white().withAlpha(disabledAlphaValue()))
BG_BASE(Color, highlightTextColor, Color::white())
BG_BASE(Color, selectionHighlightActiveColor, Color::deviceWhite(0.4))
BG_BASE(Color, selectionHighlightInActiveColor, Color::deviceWhite(0.3))
BG_BASE(Color, selectionTextActiveColor, Color::white())
BG_BASE(Color, selectionTextInActiveColor, Color::white().withAlpha(disabledAlphaValue()))
BG_BASE(Color, textFillColor, Color::deviceWhite(0.2, 0.6))
BG_BASE(Color, placeholderTextColor, Color::deviceWhite(0.6))
BG_BASE(Color, scrollerStroke, Color::deviceWhite(0.7, 0.5))
BG_BASE(double, scrollerAlphaValue, 0.7)
BG_BASE(double, alphaValue, 0.6)
BG_BASE(double, disabledAlphaValue, 0.2)
BG_BASE(bool, isOverrideFillColor, true)
BG_BASE(OptionalShadow, dropShadow, controlShadow())
#undef BG_BASE

// The gradient look defines its gradients, strokes, highlight text and alpha
// values; every other method is the base theme's, unless replaced here.
#define BG_GRADIENT_OWN(Type, name, value)                         \
    Type BGGradientTheme::name() const {                           \
        if (const auto& r = gradientTable().name) return r(*this); \
        return value;                                              \
    }
#define BG_GRADIENT_INHERITED(Type, name)                          \
    Type BGGradientTheme::name() const {                           \
        if (const auto& r = gradientTable().name) return r(*this); \
        return BGTheme::name();                                    \
    }

BG_GRADIENT_OWN(OptionalGradient, normalGradient, dw(0.35, 0.2))
BG_GRADIENT_OWN(OptionalGradient, disabledNormalGradient,
                Gradient(Color::deviceWhite(0.35, disabledAlphaValue()),
                         Color::deviceWhite(0.2, disabledAlphaValue())))
BG_GRADIENT_OWN(OptionalGradient, pushedGradient, dw(0.5, 0.35))
BG_GRADIENT_OWN(OptionalGradient, highlightGradient, dw(0.6, 0.45))
BG_GRADIENT_OWN(OptionalGradient, normalComplexGradient, dw(0.35, 0.2))
BG_GRADIENT_OWN(OptionalGradient, disabledNormalComplexGradient,
                Gradient(Color::deviceWhite(0.35, disabledAlphaValue()),
                         Color::deviceWhite(0.2, disabledAlphaValue())))
BG_GRADIENT_OWN(OptionalGradient, pushedComplexGradient, dw(0.5, 0.35))
BG_GRADIENT_OWN(OptionalGradient, highlightComplexGradient, dw(0.6, 0.45))
BG_GRADIENT_OWN(OptionalGradient, knobColor, dw(0.7, 0.55))
BG_GRADIENT_OWN(OptionalGradient, highlightKnobColor, dw(0.85, 0.7))
BG_GRADIENT_OWN(OptionalGradient, disabledKnobColor,
                Gradient(Color::deviceWhite(0.7, disabledAlphaValue()),
                         Color::deviceWhite(0.55, disabledAlphaValue())))
BG_GRADIENT_INHERITED(OptionalGradient, progressTrackGradient)
BG_GRADIENT_INHERITED(OptionalGradient, scrollerKnobGradient)
BG_GRADIENT_INHERITED(OptionalGradient, scrollerTrackGradient)
BG_GRADIENT_OWN(Color, strokeColor, Color::deviceWhite(0.8))
BG_GRADIENT_OWN(Color, disabledStrokeColor, Color::deviceWhite(0.8, disabledAlphaValue()))
BG_GRADIENT_OWN(Color, pushedStrokeColor, Color::deviceWhite(0.95))
BG_GRADIENT_OWN(Color, highlightStrokeColor, Color::deviceWhite(0.95))
BG_GRADIENT_INHERITED(Color, darkStrokeColor)
BG_GRADIENT_INHERITED(Color, textColor)
BG_GRADIENT_INHERITED(Color, disabledTextColor)
BG_GRADIENT_OWN(Color, highlightTextColor, Color::white())
BG_GRADIENT_INHERITED(Color, selectionHighlightActiveColor)
BG_GRADIENT_INHERITED(Color, selectionHighlightInActiveColor)
BG_GRADIENT_INHERITED(Color, selectionTextActiveColor)
BG_GRADIENT_INHERITED(Color, selectionTextInActiveColor)
BG_GRADIENT_INHERITED(Color, textFillColor)
BG_GRADIENT_INHERITED(Color, placeholderTextColor)
BG_GRADIENT_INHERITED(Color, scrollerStroke)
BG_GRADIENT_INHERITED(double, scrollerAlphaValue)
BG_GRADIENT_OWN(double, alphaValue, 0.6)
BG_GRADIENT_OWN(double, disabledAlphaValue, 0.2)
BG_GRADIENT_INHERITED(bool, isOverrideFillColor)
BG_GRADIENT_INHERITED(OptionalShadow, dropShadow)
#undef BG_GRADIENT_OWN
#undef BG_GRADIENT_INHERITED

}  // namespace platform
