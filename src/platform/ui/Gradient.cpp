#include "platform/ui/Gradient.h"

#include <algorithm>
#include <ostream>

#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

namespace platform {

Color Gradient::interpolatedColorAt(double location) const {
    const double t = std::clamp(location, 0.0, 1.0);
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    if (t == 0) return mStart;
    if (t == 1) return mEnd;
    return Color::calibratedRGB(mix(mStart.redComponent(), mEnd.redComponent()),
                                mix(mStart.greenComponent(), mEnd.greenComponent()),
                                mix(mStart.blueComponent(), mEnd.blueComponent()),
                                mix(mStart.alphaComponent(), mEnd.alphaComponent()));
}

void Gradient::drawInRect(const Rect& rect, double angleDegrees) const {
    drawInBezierPath(BezierPath::withRect(rect), angleDegrees);
}

void Gradient::drawInBezierPath(const BezierPath& path, double angleDegrees) const {
    if (GraphicsContext* ctx = GraphicsContext::current())
        ctx->drawGradient(*this, path, angleDegrees);
}

std::ostream& operator<<(std::ostream& out, const Gradient& gradient) {
    if (gradient.isFlat()) return out << "flat " << gradient.startColor();
    return out << gradient.startColor() << " to " << gradient.endColor();
}

}  // namespace platform
