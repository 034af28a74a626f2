#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "platform/ui/GraphicsContext.h"

namespace platform {

namespace {

// Components outside 0..1 (or not numbers) are brought into range.
double clampUnit(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

Color::Color(ColorSpace space, double c0, double c1, double c2, double alpha)
    : mSpace(space), mC{clampUnit(c0), clampUnit(c1), clampUnit(c2)}, mAlpha(clampUnit(alpha)) {}

Color Color::calibratedWhite(double white, double alpha) {
    return Color(ColorSpace::CalibratedWhite, white, 0, 0, alpha);
}

Color Color::deviceWhite(double white, double alpha) {
    return Color(ColorSpace::DeviceWhite, white, 0, 0, alpha);
}

Color Color::calibratedRGB(double red, double green, double blue, double alpha) {
    return Color(ColorSpace::CalibratedRGB, red, green, blue, alpha);
}

Color Color::deviceRGB(double red, double green, double blue, double alpha) {
    return Color(ColorSpace::DeviceRGB, red, green, blue, alpha);
}

Color Color::black() {
    return calibratedWhite(0);
}
Color Color::white() {
    return calibratedWhite(1);
}
Color Color::gray() {
    return calibratedWhite(0.5);
}
Color Color::darkGray() {
    return calibratedWhite(1.0 / 3.0);
}
Color Color::lightGray() {
    return calibratedWhite(2.0 / 3.0);
}
Color Color::clear() {
    return calibratedWhite(0, 0);
}
Color Color::red() {
    return calibratedRGB(1, 0, 0);
}
Color Color::green() {
    return calibratedRGB(0, 1, 0);
}
Color Color::orange() {
    return calibratedRGB(1, 0.5, 0);
}

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.mAlpha = clampUnit(alpha);
    return c;
}

void Color::set() const {
    setFill();
    setStroke();
}

void Color::setFill() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->setFillColor(*this);
}

void Color::setStroke() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->setStrokeColor(*this);
}

std::string Color::description() const {
    std::ostringstream out;
    switch (mSpace) {
        case ColorSpace::CalibratedWhite:
            out << "CW " << mC[0];
            break;
        case ColorSpace::DeviceWhite:
            out << "DW " << mC[0];
            break;
        case ColorSpace::CalibratedRGB:
            out << "CRGB (" << mC[0] << ", " << mC[1] << ", " << mC[2] << ")";
            break;
        case ColorSpace::DeviceRGB:
            out << "DRGB (" << mC[0] << ", " << mC[1] << ", " << mC[2] << ")";
            break;
    }
    if (mAlpha != 1.0) out << " / " << mAlpha;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const Color& color) {
    return out << color.description();
}

}  // namespace platform
