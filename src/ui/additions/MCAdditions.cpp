#include "ui/additions/MCAdditions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

using platform::AffineTransform;
using platform::BezierPath;
using platform::GraphicsContext;
using platform::GraphicsPath;
using platform::Point;
using platform::Rect;

BezierPath bezierPathWithCGPath(const GraphicsPath& path) {
    BezierPath out;
    for (const GraphicsPath::Element& e : path.elements()) {
        const Point* p = e.points;
        switch (e.type) {
            case GraphicsPath::ElementType::MoveToPoint:
                out.moveTo(p[0]);
                break;
            case GraphicsPath::ElementType::AddLineToPoint:
                out.lineTo(p[0]);
                break;
            case GraphicsPath::ElementType::AddQuadCurveToPoint: {
                // The cubic curve through the same points: each control point
                // lies two thirds of the way from its end to the quadratic's
                // control point.
                const Point start = out.isEmpty() ? p[1] : out.currentPoint();
                const Point c = p[0], end = p[1];
                const Point c1{(start.x + 2 * c.x) / 3, (start.y + 2 * c.y) / 3};
                const Point c2{(end.x + 2 * c.x) / 3, (end.y + 2 * c.y) / 3};
                out.curveTo(end, c1, c2);
                break;
            }
            case GraphicsPath::ElementType::AddCurveToPoint:
                out.curveTo(p[2], p[0], p[1]);
                break;
            case GraphicsPath::ElementType::CloseSubpath:
                out.closePath();
                break;
        }
    }
    return out;
}

std::optional<GraphicsPath> CGPath(const BezierPath& path) {
    if (path.isEmpty()) return std::nullopt;
    GraphicsPath out;
    bool closed = true;
    for (const BezierPath::Element& e : path.elements()) {
        const Point* p = e.points;
        switch (e.type) {
            case BezierPath::ElementType::MoveTo:
                out.moveTo(p[0]);
                break;
            case BezierPath::ElementType::LineTo:
                out.addLineTo(p[0]);
                closed = false;
                break;
            case BezierPath::ElementType::CurveTo:
                out.addCurveTo(p[1], p[2], p[0]);
                closed = false;
                break;
            case BezierPath::ElementType::ClosePath:
                out.closeSubpath();
                closed = true;
                break;
        }
    }
    if (!closed) out.closeSubpath();
    return out;
}

void fillWithInnerShadow(const BezierPath& path, const platform::Shadow& shadow) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    ctx->saveGraphicsState();
    const double dx = shadow.offset.width, dy = shadow.offset.height, blur = shadow.blurRadius;
    // A frame around the path wide enough for the shadow, moved out of sight
    // by its height; its shadow is moved back over the path.
    const Rect frame = path.bounds().insetBy(-(std::abs(dx) + blur), -(std::abs(dy) + blur));
    const double h = frame.height();
    platform::Shadow moved = shadow;
    moved.offset = {dx, dy + h};
    BezierPath plane = BezierPath::withRect(frame);
    plane.appendPath(path);
    plane.setWindingRule(BezierPath::WindingRule::EvenOdd);
    plane.transform(AffineTransform::translation(0, ctx->isFlipped() ? h : -h));
    ctx->clipToPath(path);
    ctx->setShadow(moved);
    ctx->setFillColor(platform::Color::black());
    ctx->fillPath(plane);
    ctx->restoreGraphicsState();
}

void drawBlurWithColor(const BezierPath& path, const platform::Color& color, double radius) {
    GraphicsContext* ctx = GraphicsContext::current();
    if (!ctx) return;
    const Rect frame = path.bounds().insetBy(-radius, -radius);
    const double h = frame.height();
    const platform::Shadow shadow(color, {0, h}, radius);
    BezierPath moved = path;
    moved.transform(AffineTransform::translation(0, ctx->isFlipped() ? h : -h));
    ctx->saveGraphicsState();
    ctx->setShadow(shadow);
    ctx->setFillColor(platform::Color::black());
    ctx->clipToRect(frame);
    ctx->fillPath(moved);
    ctx->restoreGraphicsState();
}

void strokeInsideWithinRect(BezierPath& path, const Rect& rect) {
    // Read as a single-precision value (limited to its range).
    const double stored = path.lineWidth();
    const float width =
        std::isnan(stored)
            ? NAN
            : static_cast<float>(std::clamp(stored, -double(FLT_MAX), double(FLT_MAX)));
    GraphicsContext* ctx = GraphicsContext::current();
    if (ctx) {
        ctx->saveGraphicsState();
        path.setLineWidth(width * 2.0);
        ctx->clipToPath(path);
        if (rect.width() > 0 && rect.height() > 0) ctx->clipToRect(rect);
        ctx->strokePath(path);
        ctx->restoreGraphicsState();
    }
    path.setLineWidth(width);
}

void strokeInside(BezierPath& path) {
    strokeInsideWithinRect(path, Rect());
}
