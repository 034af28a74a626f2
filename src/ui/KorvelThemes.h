// The family's keyed control themes: the look of particular controls, each
// built on one of the control set's two base themes and changing only the
// methods it names. A theme is found by controls once registered in the
// keyed manager under its class name (kThemeKey). Every value is made anew
// on each call; "disabled" colours take their alpha from the object's own
// disabledAlphaValue(). Main thread only.
//
// Linking this file also replaces methods of the base themes for every theme
// object (installBaseThemeOverrides), before main starts.
#pragma once

#include <memory>
#include <string_view>

#include "platform/controlset/BGTheme.h"

// The system's highlight colour, in the calibrated RGB space, and the same
// components in the device RGB space.
platform::Color orangeHighlight();
platform::Color orangeHighlightDevice();

// Replaces the base themes' values with the family's for every theme object
// of those classes and their subclasses. Runs once, however often called.
void installBaseThemeOverrides();

// A new theme object of the class named `className`; null for a name that is
// not one of the classes below.
std::shared_ptr<platform::BGTheme> makeKorvelTheme(std::string_view className);

class KorvelThemeProgressIndicator : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeProgressIndicator";
    platform::OptionalGradient normalGradient() const override;
    platform::OptionalGradient highlightGradient() const override;
    platform::OptionalGradient progressTrackGradient() const override;
    platform::Color strokeColor() const override;
};

class KorvelThemeInspectorTitle : public platform::BGGradientTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeInspectorTitle";
    platform::Color textColor() const override;
    platform::Color disabledTextColor() const override;
};

class KorvelThemeHeliodonListCheckboxBlackColor : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeHeliodonListCheckboxBlackColor";
    platform::Color textColor() const override;
};

class KorvelThemeLocationDialogEditButton : public platform::BGGradientTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeLocationDialogEditButton";
    platform::Color highlightTextColor() const override;
    platform::OptionalGradient highlightGradient() const override;
};

class KorvelThemeHighlightButtonLightBorder : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeHighlightButtonLightBorder";
    platform::OptionalGradient normalComplexGradient() const override;
    platform::OptionalGradient disabledNormalComplexGradient() const override;
    platform::OptionalGradient pushedComplexGradient() const override;
    platform::OptionalGradient highlightComplexGradient() const override;
    platform::Color strokeColor() const override;
    platform::Color disabledStrokeColor() const override;
    platform::Color pushedStrokeColor() const override;
    platform::Color highlightStrokeColor() const override;
    platform::Color darkStrokeColor() const override;
    double disabledAlphaValue() const override;
};

class KorvelThemeAutoWhiteBalanceButton : public platform::BGGradientTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeAutoWhiteBalanceButton";
    platform::Color textColor() const override;
};

class KorvelThemeLightRegionButton : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeLightRegionButton";
    platform::OptionalGradient normalComplexGradient() const override;
    platform::OptionalGradient pushedComplexGradient() const override;
    platform::OptionalGradient highlightComplexGradient() const override;
    platform::OptionalGradient disabledNormalComplexGradient() const override;
    platform::Color strokeColor() const override;
    platform::Color disabledStrokeColor() const override;
    platform::Color pushedStrokeColor() const override;
    platform::Color highlightStrokeColor() const override;
    platform::Color darkStrokeColor() const override;
    double disabledAlphaValue() const override;
};

class KorvelThemeTabView : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeTabView";
    platform::OptionalGradient normalGradient() const override;
    platform::OptionalGradient highlightGradient() const override;
};

class KorvelThemeTabViewItem : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeTabViewItem";
    platform::OptionalGradient highlightGradient() const override;
    platform::Color highlightTextColor() const override;
    platform::OptionalShadow dropShadow() const override;
};

class KorvelThemeSearchBar : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeSearchBar";
    platform::Color textColor() const override;
    bool isOverrideFillColor() const override;
    platform::Color textFillColor() const override;
    platform::Color strokeColor() const override;
    platform::Color disabledStrokeColor() const override;
    platform::Color selectionHighlightActiveColor() const override;
    platform::Color selectionTextActiveColor() const override;
    platform::Color selectionHighlightInActiveColor() const override;
    platform::Color selectionTextInActiveColor() const override;
    platform::Color placeholderTextColor() const override;
};

class KorvelThemeRenderingParametersEnginePopup : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "KorvelThemeRenderingParametersEnginePopup";
    platform::Color textColor() const override;
    platform::Color disabledTextColor() const override;
    platform::Color selectionTextActiveColor() const override;
    platform::Color selectionTextInActiveColor() const override;
};

class ColorThemeForNormalStatus : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForNormalStatus";
    platform::Color textColor() const override;
};

class ColorThemeForSucessStatus : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForSucessStatus";
    platform::Color textColor() const override;
};

class ColorThemeForWarningStatus : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForWarningStatus";
    platform::Color textColor() const override;
};

class ColorThemeForErrorStatus : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForErrorStatus";
    platform::Color textColor() const override;
};

class ColorThemeForPauseButton : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForPauseButton";
    platform::OptionalGradient normalComplexGradient() const override;
    platform::OptionalGradient pushedComplexGradient() const override;
    platform::OptionalGradient highlightComplexGradient() const override;
    platform::OptionalGradient disabledNormalComplexGradient() const override;
    platform::Color strokeColor() const override;
    double disabledAlphaValue() const override;
    platform::OptionalShadow dropShadow() const override;
};

class ColorThemeForNormalButton : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForNormalButton";
    platform::OptionalGradient normalComplexGradient() const override;
    platform::OptionalGradient pushedComplexGradient() const override;
    platform::OptionalGradient highlightComplexGradient() const override;
    platform::OptionalGradient disabledNormalComplexGradient() const override;
    platform::Color strokeColor() const override;
    platform::Color pushedStrokeColor() const override;
    platform::Color highlightStrokeColor() const override;
    platform::Color disabledStrokeColor() const override;
    platform::Color disabledTextColor() const override;
    platform::OptionalShadow dropShadow() const override;
};

class ColorThemeForHighlightButton : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForHighlightButton";
    platform::OptionalGradient normalComplexGradient() const override;
    platform::OptionalGradient pushedComplexGradient() const override;
    platform::OptionalGradient highlightComplexGradient() const override;
    platform::OptionalGradient disabledNormalComplexGradient() const override;
    platform::Color strokeColor() const override;
    platform::Color pushedStrokeColor() const override;
    platform::Color highlightStrokeColor() const override;
    platform::Color disabledStrokeColor() const override;
    platform::Color darkStrokeColor() const override;
    platform::OptionalShadow dropShadow() const override;
};

class ColorThemeForBackground : public platform::BGTheme {
public:
    static constexpr const char* kThemeKey = "ColorThemeForBackground";
    platform::OptionalGradient normalGradient() const override;
    platform::Color strokeColor() const override;
};
