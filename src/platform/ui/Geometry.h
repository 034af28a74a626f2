// Points, sizes, rectangles and affine transforms in the platform's drawing
// coordinates: origin at the bottom left, y growing upwards, unless a view
// says it is flipped. Plain values; any thread.
#pragma once

#include <algorithm>

namespace platform {

/// A point in drawing coordinates. A plain value.
struct Point {
    double x = 0;  ///< Horizontal coordinate.
    double y = 0;  ///< Vertical coordinate (upwards unless the system is flipped).
    friend bool operator==(const Point&, const Point&) = default;
};

/// A width and a height. A plain value; nothing keeps them positive.
struct Size {
    double width = 0;   ///< Horizontal extent.
    double height = 0;  ///< Vertical extent.
    friend bool operator==(const Size&, const Size&) = default;
};

/// A rectangle given by its origin (for a positive size, the corner with the
/// smallest coordinates) and its size. A plain value; a negative size is kept as
/// given, counts as empty, and the minimum and maximum edges below still
/// come out in order.
struct Rect {
    Point origin;  ///< The corner with the smallest coordinates (for a positive size).
    Size size;     ///< Width and height.

    /// The empty rectangle at (0, 0).
    Rect() = default;
    /// Origin (x, y), size w by h.
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    /// Origin `o`, size `s`.
    Rect(Point o, Size s) : origin(o), size(s) {}

    /// The origin's coordinates and the size's extents.
    ///@{
    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    ///@}
    /// The smaller and larger edge coordinates, whatever the sign of the size.
    ///@{
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    ///@}
    /// The coordinates of the centre.
    ///@{
    double midX() const { return origin.x + size.width * 0.5; }
    double midY() const { return origin.y + size.height * 0.5; }
    ///@}
    /// True for a rectangle without area: a width or height of zero or less.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    /// The rectangle shrunk by dx on the left and on the right and by dy at the
    /// top and at the bottom (grown for negative values); the centre stays.
    Rect insetBy(double dx, double dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    /// The same rectangle moved by (dx, dy).
    Rect offsetBy(double dx, double dy) const {
        return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
    }
    /// Mouse-style hit test: the left edge belongs to the rectangle, the right
    /// edge does not; of the horizontal edges the top one counts in an
    /// unflipped system and the one at minY() in a flipped one (pass
    /// `flipped` true for that). An empty rectangle contains no point.
    bool containsPoint(Point p, bool flipped = false) const;
    /// The common part of both rectangles; the empty `Rect()` when they do not
    /// overlap (touching edges do not count).
    Rect intersection(const Rect& other) const;
    /// The smallest rectangle holding both; an empty rectangle adds nothing (the
    /// other one is returned as it is).
    Rect unionWith(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

/// An affine transform of the plane: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
/// The default is the identity. A plain value.
struct AffineTransform {
    /// The six coefficients of the mapping above.
    ///@{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    ///@}

    /// A move by (dx, dy).
    static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    /// A scaling by sx horizontally and sy vertically about the origin.
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    /// The point `p` transformed.
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// This transform applied first, then `next`.
    AffineTransform then(const AffineTransform& next) const;
    /// The inverse; the identity when this transform cannot be inverted (its
    /// determinant a*d - b*c is zero).
    AffineTransform inverted() const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace platform
