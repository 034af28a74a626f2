// A colour value that carries its colour space: calibrated and device spaces
// are different colours even where the components are equal. Plain value;
// any thread.
#pragma once

#include <iosfwd>
#include <string>

namespace platform {

/// The colour space of a Color.
enum class ColorSpace {
    CalibratedWhite,  ///< Grey levels, device independent.
    DeviceWhite,      ///< Grey levels of the device.
    CalibratedRGB,    ///< Red, green and blue, device independent.
    DeviceRGB         ///< Red, green and blue of the device.
};

/// A colour value that carries its colour space: calibrated and device
/// spaces are different colours even where the components are equal.
/// Components and alpha are kept between 0 and 1 (values outside are clamped,
/// NaN becomes 0). Plain value; any thread.
class Color {
public:
    /// Opaque black in the calibrated white space.
    Color() = default;

    /// A colour of the named space from its components and alpha, each
    /// clamped to 0..1 (NaN counts as 0).
    ///@{
    static Color calibratedWhite(double white, double alpha = 1.0);
    static Color deviceWhite(double white, double alpha = 1.0);
    static Color calibratedRGB(double red, double green, double blue, double alpha = 1.0);
    static Color deviceRGB(double red, double green, double blue, double alpha = 1.0);
    ///@}

    /// The platform's named colours, all opaque but clear: black, white, gray
    /// (0.5), darkGray (1/3), lightGray (2/3) and clear (black at alpha 0) in
    /// the calibrated white space; red, green and orange (1, 0.5, 0) in the
    /// calibrated RGB space.
    ///@{
    static Color black();
    static Color white();
    static Color gray();
    static Color darkGray();
    static Color lightGray();
    static Color clear();
    static Color red();
    static Color green();
    static Color orange();
    ///@}

    /// The colour space.
    ColorSpace space() const { return mSpace; }
    /// Whether the space is one of the two white (grey) spaces.
    bool isWhiteSpace() const {
        return mSpace == ColorSpace::CalibratedWhite || mSpace == ColorSpace::DeviceWhite;
    }
    /// The white level of a white-space colour; for an RGB colour, its red component.
    double whiteComponent() const { return mC[0]; }
    /// RGB components; a white-space colour answers its white level for each.
    ///@{
    double redComponent() const { return mC[0]; }
    double greenComponent() const { return isWhiteSpace() ? mC[0] : mC[1]; }
    double blueComponent() const { return isWhiteSpace() ? mC[0] : mC[2]; }
    ///@}
    /// The opacity, 0 (transparent) to 1 (opaque).
    double alphaComponent() const { return mAlpha; }

    /// The same colour with another alpha (clamped to 0..1).
    Color withAlpha(double alpha) const;

    /// Make this the fill and stroke colour (set), or one of them, of the
    /// calling thread's current graphics context; nothing without one.
    ///@{
    void set() const;
    void setFill() const;
    void setStroke() const;
    ///@}

    /// "CW 0.5", "DRGB (1, 0, 0) / 0.3": the space (CW, DW, CRGB, DRGB) and
    /// components, then the alpha when not 1.
    std::string description() const;

    /// Equal when space, components and alpha are.
    friend bool operator==(const Color&, const Color&) = default;

private:
    Color(ColorSpace space, double c0, double c1, double c2, double alpha);

    ColorSpace mSpace = ColorSpace::CalibratedWhite;
    double mC[3] = {0, 0, 0};
    double mAlpha = 1.0;
};

/// Writes the colour's description().
std::ostream& operator<<(std::ostream& out, const Color& color);

}  // namespace platform
