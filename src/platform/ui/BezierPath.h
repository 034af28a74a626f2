// A path of straight lines and cubic curves, with a line width and a winding
// rule. A plain value; fill(), stroke() and addClip() act on the current
// graphics context of the calling thread and do nothing without one.
#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class BezierPath {
public:
    enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
    enum class WindingRule { NonZero, EvenOdd };

    // points[0] is the end point; for a curve points[1] and points[2] are the
    // first and second control points.
    struct Element {
        ElementType type;
        Point points[3];
        friend bool operator==(const Element&, const Element&) = default;
    };

    BezierPath() = default;
    static BezierPath withRect(const Rect& rect);
    static BezierPath withOvalInRect(const Rect& rect);
    static BezierPath withRoundedRect(const Rect& rect, double xRadius, double yRadius);

    void moveTo(Point p);
    // A line or curve without a current point starts with a move to its start.
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void closePath();
    void appendRect(const Rect& rect);
    void appendOvalInRect(const Rect& rect);
    // Radii are limited to half the rectangle's width and height.
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    void appendPath(const BezierPath& other);
    void removeAllPoints() { mElements.clear(); }

    const std::vector<Element>& elements() const { return mElements; }
    bool isEmpty() const { return mElements.empty(); }
    // The smallest rectangle holding every point, control points included.
    Rect controlPointBounds() const;
    // The path's bounds; curves are bounded by their control points.
    Rect bounds() const { return controlPointBounds(); }
    // The end of the last element; (0, 0) for an empty path.
    Point currentPoint() const;

    void transform(const AffineTransform& t);

    double lineWidth() const { return mLineWidth; }
    void setLineWidth(double width) { mLineWidth = width; }
    WindingRule windingRule() const { return mWindingRule; }
    void setWindingRule(WindingRule rule) { mWindingRule = rule; }

    void fill() const;
    void stroke() const;
    void addClip() const;

    friend bool operator==(const BezierPath&, const BezierPath&) = default;

private:
    std::vector<Element> mElements;
    double mLineWidth = 1.0;
    WindingRule mWindingRule = WindingRule::NonZero;
};

}  // namespace platform
