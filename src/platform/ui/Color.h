// A colour value that carries its colour space: calibrated and device spaces
// are different colours even where the components are equal. Plain value;
// any thread.
#pragma once

#include <iosfwd>
#include <string>

namespace platform {

enum class ColorSpace { CalibratedWhite, DeviceWhite, CalibratedRGB, DeviceRGB };

class Color {
public:
    // Opaque black in the calibrated white space.
    Color() = default;

    static Color calibratedWhite(double white, double alpha = 1.0);
    static Color deviceWhite(double white, double alpha = 1.0);
    static Color calibratedRGB(double red, double green, double blue, double alpha = 1.0);
    static Color deviceRGB(double red, double green, double blue, double alpha = 1.0);

    // The platform's named colours: black, white, gray (0.5), darkGray (1/3),
    // lightGray (2/3) and clear in the calibrated white space; red, green and
    // orange (1, 0.5, 0) in the calibrated RGB space.
    static Color black();
    static Color white();
    static Color gray();
    static Color darkGray();
    static Color lightGray();
    static Color clear();
    static Color red();
    static Color green();
    static Color orange();

    ColorSpace space() const { return mSpace; }
    bool isWhiteSpace() const {
        return mSpace == ColorSpace::CalibratedWhite || mSpace == ColorSpace::DeviceWhite;
    }
    // The white level of a white-space colour; for an RGB colour, its red component.
    double whiteComponent() const { return mC[0]; }
    // RGB components; a white-space colour answers its white level for each.
    double redComponent() const { return mC[0]; }
    double greenComponent() const { return isWhiteSpace() ? mC[0] : mC[1]; }
    double blueComponent() const { return isWhiteSpace() ? mC[0] : mC[2]; }
    double alphaComponent() const { return mAlpha; }

    // The same colour with another alpha.
    Color withAlpha(double alpha) const;

    // Make this the fill and stroke colour (set), or one of them, of the
    // calling thread's current graphics context; nothing without one.
    void set() const;
    void setFill() const;
    void setStroke() const;

    // "CW 0.5", "DRGB (1, 0, 0) / 0.3": the space and components, alpha when not 1.
    std::string description() const;

    friend bool operator==(const Color&, const Color&) = default;

private:
    Color(ColorSpace space, double c0, double c1, double c2, double alpha);

    ColorSpace mSpace = ColorSpace::CalibratedWhite;
    double mC[3] = {0, 0, 0};
    double mAlpha = 1.0;
};

std::ostream& operator<<(std::ostream& out, const Color& color);

}  // namespace platform
