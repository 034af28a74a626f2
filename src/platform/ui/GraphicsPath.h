// A path of the drawing layer below views: moves, straight lines, quadratic
// and cubic curves, and closes, kept in the order they were added. Plain
// value; any thread.
#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

/// A path of the drawing layer below views: moves, straight lines, quadratic
/// and cubic curves, and closes, kept in the order they were added, as given
/// (no implicit moves). Plain value; any thread.
class GraphicsPath {
public:
    /// The kind of an Element.
    enum class ElementType {
        MoveToPoint,          ///< Starts a sub-path.
        AddLineToPoint,       ///< A straight line.
        AddQuadCurveToPoint,  ///< A quadratic curve.
        AddCurveToPoint,      ///< A cubic curve.
        CloseSubpath          ///< Closes the sub-path; no points.
    };
    /// One step of the path. Points are in the order of the drawing layer: a
    /// move or line has its end in points[0]; a quadratic curve its control
    /// point, then its end; a cubic curve its two control points, then its
    /// end. Unused points are (0, 0).
    struct Element {
        ElementType type;  ///< The kind of step.
        Point points[3];   ///< The step's points, in the drawing layer's order.
        /// Equal when type and all three points are.
        friend bool operator==(const Element&, const Element&) = default;
    };

    /// Appends one element of the named kind with its points.
    ///@{
    void moveTo(Point p) { mElements.push_back({ElementType::MoveToPoint, {p, {}, {}}}); }
    void addLineTo(Point p) { mElements.push_back({ElementType::AddLineToPoint, {p, {}, {}}}); }
    void addQuadCurveTo(Point control, Point end) {
        mElements.push_back({ElementType::AddQuadCurveToPoint, {control, end, {}}});
    }
    void addCurveTo(Point control1, Point control2, Point end) {
        mElements.push_back({ElementType::AddCurveToPoint, {control1, control2, end}});
    }
    void closeSubpath() { mElements.push_back({ElementType::CloseSubpath, {}}); }
    ///@}

    /// The elements in the order they were added.
    const std::vector<Element>& elements() const { return mElements; }
    /// Whether the path has no elements.
    bool isEmpty() const { return mElements.empty(); }

    /// Equal when the elements are.
    friend bool operator==(const GraphicsPath&, const GraphicsPath&) = default;

private:
    std::vector<Element> mElements;
};

}  // namespace platform
