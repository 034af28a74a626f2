#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"

namespace platform {

namespace {

// Control-point distance of a cubic quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

}  // namespace

BezierPath BezierPath::withRect(const Rect& rect) {
    BezierPath p;
    p.appendRect(rect);
    return p;
}

BezierPath BezierPath::withOvalInRect(const Rect& rect) {
    BezierPath p;
    p.appendOvalInRect(rect);
    return p;
}

BezierPath BezierPath::withRoundedRect(const Rect& rect, double xRadius, double yRadius) {
    BezierPath p;
    p.appendRoundedRect(rect, xRadius, yRadius);
    return p;
}

void BezierPath::moveTo(Point p) {
    mElements.push_back({ElementType::MoveTo, {p, {}, {}}});
}

void BezierPath::lineTo(Point p) {
    if (mElements.empty()) moveTo(p);
    mElements.push_back({ElementType::LineTo, {p, {}, {}}});
}

void BezierPath::curveTo(Point end, Point control1, Point control2) {
    if (mElements.empty()) moveTo(end);
    mElements.push_back({ElementType::CurveTo, {end, control1, control2}});
}

void BezierPath::closePath() {
    if (mElements.empty()) return;
    // A close returns to the start of the current sub-path.
    Point start = mElements.front().points[0];
    for (auto it = mElements.rbegin(); it != mElements.rend(); ++it) {
        if (it->type == ElementType::MoveTo) {
            start = it->points[0];
            break;
        }
    }
    mElements.push_back({ElementType::ClosePath, {start, {}, {}}});
}

void BezierPath::appendRect(const Rect& r) {
    moveTo({r.x(), r.y()});
    lineTo({r.x() + r.width(), r.y()});
    lineTo({r.x() + r.width(), r.y() + r.height()});
    lineTo({r.x(), r.y() + r.height()});
    closePath();
}

void BezierPath::appendOvalInRect(const Rect& r) {
    const double cx = r.midX(), cy = r.midY();
    const double rx = r.width() * 0.5, ry = r.height() * 0.5;
    const double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    closePath();
}

void BezierPath::appendRoundedRect(const Rect& r, double xRadius, double yRadius) {
    const double rx = std::clamp(xRadius, 0.0, std::abs(r.width()) * 0.5);
    const double ry = std::clamp(yRadius, 0.0, std::abs(r.height()) * 0.5);
    if (rx <= 0 || ry <= 0) {
        appendRect(r);
        return;
    }
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    const double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({x0 + rx, y0});
    lineTo({x1 - rx, y0});
    curveTo({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
    lineTo({x1, y1 - ry});
    curveTo({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
    lineTo({x0 + rx, y1});
    curveTo({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
    lineTo({x0, y0 + ry});
    curveTo({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
    closePath();
}

void BezierPath::appendPath(const BezierPath& other) {
    mElements.insert(mElements.end(), other.mElements.begin(), other.mElements.end());
}

Rect BezierPath::controlPointBounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    for (const Element& e : mElements) {
        switch (e.type) {
            case ElementType::MoveTo:
            case ElementType::LineTo:
                add(e.points[0]);
                break;
            case ElementType::CurveTo:
                for (const Point& p : e.points)
                    add(p);
                break;
            case ElementType::ClosePath:
                break;
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

Point BezierPath::currentPoint() const {
    return mElements.empty() ? Point{} : mElements.back().points[0];
}

void BezierPath::transform(const AffineTransform& t) {
    for (Element& e : mElements) {
        const int n = e.type == ElementType::CurveTo ? 3 : 1;
        for (int i = 0; i < n; ++i)
            e.points[i] = t.apply(e.points[i]);
    }
}

void BezierPath::fill() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->fillPath(*this);
}

void BezierPath::stroke() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->strokePath(*this);
}

void BezierPath::addClip() const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->clipToPath(*this);
}

}  // namespace platform
