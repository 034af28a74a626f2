// Private to the platform layer: conversions between our drawing values and
// Qt's, and graphics contexts over a Qt painter. Never included above the
// platform layer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <memory>
#include <string_view>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace platform::qt {

QString toQString(std::string_view utf8);
// The horizontal alignment flag of a text alignment.
Qt::Alignment toQtAlignment(TextAlignment alignment);
QColor toQColor(const Color& color);
QPainterPath toQPainterPath(const BezierPath& path);
QFont toQFont(const Font& font);
PixelImage toPixelImage(const QImage& image);

// A context drawing with `painter` on a device `height` pixels high whose
// base coordinates have their origin at the bottom left (or the top left
// when `flipped`). The painter must outlive the context.
std::unique_ptr<GraphicsContext> contextForPainter(QPainter& painter, int height, bool flipped);

}  // namespace platform::qt
