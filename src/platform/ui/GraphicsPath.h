// A path of the drawing layer below views: moves, straight lines, quadratic
// and cubic curves, and closes, kept in the order they were added. Plain
// value; any thread.
#pragma once

#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class GraphicsPath {
public:
    enum class ElementType {
        MoveToPoint,
        AddLineToPoint,
        AddQuadCurveToPoint,
        AddCurveToPoint,
        CloseSubpath
    };
    // Points in the order of the drawing layer: a move or line has its end in
    // points[0]; a quadratic curve its control point, then its end; a cubic
    // curve its two control points, then its end.
    struct Element {
        ElementType type;
        Point points[3];
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(Point p) { mElements.push_back({ElementType::MoveToPoint, {p, {}, {}}}); }
    void addLineTo(Point p) { mElements.push_back({ElementType::AddLineToPoint, {p, {}, {}}}); }
    void addQuadCurveTo(Point control, Point end) {
        mElements.push_back({ElementType::AddQuadCurveToPoint, {control, end, {}}});
    }
    void addCurveTo(Point control1, Point control2, Point end) {
        mElements.push_back({ElementType::AddCurveToPoint, {control1, control2, end}});
    }
    void closeSubpath() { mElements.push_back({ElementType::CloseSubpath, {}}); }

    const std::vector<Element>& elements() const { return mElements; }
    bool isEmpty() const { return mElements.empty(); }

    friend bool operator==(const GraphicsPath&, const GraphicsPath&) = default;

private:
    std::vector<Element> mElements;
};

}  // namespace platform
