// A path of straight lines and cubic curves, with a line width and a winding
// rule. A plain value; fill(), stroke() and addClip() act on the current
// graphics context of the calling thread and do nothing without one.
#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

/// A path of straight lines and cubic curves, with a line width and a
/// winding rule. A plain value; fill(), stroke() and addClip() act on the
/// current graphics context of the calling thread and do nothing without one.
class BezierPath {
public:
    /// The kind of an Element.
    enum class ElementType {
        MoveTo,    ///< Starts a sub-path.
        LineTo,    ///< A straight line.
        CurveTo,   ///< A cubic curve.
        ClosePath  ///< A line back to the sub-path's start.
    };
    /// Which points a fill covers.
    enum class WindingRule {
        NonZero,  ///< Points the path winds around a non-zero number of times.
        EvenOdd   ///< Points inside an odd number of crossings.
    };

    /// One step of the path. points[0] is the end point (for a close, the
    /// sub-path's start); for a curve points[1] and points[2] are the first
    /// and second control points. Unused points are (0, 0).
    struct Element {
        ElementType type;  ///< The kind of step.
        Point points[3];   ///< The end point, then a curve's control points.
        /// Equal when type and all three points are.
        friend bool operator==(const Element&, const Element&) = default;
    };

    /// An empty path, 1 point wide, non-zero winding.
    BezierPath() = default;
    /// A new path holding just the rectangle, oval or rounded rectangle
    /// (see appendRect(), appendOvalInRect() and appendRoundedRect()).
    ///@{
    static BezierPath withRect(const Rect& rect);
    static BezierPath withOvalInRect(const Rect& rect);
    static BezierPath withRoundedRect(const Rect& rect, double xRadius, double yRadius);
    ///@}

    /// Starts a new sub-path at `p`.
    void moveTo(Point p);
    /// A line to `p`. A line or curve on an empty path first moves to its
    /// end point (so that first segment draws nothing).
    void lineTo(Point p);
    /// A cubic curve to `end` with the two control points; on an empty path,
    /// first a move to `end`.
    void curveTo(Point end, Point control1, Point control2);
    /// Closes the current sub-path; nothing on an empty path.
    void closePath();
    /// Appends the rectangle as a closed sub-path, from its origin corner.
    void appendRect(const Rect& rect);
    /// Appends the ellipse inscribed in the rectangle as a closed sub-path
    /// of four curves.
    void appendOvalInRect(const Rect& rect);
    /// Appends a rectangle with elliptical corners as a closed sub-path.
    /// Radii are limited to half the rectangle's width and height; a zero or
    /// negative radius gives a plain rectangle.
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    /// Appends the elements of `other` (not its width or winding rule).
    void appendPath(const BezierPath& other);
    /// Empties the path; width and winding rule stay.
    void removeAllPoints() { mElements.clear(); }

    /// The elements in order.
    const std::vector<Element>& elements() const { return mElements; }
    /// Whether the path has no elements.
    bool isEmpty() const { return mElements.empty(); }
    /// The smallest rectangle holding every point, control points included;
    /// an empty rectangle at the origin for an empty path.
    Rect controlPointBounds() const;
    /// The path's bounds; curves are bounded by their control points.
    Rect bounds() const { return controlPointBounds(); }
    /// The end of the last element; (0, 0) for an empty path.
    Point currentPoint() const;

    /// Applies `t` to every point of the path, control points included.
    void transform(const AffineTransform& t);

    /// The width of strokes, in points; 1 unless set.
    ///@{
    double lineWidth() const { return mLineWidth; }
    void setLineWidth(double width) { mLineWidth = width; }
    ///@}
    /// The rule fills and clips use; NonZero unless set.
    ///@{
    WindingRule windingRule() const { return mWindingRule; }
    void setWindingRule(WindingRule rule) { mWindingRule = rule; }
    ///@}

    /// Fills with the context's fill colour, strokes with its stroke colour,
    /// or narrows its clip to the path.
    ///@{
    void fill() const;
    void stroke() const;
    void addClip() const;
    ///@}

    /// Equal when elements, width and winding rule are.
    friend bool operator==(const BezierPath&, const BezierPath&) = default;

private:
    std::vector<Element> mElements;
    double mLineWidth = 1.0;
    WindingRule mWindingRule = WindingRule::NonZero;
};

}  // namespace platform
