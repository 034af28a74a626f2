// Paths and shadows: conversions between the views' paths and the drawing
// layer's paths, and drawing on paths: an inner shadow, a blur around a
// path, and strokes that stay inside it. Drawing goes to the calling
// thread's current graphics context and does nothing without one; the
// context's state is the same afterwards.
#pragma once

#include <optional>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsPath.h"
#include "platform/ui/Shadow.h"

/// A copy of the drawing layer's path: moves, lines, cubic curves and closes
/// as such; a quadratic curve becomes the cubic curve that traces it.
platform::BezierPath bezierPathWithCGPath(const platform::GraphicsPath& path);
/// The drawing layer's path of `path`, closed once more at the end when a
/// line or curve was added since the last close; none for an empty path.
std::optional<platform::GraphicsPath> CGPath(const platform::BezierPath& path);

/// Paints the shadow inside the path, as if the path were a hole in a plane
/// that casts the shadow.
void fillWithInnerShadow(const platform::BezierPath& path, const platform::Shadow& shadow);
/// Paints a blur of `color` of `radius` from the path's shape, without the
/// shape itself.
void drawBlurWithColor(const platform::BezierPath& path, const platform::Color& color,
                       double radius);
/// Strokes the inner half of a line twice the path's width, within `rect`
/// when both its sides are positive. The path's line width is read as a
/// single-precision value and is that value again afterwards.
void strokeInsideWithinRect(platform::BezierPath& path, const platform::Rect& rect);
/// strokeInsideWithinRect() without a limiting rectangle.
void strokeInside(platform::BezierPath& path);
